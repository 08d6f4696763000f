/*
 * Carries one command line from its arguments to an exit status. Leading options are read first,
 * the next word is looked up in the command table, and the rest become the command's arguments.
 * Their number and the device folder are checked before the handler runs, so a handler can rely on
 * both. The handler returns an Outcome: a success is rendered as text or JSON to the output
 * stream, while failures and usage errors go to the error stream with different statuses.
 */
#include "emulator/devctl/Devctl.h"

#include "emulator/devctl/CommandTable.h"
#include "emulator/device/PrintableText.h"

#include <algorithm>
#include <cstdlib>

namespace kv::emu::devctl {

namespace {

    struct GlobalOptions {
        bool json = false;
        std::filesystem::path deviceDir;
        bool help = false;
    };

    // Text fields may hold what a device program chose, so they are printed with escapes.
    std::string scalarText(const JsonScalar& value)
    {
        if (const auto* text = std::get_if<std::string>(&value))
            return printableText(*text);
        if (const auto* number = std::get_if<std::int64_t>(&value))
            return std::to_string(*number);
        // Whatever is neither text nor an integer must be a bool here, because std::get throws for
        // another type.
        return std::get<bool>(value) ? "true" : "false";
    }

    // Records as aligned columns under their field names.
    std::string tableText(const std::vector<JsonRecord>& records)
    {
        // An empty list prints nothing, not even headings, because the column names come from the
        // first record.
        if (records.empty())
            return {};
        // The first record sets the names and number of columns. Later records are matched by
        // position, not by name, so they need the same fields in the same order.
        const auto& header = records.front().fields();
        std::vector<std::size_t> widths;
        for (const auto& field : header)
            widths.push_back(field.first.size());
        for (const JsonRecord& record : records) {
            for (std::size_t i = 0; i < record.fields().size() && i < widths.size(); ++i)
                widths[i] = std::max(widths[i], scalarText(record.fields()[i].second).size());
        }
        auto line = [&](const std::vector<std::string>& cells) {
            std::string text;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                text += cells[i];
                // Cells are padded to the column width plus two spaces: "ab" in a column of width
                // 5 gets 5 - 2 + 2 = 5 spaces. The last cell gets none, so lines do not end in
                // blanks.
                if (i + 1 < cells.size())
                    text += std::string(widths[i] - cells[i].size() + 2, ' ');
            }
            return text + "\n";
        };
        std::vector<std::string> names;
        for (const auto& field : header)
            names.push_back(field.first);
        std::string text = line(names);
        for (const JsonRecord& record : records) {
            std::vector<std::string> cells;
            for (const auto& field : record.fields())
                cells.push_back(scalarText(field.second));
            text += line(cells);
        }
        return text;
    }

    std::string renderText(const Reply& reply)
    {
        // A given text replaces the records entirely. An empty one prints nothing, not even a
        // newline.
        if (reply.text)
            return reply.text->empty() ? std::string {} : *reply.text + "\n";
        if (reply.list)
            return tableText(reply.records);
        std::string text;
        for (const JsonRecord& record : reply.records) {
            for (const auto& [key, value] : record.fields())
                text += key + ": " + scalarText(value) + "\n";
        }
        return text;
    }

    // The plain text of a reply is ignored here, so a reply that has only text, as from `help`,
    // prints an empty object. Unless the reply is a list, only its first record is printed.
    std::string renderJson(const Reply& reply)
    {
        if (reply.list)
            return toJson(reply.records) + "\n";
        if (reply.records.empty())
            return "{}\n";
        return reply.records.front().toJson() + "\n";
    }

    // The handlers keep a reference to the very table they are stored in. That table has to stay
    // where it is until they have run, since a copied or moved table would still refer to the old
    // one.
    void addHelpCommands(CommandTable& table)
    {
        table.add(Command({ "help" }, "[COMMAND]", "Show the commands, or one command's usage.",
            [&table](const Invocation& invocation) {
                Reply reply;
                if (invocation.arguments.empty()) {
                    reply.text = table.helpText();
                } else {
                    const Command* command = table.find(invocation.arguments.front());
                    if (!command)
                        return Outcome::usageError("unknown command '" + invocation.arguments.front() + "'");
                    reply.text = table.helpText(*command);
                }
                // Drops the last character because renderText adds a newline of its own. The text
                // must not be empty here, as pop_back on an empty string is undefined.
                reply.text->pop_back();
                return Outcome::success(std::move(reply));
            }).withArgumentCount(0, 1));
        table.add(Command(
            { "doc" }, "", "Print the Markdown reference of every command.", [&table](const Invocation&) {
                Reply reply;
                reply.text = table.markdownReference();
                reply.text->pop_back();
                return Outcome::success(std::move(reply));
            }).hiddenFromHelp());
    }

} // namespace

int runDevctl(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    CommandTable table = makeCommandTable();
    addHelpCommands(table);

    auto fail = [&](int status, const std::string& reason) {
        err << "devctl: " << reason << "\n";
        return status;
    };

    GlobalOptions options;
    std::size_t position = 0;
    // Stops at the first word without a dash. In "-d dev --json clock now" position ends at 3, on
    // "clock".
    for (; position < arguments.size() && arguments[position].starts_with("-"); ++position) {
        const std::string& option = arguments[position];
        if (option == "--json") {
            options.json = true;
        } else if (option == "-h" || option == "--help") {
            options.help = true;
        } else if (option == "-d" || option == "--device") {
            if (position + 1 >= arguments.size())
                return fail(exitUsage, option + " needs a device folder");
            // The increment consumes the folder along with the option, so the loop does not take
            // it for the command, even if it begins with a dash.
            options.deviceDir = arguments[++position];
        } else {
            return fail(exitUsage, "unknown option " + option + " (see 'devctl help')");
        }
    }
    // The same help is printed in both cases, but leaving out the command counts as a usage error
    // while asking for help succeeds.
    if (options.help || position == arguments.size()) {
        out << table.helpText();
        return options.help ? exitSuccess : exitUsage;
    }

    const std::string& name = arguments[position];
    const Command* command = table.find(name);
    if (!command)
        return fail(exitUsage, "unknown command '" + name + "' (see 'devctl help')");

    Invocation invocation;
    for (std::size_t i = position + 1; i < arguments.size(); ++i) {
        // Options after the command are its own, except --json, which is taken anywhere until
        // a command passes its arguments through to a device program.
        bool passedThrough = command->passesArgumentsThrough && !invocation.arguments.empty();
        // With a command that passes arguments through, "--json app --json" sets the option by the
        // first --json, as no argument has been taken yet, and hands the second to app.
        if (arguments[i] == "--json" && !passedThrough)
            options.json = true;
        else
            invocation.arguments.push_back(arguments[i]);
    }
    const std::size_t count = invocation.arguments.size();
    // An empty maxArguments means no upper limit.
    if (count < command->minArguments || (command->maxArguments && count > *command->maxArguments)) {
        std::string reason = count < command->minArguments ? "too few arguments" : "too many arguments";
        return fail(exitUsage, reason + " (usage: " + command->usage() + ")");
    }
    if (command->needsDevice) {
        // The option wins over the environment variable, and a variable that is set but empty
        // counts as missing. Commands that need no device receive an empty folder even if -d was
        // given.
        if (options.deviceDir.empty()) {
            const char* fromEnvironment = std::getenv(deviceVariable);
            if (!fromEnvironment || !*fromEnvironment)
                return fail(exitUsage, "no device: give -d DIR or set " + std::string(deviceVariable));
            options.deviceDir = fromEnvironment;
        }
        invocation.deviceDir = options.deviceDir;
    }

    Outcome outcome = command->handler(invocation);
    switch (outcome.kind) {
    case Outcome::Kind::ok:
        out << (options.json ? renderJson(outcome.reply) : renderText(outcome.reply));
        return exitSuccess;
    // A usage error found by the handler gets the usage line appended, just like a wrong argument
    // count above; an ordinary failure shows only its reason.
    case Outcome::Kind::usage:
        return fail(exitUsage, outcome.reason + " (usage: " + command->usage() + ")");
    case Outcome::Kind::failed:
        break;
    }
    return fail(exitFailure, outcome.reason);
}

} // namespace kv::emu::devctl
