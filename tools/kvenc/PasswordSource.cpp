#include "tools/kvenc/PasswordSource.h"

#include "platform/kernel/TextConversion.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace kv::kvenc {

namespace {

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

    // One line from a descriptor, without its newline; nullopt on a read error.
    std::optional<std::string> readLine(int fd)
    {
        std::string line;
        char c = 0;
        for (;;) {
            const ssize_t got = ::read(fd, &c, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return std::nullopt;
            if (got == 0 || c == '\n')
                return line;
            line.push_back(c);
        }
    }

    class Terminal {
    public:
        Terminal()
            : fd_(::open("/dev/tty", O_RDWR | O_CLOEXEC))
        {
        }
        ~Terminal()
        {
            if (fd_ >= 0)
                ::close(fd_);
        }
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
                hidden.c_lflag |= ECHONL;
                ::tcsetattr(fd_, TCSAFLUSH, &hidden);
            }
            auto line = readLine(fd_);
            if (canHide)
                ::tcsetattr(fd_, TCSAFLUSH, &saved);
            return line;
        }

    private:
        void say(const char* text)
        {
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
        if (!first) {
            std::fprintf(stderr, "kvenc: could not read the password\n");
            return std::nullopt;
        }
        if (confirm) {
            auto second = terminal.askHidden("Repeat password: ");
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
        if (got != digest.size()) {
            std::fprintf(stderr, "kvenc: %s: a digest file holds at least 20 bytes\n", path.c_str());
            return std::nullopt;
        }
        return digest;
    }

} // namespace

std::optional<Digest> obtainDigest(const PasswordOptions& options, bool confirm)
{
    if (options.digestFile)
        return storedDigest(*options.digestFile);
    std::optional<std::string> password;
    if (options.passwordFd) {
        password = readLine(*options.passwordFd);
        if (!password)
            std::fprintf(stderr, "kvenc: cannot read the password from descriptor %d\n", *options.passwordFd);
    } else {
        password = typedPassword(confirm);
    }
    if (!password)
        return std::nullopt;
    std::u16string units = kernel::toUtf16(*password);
    const Digest digest = PasswordStore::computeDigest(units);
    wipe(units);
    wipe(*password);
    return digest;
}

} // namespace kv::kvenc
