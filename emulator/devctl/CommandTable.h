#pragma once

// devctl's commands as data: names, a one-line summary, usage, argument counts and a handler.
// Help and the Markdown reference are generated from the same table.

#include "emulator/device/FlatJson.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::emu::devctl {

// What a command prints on success: records for --json, and the same as plain text.
struct Reply {
    std::vector<JsonRecord> records;
    bool list = false; // an array even with one or no records
    std::optional<std::string> text; // plain text other than the generic rendering
};

struct Outcome {
    enum class Kind { ok, failed, usage };
    Kind kind = Kind::ok;
    std::string reason;
    Reply reply;

    static Outcome success(Reply reply = {}) { return { Kind::ok, {}, std::move(reply) }; }
    static Outcome failure(std::string reason) { return { Kind::failed, std::move(reason), {} }; }
    static Outcome usageError(std::string reason) { return { Kind::usage, std::move(reason), {} }; }
};

struct Invocation {
    std::vector<std::string> arguments; // after the command's name
    std::filesystem::path deviceDir; // empty for commands that take their folder as an argument
};

struct Command {
    using Handler = std::function<Outcome(const Invocation&)>;

    Command(std::vector<std::string> commandNames, std::string argumentText, std::string summaryText,
        Handler commandHandler)
        : names(std::move(commandNames))
        , arguments(std::move(argumentText))
        , summary(std::move(summaryText))
        , handler(std::move(commandHandler))
    {
    }
    Command& withDetails(std::string text)
    {
        details = std::move(text);
        return *this;
    }
    Command& withArgumentCount(std::size_t minimum, std::optional<std::size_t> maximum)
    {
        minArguments = minimum;
        maxArguments = maximum;
        return *this;
    }
    Command& onDevice()
    {
        needsDevice = true;
        return *this;
    }
    Command& passingArgumentsThrough()
    {
        passesArgumentsThrough = true;
        return *this;
    }
    Command& hiddenFromHelp()
    {
        hidden = true;
        return *this;
    }

    std::vector<std::string> names; // the first is the one shown
    std::string arguments; // "PID", "KEY VALUE --sz TEXT|--dword N|--binary HEX"
    std::string summary;
    std::string details; // more lines for `help COMMAND` and the reference; may be empty
    std::size_t minArguments = 0;
    std::optional<std::size_t> maxArguments = 0; // none: any number
    bool needsDevice = false; // uses -d DIR / $KV_DEVICE
    bool passesArgumentsThrough = false; // options after the command belong to it (run)
    bool hidden = false;
    Handler handler;

    std::string usage() const;
};

class CommandTable {
public:
    void add(Command command);
    const Command* find(std::string_view name) const;
    const std::vector<Command>& commands() const { return commands_; }

    std::string helpText() const;
    std::string helpText(const Command& command) const;
    std::string markdownReference() const;

private:
    std::vector<Command> commands_;
};

// Every command of devctl.
CommandTable makeCommandTable();

void addDeviceCommands(CommandTable& table);
void addProcessCommands(CommandTable& table);
void addClockCommands(CommandTable& table);
void addRegistryCommands(CommandTable& table);
void addFileCommands(CommandTable& table);
void addWindowCommands(CommandTable& table);
void addViewCommands(CommandTable& table);
void addServiceCommands(CommandTable& table);
void addPhoneCommands(CommandTable& table);
void addPackageCommands(CommandTable& table);

} // namespace kv::emu::devctl
