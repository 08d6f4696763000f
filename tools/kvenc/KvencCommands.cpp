/*
 * Carries out the kvenc commands, which are rows of one table that also feeds the help text. The
 * commands that work on files first obtain the password digest, then go through the arguments one
 * by one: the file's folder becomes the device root, its type is checked, and the cipher code runs
 * on the device path. The cipher result is then turned into a message and an exit status. Since
 * the device root is shared, a file must be finished before the next one is entered. The digest
 * command stands apart and writes its output straight to the host.
 */
#include "tools/kvenc/KvencCommands.h"

#include "app/crypto/FileCipher.h"
#include "platform/kernel/ExclusiveTempFile.h"
#include "tools/kvenc/HostFile.h"
#include "tools/kvenc/ProgressLine.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::kvenc {

namespace {

    namespace fs = std::filesystem;

    // Exit status for a named input that is not a regular file, after saying what it is.
    std::optional<int> refuseNonFile(const std::string& path)
    {
        struct stat info { };
        // lstat does not follow links, so a symbolic link is seen as a link and refused even when
        // it points to a regular file. Every failure of the call is reported as a missing file,
        // including a folder that may not be searched.
        if (::lstat(path.c_str(), &info) != 0) {
            std::fprintf(stderr, "kvenc: %s: no such file\n", path.c_str());
            return exitMissingFile;
        }
        const char* kind = nullptr;
        if (S_ISDIR(info.st_mode))
            kind = "a folder";
        else if (S_ISFIFO(info.st_mode))
            kind = "a FIFO (named pipe)";
        else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
            kind = "a device";
        else if (S_ISSOCK(info.st_mode))
            kind = "a socket";
        else if (S_ISLNK(info.st_mode))
            kind = "a symbolic link (name the file it points to)";
        else if (!S_ISREG(info.st_mode))
            kind = "not a regular file";
        // No kind was set, so this is a regular file and the caller goes on; a value returned from
        // here is the exit status to stop with.
        if (kind == nullptr)
            return std::nullopt;
        std::fprintf(stderr, "kvenc: %s: is %s, not a file; nothing changed\n", path.c_str(), kind);
        return exitNotAFile;
    }

    // The size only feeds the progress line, so an error gives 0 and is left for the cipher call
    // to report.
    std::uint64_t sizeOf(const std::string& path)
    {
        std::error_code error;
        const auto size = fs::file_size(path, error);
        return error ? 0 : size;
    }

    // Encrypting reads the plain name and writes the encrypted one, decrypting the reverse, so
    // `encrypting` decides which name a message gives as input and which as output. Verifying
    // reports as decrypting, since it reads the encrypted file.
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
            // Both directions return the same status, and only the wording differs: a plain file
            // has no minimum length, so "too short" would mislead there.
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
        // Nothing can be written under such a name, so it shares the status for output that cannot
        // be written.
        case CipherResult::PathTooLong:
            std::fprintf(stderr, "kvenc: %s: the name is too long for the handheld\n", input);
            return exitCannotWrite;
        case CipherResult::OutputExists:
            std::fprintf(stderr, "kvenc: %s: %s already exists and was kept; nothing changed\n", input,
                encrypting ? file.encryptedName.c_str() : file.plainName.c_str());
            return exitOutputExists;
        case CipherResult::InputChanged:
            std::fprintf(stderr,
                "kvenc: %s: the file changed while it was read; it was kept, nothing written\n", input);
            return exitInputChanged;
        }
        // Reached only by a value that none of the cases names. The switch has no default, which
        // lets the compiler warn when a new result is not handled.
        return exitCannotWrite;
    }

    // Runs `step` on every file; the result is the first failure, after trying them all.
    template<typename Step> int forEachFile(const Invocation& invocation, Step step)
    {
        // Without this check an empty list would skip the loop and count as success.
        if (invocation.arguments.empty()) {
            std::fprintf(stderr, "kvenc: no files given (see kvenc --help)\n");
            return exitUsage;
        }
        int status = exitOk;
        for (const std::string& argument : invocation.arguments) {
            // Moves the device root to this file's folder, so `step` has to be done with the file
            // when it returns. For a name that cannot be used the message is already printed, and
            // the file counts as a usage error.
            const auto file = enterFolderOf(argument);
            const int fileStatus = file ? step(argument, *file) : exitUsage;
            // Only the first failure is kept: statuses 0, 3, 2 in that order give 3, and a later
            // success does not clear it.
            if (status == exitOk)
                status = fileStatus;
        }
        return status;
    }

    // The digest is obtained once, before any file is looked at, so a missing password stops the
    // command with nothing touched and one password serves every file.
    int encryptCommand(const Invocation& invocation)
    {
        const auto digest = obtainDigest(invocation.password, true);
        if (!digest)
            return exitUsage;
        return forEachFile(invocation, [&](const std::string& argument, const HostFile& file) {
            // Decided by the name alone, before the disk is consulted: "a.txt.kvenc" is refused as
            // a usage error even if no such file exists.
            if (file.namedEncrypted) {
                std::fprintf(stderr, "kvenc: %s: already encrypted\n", argument.c_str());
                return static_cast<int>(exitUsage);
            }
            // Comes before the cipher call so that a folder, FIFO or device is never handed to it
            // as input; opening a FIFO could block.
            if (const auto refused = refuseNonFile(file.plainName))
                return *refused;
            ProgressLine progress(file.plainName, sizeOf(file.plainName));
            return report(encryptFile(file.devicePath, *digest, &progress), file, true);
        });
    }

    // Works from the encrypted name whichever form was given, so "decrypt a.txt" reports a missing
    // file when a.txt.kvenc is absent, even if a.txt exists.
    int decryptCommand(const Invocation& invocation)
    {
        const auto digest = obtainDigest(invocation.password, false);
        if (!digest)
            return exitUsage;
        // The choice is made once for all the files and passed on to decryptFile; it affects only
        // what becomes of the encrypted file.
        const EncryptedInput afterwards
            = invocation.keepEncrypted ? EncryptedInput::keep : EncryptedInput::remove;
        return forEachFile(invocation, [&](const std::string&, const HostFile& file) {
            if (const auto refused = refuseNonFile(file.encryptedName))
                return *refused;
            // Passed by pointer to the cipher call, so it has to live until that call has
            // returned.
            ProgressLine progress(file.encryptedName, sizeOf(file.encryptedName));
            return report(decryptFile(file.devicePath, *digest, &progress, afterwards), file, false);
        });
    }

    // Tries the password through checkPassword instead of decrypting, so there is no progress line
    // and no output file.
    int verifyCommand(const Invocation& invocation)
    {
        const auto digest = obtainDigest(invocation.password, false);
        if (!digest)
            return exitUsage;
        return forEachFile(invocation, [&](const std::string&, const HostFile& file) {
            if (const auto refused = refuseNonFile(file.encryptedName))
                return *refused;
            const CipherResult result = checkPassword(file.devicePath, *digest);
            // Success goes to standard output and failures to standard error, so a script can
            // collect the names that passed. report() prints nothing for Ok.
            if (result == CipherResult::Ok)
                std::printf("%s: password correct\n", file.encryptedName.c_str());
            return report(result, file, false);
        });
    }

    int digestCommand(const Invocation& invocation)
    {
        // Checked before the digest is obtained, so a wrong call does not first ask for a
        // password.
        if (invocation.arguments.size() != 1) {
            std::fprintf(stderr, "kvenc: digest takes one output file (see kvenc --help)\n");
            return exitUsage;
        }
        const auto digest = obtainDigest(invocation.password, true);
        if (!digest)
            return exitUsage;
        std::error_code error;
        // A path that ends in a slash has no file name and is refused below before its folder is
        // opened. The file is asked for with read and write permission for its owner only.
        const fs::path target = fs::absolute(invocation.arguments.front(), error);
        // Written through an exclusive temporary file in the target's folder; a read-only
        // digest file, a folder or a link of that name is kept.
        const bool written = !error && target.has_filename()
            && kernel::replaceFileContent(kernel::OpenedFolder::open(target.parent_path()),
                target.filename().string(), *digest, S_IRUSR | S_IWUSR);
        if (!written) {
            std::fprintf(stderr,
                "kvenc: %s: cannot write the digest file (read-only, not a file, or no such folder)\n",
                invocation.arguments.front().c_str());
            return exitCannotWrite;
        }
        return exitOk;
    }

    // The order here is the order in the help text. The table has static storage, so the span that
    // commands() hands out stays valid for the whole run.
    constexpr Command commandTable[] = {
        { "encrypt", "FILE...", "encrypt each FILE into FILE.kvenc and remove FILE", encryptCommand },
        { "decrypt", "FILE...",
            "decrypt FILE.kvenc (FILE may name either) back into FILE; --keep leaves FILE.kvenc",
            decryptCommand },
        { "verify", "FILE...", "tell whether the password opens each FILE.kvenc; changes nothing",
            verifyCommand },
        { "digest", "OUT", "write the 20-byte password digest file the handheld keeps", digestCommand },
    };

} // namespace

std::span<const Command> commands()
{
    return commandTable;
}

// The command list is built from the table, so a new row appears by itself. The options and exit
// statuses are plain text and must be edited along with the code that defines them, report() among
// it.
std::string helpText()
{
    std::string text = "Usage: kvenc [OPTIONS] COMMAND ARGUMENTS\n"
                       "Works with the handheld's encrypted files (.kvenc) on a PC.\n\nCommands:\n";
    for (const Command& command : commandTable) {
        std::string line = std::string("  ") + command.name + " " + command.arguments;
        // Pads to column 22 so that the summaries line up, with at least one space after a longer
        // entry: "  encrypt FILE..." has 17 characters and gets 5 spaces, while one of 25 would
        // get a single space.
        line.resize(std::max<std::size_t>(line.size() + 1, 22), ' ');
        text += line + command.summary + "\n";
    }
    text += "\nOptions:\n"
            "  --password-fd N     read the password from descriptor N (one line, newline stripped)\n"
            "  --digest-file F     use a stored digest file (such as Config.bin) instead of a password\n"
            "  --keep              decrypt: leave FILE.kvenc in place (the format cannot tell a damaged\n"
            "                      file from a good one, so keep it until the plain file is checked)\n"
            "  -h, --help          show this text\n"
            "Without either option the password is asked on the terminal, without echo.\n"
            "Passwords are UTF-8 text of at most 1024 bytes.\n"
            "\nExit status: 0 done, 1 usage or no password, 2 wrong password, 3 missing file,\n"
            "4 too short to be an encrypted file (or unreadable), 5 cannot write, 6 the output's\n"
            "name is taken (that file is kept), 7 the input changed while it was read, 8 not a file.\n"
            "Nothing is lost on failure: no existing file is replaced; outputs are written under a\n"
            "hidden temporary name and moved into place only when complete and durable; the input is\n"
            "removed only after that, and only when it did not change meanwhile.\n";
    return text;
}

} // namespace kv::kvenc
