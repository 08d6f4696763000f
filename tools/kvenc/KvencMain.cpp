// kvenc: encrypts, decrypts and checks the handheld's .kvenc files on a PC, with the
// handheld's own cipher code.

#include "tools/kvenc/KvencCommands.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

using namespace kv::kvenc;

// The whole text must be one decimal number that fits an int: "3" gives 3, while "", "3x", "+3"
// and "-1" give nullopt.
std::optional<int> parseDescriptor(std::string_view text)
{
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    if (error != std::errc {} || end != text.data() + text.size() || fd < 0)
        return std::nullopt;
    return fd;
}

int usageError(const char* message)
{
    std::fprintf(stderr, "kvenc: %s (see kvenc --help)\n", message);
    return exitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    Invocation invocation;
    const Command* command = nullptr;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Arguments are handled left to right, so a bad option before --help is reported first,
        // and options after --help are not looked at.
        if (!optionsEnded && (argument == "-h" || argument == "--help")) {
            std::fputs(helpText().c_str(), stdout);
            return exitOk;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == "--password-fd") {
            // The assignment stores the result and tests whether it holds a value, not the number,
            // so descriptor 0 is accepted. The ++i consumes the number, which would otherwise be
            // taken as the command or an argument.
            if (i + 1 >= argc || !(invocation.password.passwordFd = parseDescriptor(argv[++i])))
                return usageError("--password-fd needs a descriptor number");
        } else if (!optionsEnded && argument == "--keep") {
            invocation.keepEncrypted = true;
        } else if (!optionsEnded && argument == "--digest-file") {
            if (i + 1 >= argc)
                return usageError("--digest-file needs a file");
            // The next argument is taken as it stands, even if it begins with a dash.
            invocation.password.digestFile = argv[++i];
        } else if (!optionsEnded && argument.starts_with("-") && argument.size() > 1) {
            // A lone "-" is not an option: the size test lets it through as a command name or an
            // argument.
            std::fprintf(stderr, "kvenc: unknown option %s (see kvenc --help)\n", argv[i]);
            return exitUsage;
        } else if (command == nullptr) {
            for (const Command& candidate : commands()) {
                if (argument == candidate.name)
                    command = &candidate;
            }
            if (command == nullptr) {
                std::fprintf(stderr, "kvenc: unknown command %s (see kvenc --help)\n", argv[i]);
                return exitUsage;
            }
        } else {
            invocation.arguments.emplace_back(argument);
        }
    }
    if (command == nullptr)
        return usageError("no command given");
    // Options may stand before or after the command, so conflicts between them can be judged only
    // once the loop has seen everything.
    if (invocation.password.passwordFd && invocation.password.digestFile)
        return usageError("give either --password-fd or --digest-file");
    if (invocation.keepEncrypted && std::string_view(command->name) != "decrypt")
        return usageError("--keep goes with decrypt");
    return command->run(invocation);
}
