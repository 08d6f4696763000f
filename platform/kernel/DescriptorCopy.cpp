/*
 * Copies through one 1 MiB buffer: what a read returns is written out in full before the next
 * read, and interrupted calls are retried, so the count returned at the end of input covers bytes
 * that write() has accepted.
 */
#include "platform/kernel/DescriptorCopy.h"

#include <cerrno>
#include <cstddef>
#include <unistd.h>
#include <vector>

namespace kv::kernel {

namespace {

    constexpr std::size_t pieceBytes = 1 << 20;

    bool writeAll(int fd, const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::write(fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            // A return of zero leaves errno as it was, so EIO is stored to keep the promise of an
            // errno with every failure. Giving up here also keeps the loop from spinning without
            // progress.
            if (written <= 0) {
                if (written == 0)
                    errno = EIO;
                return false;
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

} // namespace

std::optional<std::uint64_t> copyDescriptor(int from, int to, bool& readFailed)
{
    std::vector<char> buffer(pieceBytes);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            readFailed = true;
            return std::nullopt;
        }
        if (got == 0)
            return total;
        if (!writeAll(to, buffer.data(), static_cast<std::size_t>(got))) {
            readFailed = false;
            return std::nullopt;
        }
        total += static_cast<std::uint64_t>(got);
    }
}

} // namespace kv::kernel
