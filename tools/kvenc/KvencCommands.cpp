#include "tools/kvenc/KvencCommands.h"

#include "app/crypto/FileCipher.h"
#include "tools/kvenc/HostFile.h"
#include "tools/kvenc/ProgressLine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kv::kvenc {

namespace {

    namespace fs = std::filesystem;

    bool isRegularFile(const std::string& path)
    {
        std::error_code error;
        return fs::is_regular_file(path, error);
    }

    std::uint64_t sizeOf(const std::string& path)
    {
        std::error_code error;
        const auto size = fs::file_size(path, error);
        return error ? 0 : size;
    }

    bool encryptedFileExists(const HostFile& file)
    {
        if (isRegularFile(file.encryptedName))
            return true;
        std::fprintf(stderr, "kvenc: %s: no such file\n", file.encryptedName.c_str());
        return false;
    }

    int report(CipherResult result, const HostFile& file, bool encrypting)
    {
        const char* input = encrypting ? file.plainName.c_str() : file.encryptedName.c_str();
        switch (result) {
        case CipherResult::Ok:
            return exitOk;
        case CipherResult::WrongPassword:
            std::fprintf(stderr, "kvenc: %s: wrong password\n", input);
            return exitWrongPassword;
        case CipherResult::ReadError:
            if (encrypting) {
                std::fprintf(stderr, "kvenc: %s: cannot read the file\n", input);
                return exitTooShort;
            }
            std::fprintf(stderr, "kvenc: %s: too short to be an encrypted file, or unreadable\n", input);
            return exitTooShort;
        case CipherResult::WriteError:
            std::fprintf(stderr, "kvenc: %s: cannot write %s; nothing changed\n", input,
                encrypting ? file.encryptedName.c_str() : file.plainName.c_str());
            return exitCannotWrite;
        case CipherResult::DeleteFailed:
            std::fprintf(
                stderr, "kvenc: %s: cannot remove the plain file, so it was left unencrypted\n", input);
            return exitCannotWrite;
        case CipherResult::PathTooLong:
            std::fprintf(stderr, "kvenc: %s: the name is too long for the handheld\n", input);
            return exitCannotWrite;
        }
        return exitCannotWrite;
    }

    // Runs `step` on every file; the result is the first failure, after trying them all.
    template<typename Step> int forEachFile(const Invocation& invocation, Step step)
    {
        if (invocation.arguments.empty()) {
            std::fprintf(stderr, "kvenc: no files given (see kvenc --help)\n");
            return exitUsage;
        }
        int status = exitOk;
        for (const std::string& argument : invocation.arguments) {
            const auto file = enterFolderOf(argument);
            const int fileStatus = file ? step(argument, *file) : exitUsage;
            if (status == exitOk)
                status = fileStatus;
        }
        return status;
    }

    int encryptCommand(const Invocation& invocation)
    {
        const auto digest = obtainDigest(invocation.password, true);
        if (!digest)
            return exitUsage;
        return forEachFile(invocation, [&](const std::string& argument, const HostFile& file) {
            if (file.namedEncrypted) {
                std::fprintf(stderr, "kvenc: %s: already encrypted\n", argument.c_str());
                return static_cast<int>(exitUsage);
            }
            if (!isRegularFile(file.plainName)) {
                std::fprintf(stderr, "kvenc: %s: no such file\n", file.plainName.c_str());
                return static_cast<int>(exitMissingFile);
            }
            ProgressLine progress(file.plainName, sizeOf(file.plainName));
            return report(encryptFile(file.devicePath, *digest, &progress), file, true);
        });
    }

    int decryptCommand(const Invocation& invocation)
    {
        const auto digest = obtainDigest(invocation.password, false);
        if (!digest)
            return exitUsage;
        return forEachFile(invocation, [&](const std::string&, const HostFile& file) {
            if (!encryptedFileExists(file))
                return static_cast<int>(exitMissingFile);
            ProgressLine progress(file.encryptedName, sizeOf(file.encryptedName));
            return report(decryptFile(file.devicePath, *digest, &progress), file, false);
        });
    }

    int verifyCommand(const Invocation& invocation)
    {
        const auto digest = obtainDigest(invocation.password, false);
        if (!digest)
            return exitUsage;
        return forEachFile(invocation, [&](const std::string&, const HostFile& file) {
            if (!encryptedFileExists(file))
                return static_cast<int>(exitMissingFile);
            const CipherResult result = checkPassword(file.devicePath, *digest);
            if (result == CipherResult::Ok)
                std::printf("%s: password correct\n", file.encryptedName.c_str());
            return report(result, file, false);
        });
    }

    int digestCommand(const Invocation& invocation)
    {
        if (invocation.arguments.size() != 1) {
            std::fprintf(stderr, "kvenc: digest takes one output file (see kvenc --help)\n");
            return exitUsage;
        }
        const auto digest = obtainDigest(invocation.password, true);
        if (!digest)
            return exitUsage;
        const fs::path target = invocation.arguments.front();
        fs::path temporary = target;
        temporary += ".kvenc-new-" + std::to_string(::getpid());
        bool written = false;
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(
                reinterpret_cast<const char*>(digest->data()), static_cast<std::streamsize>(digest->size()));
            out.flush();
            written = static_cast<bool>(out);
        }
        std::error_code error;
        if (written)
            fs::rename(temporary, target, error);
        if (!written || error) {
            fs::remove(temporary, error);
            std::fprintf(stderr, "kvenc: %s: cannot write the digest file\n", target.c_str());
            return exitCannotWrite;
        }
        return exitOk;
    }

    constexpr Command commandTable[] = {
        { "encrypt", "FILE...", "encrypt each FILE into FILE.kvenc and remove FILE", encryptCommand },
        { "decrypt", "FILE...", "decrypt FILE.kvenc (FILE may name either) back into FILE", decryptCommand },
        { "verify", "FILE...", "tell whether the password opens each FILE.kvenc; changes nothing",
            verifyCommand },
        { "digest", "OUT", "write the 20-byte password digest file the handheld keeps", digestCommand },
    };

} // namespace

std::span<const Command> commands()
{
    return commandTable;
}

std::string helpText()
{
    std::string text = "Usage: kvenc [OPTIONS] COMMAND ARGUMENTS\n"
                       "Works with the handheld's encrypted files (.kvenc) on a PC.\n\nCommands:\n";
    for (const Command& command : commandTable) {
        std::string line = std::string("  ") + command.name + " " + command.arguments;
        line.resize(std::max<std::size_t>(line.size() + 1, 22), ' ');
        text += line + command.summary + "\n";
    }
    text += "\nOptions:\n"
            "  --password-fd N     read the password from descriptor N (one line, newline stripped)\n"
            "  --digest-file F     use a stored digest file (such as Config.bin) instead of a password\n"
            "  -h, --help          show this text\n"
            "Without either option the password is asked on the terminal, without echo.\n"
            "\nExit status: 0 done, 1 usage or no password, 2 wrong password, 3 missing file,\n"
            "4 too short to be an encrypted file (or unreadable), 5 cannot write.\n"
            "Nothing is lost on failure: outputs are written under a hidden temporary name and\n"
            "moved into place only when complete; the input is removed only after that.\n";
    return text;
}

} // namespace kv::kvenc
