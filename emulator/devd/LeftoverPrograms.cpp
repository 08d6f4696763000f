/*
 * Finds running processes through /proc, compares the device socket in each one's environment with
 * ours, and kills those that match. Killing and waiting are separate passes: all matches are
 * signalled first, and their pidfds are kept so that the second pass can wait for them to exit
 * under one common deadline.
 */
#include "emulator/devd/LeftoverPrograms.h"

#include "platform/ipc/UniqueFd.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace kv::devd {

namespace {

    namespace fs = std::filesystem;

    constexpr std::string_view socketVariable = "KV_DEVICE_SOCKET=";
    // Environments are small; one larger than this is not read further.
    constexpr std::size_t maxEnvironmentBytes = 1 << 20;
    constexpr std::chrono::milliseconds endWait { 2000 };

    // Brings differently written paths to one form, so relative parts and symbolic links don't
    // hide a match. The weak form also accepts a path whose last parts no longer exist, such as a
    // socket file already removed. If resolving fails, the path is compared as written.
    fs::path comparable(const fs::path& path)
    {
        std::error_code error;
        fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
        return error ? path : canonical;
    }

    std::optional<pid_t> processId(const fs::directory_entry& entry)
    {
        const std::string name = entry.path().filename().string();
        pid_t pid = 0;
        const auto parsed = std::from_chars(name.data(), name.data() + name.size(), pid);
        // The whole name must be a positive number: "123" passes, while "12ab" stops early at "a"
        // and is skipped.
        if (parsed.ec != std::errc {} || parsed.ptr != name.data() + name.size() || pid <= 0)
            return std::nullopt;
        return pid;
    }

    // The device socket named in a process's environment; empty when it names none or cannot be read.
    fs::path deviceSocketOf(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
        std::string environment(maxEnvironmentBytes, '\0');
        in.read(environment.data(), static_cast<std::streamsize>(environment.size()));
        // Cut to what was really read; a file that could not be opened leaves nothing, so the loop
        // finds no variable.
        environment.resize(static_cast<std::size_t>(in.gcount()));
        std::size_t start = 0;
        while (start < environment.size()) {
            // Entries are separated by zero bytes; the minimum covers a last entry that has no
            // terminator.
            const std::size_t end = std::min(environment.find('\0', start), environment.size());
            const std::string_view variable(environment.data() + start, end - start);
            if (variable.starts_with(socketVariable))
                return std::string(variable.substr(socketVariable.size()));
            start = end + 1;
        }
        return {};
    }

} // namespace

std::size_t endLeftoverPrograms(const fs::path& deviceSocket)
{
    const fs::path ours = comparable(deviceSocket);
    std::vector<kv::ipc::UniqueFd> ended;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const auto pid = processId(entry);
        if (!pid || *pid == ::getpid())
            continue;
        // Pinned by its pidfd, the process read below is the one signalled, even if its id is reused.
        kv::ipc::UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0)));
        if (!pidfd)
            continue;
        const fs::path named = deviceSocketOf(*pid);
        if (named.empty() || comparable(named) != ours)
            continue;
        if (::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGKILL, nullptr, 0) == 0)
            ended.push_back(std::move(pidfd));
    }
    // The wait is shared, not per process: if the first takes 1500 ms to go, the rest have 500 ms
    // between them.
    const auto deadline = std::chrono::steady_clock::now() + endWait;
    for (const kv::ipc::UniqueFd& pidfd : ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A pidfd becomes readable when its process exits. Time left is held at zero or above,
        // because a negative poll timeout would wait without limit.
        pollfd gone { pidfd.get(), POLLIN, 0 };
        ::poll(&gone, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    }
    // Counts the processes signalled, including one that has not exited by the deadline.
    return ended.size();
}

} // namespace kv::devd
