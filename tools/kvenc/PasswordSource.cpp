/*
 * Turns one of three password sources into the digest that kvenc works with. A digest file is read
 * as it is; a line from a descriptor or the terminal goes through readPassword, a UTF-8 check and
 * a conversion to UTF-16 before it is hashed. Each failing step prints its own message and returns
 * nullopt, so callers need not explain the failure again. Password text is overwritten once it has
 * been used or refused.
 */
#include "tools/kvenc/PasswordSource.h"

#include "platform/kernel/TextConversion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <variant>

namespace kv::kvenc {

namespace {

    // The volatile writes keep the compiler from dropping stores to text that is not read again.
    // clear() alone would only set the length to zero and leave the characters in memory.
    void wipe(std::string& text)
    {
        volatile char* bytes = text.data();
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes[i] = 0;
        text.clear();
    }

    void wipe(std::u16string& text)
    {
        volatile char16_t* units = text.data();
        for (std::size_t i = 0; i < text.size(); ++i)
            units[i] = 0;
        text.clear();
    }

    // Read in blocks, not byte by byte; a longer line is refused rather than cut, so that no two
    // different passwords become one key.
    constexpr std::size_t maximumPasswordBytes = 1024;
    // The limit is tested after each block, so a line holds at most 1024 + 256 = 1280 bytes before
    // it is refused.
    constexpr std::size_t passwordBlock = 256;

    enum class LineError { readFailed, tooLong };

    // One line from a descriptor, without its newline. What follows the newline in the last
    // block read is dropped.
    std::variant<std::string, LineError> readLine(int fd)
    {
        std::string line;
        char block[passwordBlock];
        for (;;) {
            const ssize_t got = ::read(fd, block, sizeof block);
            // A signal arrived before any data did; nothing was lost, so the read is repeated.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                wipe(line);
                return LineError::readFailed;
            }
            const std::string_view text(block, static_cast<std::size_t>(got));
            const std::size_t newline = text.find('\n');
            // Without a newline the position is npos, and substr then takes the whole block.
            line.append(text.substr(0, newline));
            ::explicit_bzero(block, sizeof block);
            // Tested before the line is returned, so a newline in the same block does not let a
            // long line pass: 1024 bytes are accepted, 1025 are not.
            if (line.size() > maximumPasswordBytes) {
                wipe(line);
                return LineError::tooLong;
            }
            // End of input closes the line too, so a password without a final newline works. Empty
            // input gives an empty string, not an error.
            if (got == 0 || newline != std::string_view::npos)
                return line;
        }
    }

    // Bytes that are not UTF-8 would all turn into U+FFFD, so different passwords would open the
    // same files: refused.
    bool isWellFormedUtf8(const std::string& text)
    {
        // A malformed byte comes back as the three bytes of U+FFFD, so the texts differ. A U+FFFD
        // that was properly encoded in the input comes back unchanged and passes.
        return kernel::toUtf8(kernel::toUtf16(text)) == text;
    }

    std::optional<std::string> readPassword(int fd, const char* source)
    {
        auto line = readLine(fd);
        if (const auto* error = std::get_if<LineError>(&line)) {
            if (*error == LineError::tooLong)
                std::fprintf(stderr, "kvenc: the password from %s is longer than %zu bytes\n", source,
                    maximumPasswordBytes);
            else
                std::fprintf(stderr, "kvenc: cannot read the password from %s\n", source);
            return std::nullopt;
        }
        return std::move(std::get<std::string>(line));
    }

    class Terminal {
    public:
        // /dev/tty is the controlling terminal, so the prompt still works when stdin or stdout is
        // redirected.
        Terminal()
            : fd_(::open("/dev/tty", O_RDWR | O_CLOEXEC))
        {
        }
        ~Terminal()
        {
            if (fd_ >= 0)
                ::close(fd_);
        }
        // The object owns the descriptor; a copy would close it a second time.
        Terminal(const Terminal&) = delete;
        Terminal& operator=(const Terminal&) = delete;

        bool isOpen() const { return fd_ >= 0; }

        std::optional<std::string> askHidden(const char* prompt)
        {
            say(prompt);
            termios saved {};
            const bool canHide = ::tcgetattr(fd_, &saved) == 0;
            if (canHide) {
                termios hidden = saved;
                hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
                // The newline is still echoed, so the next output starts on its own line.
                // TCSAFLUSH below also discards input typed before the prompt, which would
                // otherwise become part of the password.
                hidden.c_lflag |= ECHONL;
                ::tcsetattr(fd_, TCSAFLUSH, &hidden);
            }
            auto line = readPassword(fd_, "the terminal");
            // readPassword reports failure through its result, so the saved settings are put back
            // after a failed read as well.
            if (canHide)
                ::tcsetattr(fd_, TCSAFLUSH, &saved);
            return line;
        }

    private:
        void say(const char* text)
        {
            // write may take only part of the text, so the loop goes on from where it stopped.
            for (std::size_t length = std::char_traits<char>::length(text); length > 0;) {
                const ssize_t written = ::write(fd_, text, length);
                if (written <= 0)
                    return;
                text += written;
                length -= static_cast<std::size_t>(written);
            }
        }

        int fd_;
    };

    std::optional<std::string> typedPassword(bool confirm)
    {
        Terminal terminal;
        if (!terminal.isOpen()) {
            std::fprintf(
                stderr, "kvenc: no terminal to ask for the password; use --password-fd or --digest-file\n");
            return std::nullopt;
        }
        auto first = terminal.askHidden("Password: ");
        if (!first)
            return std::nullopt;
        if (confirm) {
            auto second = terminal.askHidden("Repeat password: ");
            // A failed second read counts as a difference, so an unconfirmed password is not
            // returned.
            const bool same = second && *second == *first;
            if (second)
                wipe(*second);
            if (!same) {
                wipe(*first);
                std::fprintf(stderr, "kvenc: the passwords differ\n");
                return std::nullopt;
            }
        }
        return first;
    }

    std::optional<Digest> storedDigest(const std::string& path)
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            std::fprintf(stderr, "kvenc: %s: cannot open the digest file\n", path.c_str());
            return std::nullopt;
        }
        Digest digest {};
        const std::size_t got = std::fread(digest.data(), 1, digest.size(), file);
        std::fclose(file);
        // A shorter file is refused; in a longer one, the bytes after the digest are ignored.
        if (got != digest.size()) {
            std::fprintf(stderr, "kvenc: %s: a digest file holds at least 20 bytes\n", path.c_str());
            return std::nullopt;
        }
        return digest;
    }

} // namespace

std::optional<Digest> obtainDigest(const PasswordOptions& options, bool confirm)
{
    // The digest file wins over a descriptor if both are set, and confirm has an effect only on
    // the typed path.
    if (options.digestFile)
        return storedDigest(*options.digestFile);
    std::optional<std::string> password;
    if (options.passwordFd) {
        password = readPassword(
            *options.passwordFd, ("descriptor " + std::to_string(*options.passwordFd)).c_str());
    } else {
        password = typedPassword(confirm);
    }
    if (!password)
        return std::nullopt;
    if (!isWellFormedUtf8(*password)) {
        wipe(*password);
        std::fprintf(stderr, "kvenc: the password is not valid UTF-8 text\n");
        return std::nullopt;
    }
    std::u16string units = kernel::toUtf16(*password);
    const Digest digest = PasswordStore::computeDigest(units);
    wipe(units);
    wipe(*password);
    return digest;
}

} // namespace kv::kvenc
