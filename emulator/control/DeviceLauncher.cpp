/*
 * Starts a devd process for a device folder and reports its pid once the child has written its
 * ready line to a pipe. bootDevice first rejects what can be known beforehand (a bad profile, an
 * overlong socket path, a socket that already answers), then sets up the console file, the pipe
 * and the arguments, spawns the child and waits in awaitReady. The parent must close its own write
 * end of the pipe before that wait, or the child's end would never show as end of file. When the
 * wait fails, the child is reaped and the last console lines are added to the reason.
 */
#include "emulator/control/DeviceLauncher.h"

#include "emulator/device/DeviceProfile.h"
#include "emulator/device/PrintableText.h"
#include "platform/ipc/UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kv::emu {

namespace {

    namespace fs = std::filesystem;

    // devd's standard output and error of its latest boot.
    fs::path consoleFile(const fs::path& dir)
    {
        return devicePaths::logFolder(dir) / "devd-console.txt";
    }

    class SpawnFileActions {
    public:
        SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
        ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
        SpawnFileActions(const SpawnFileActions&) = delete;
        SpawnFileActions& operator=(const SpawnFileActions&) = delete;
        posix_spawn_file_actions_t* get() { return &actions_; }

    private:
        posix_spawn_file_actions_t actions_;
    };

    class SpawnAttributes {
    public:
        SpawnAttributes() { posix_spawnattr_init(&attributes_); }
        ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
        SpawnAttributes(const SpawnAttributes&) = delete;
        SpawnAttributes& operator=(const SpawnAttributes&) = delete;
        posix_spawnattr_t* get() { return &attributes_; }

    private:
        posix_spawnattr_t attributes_;
    };

    // Takes the raw status from waitpid, which must be decoded with the macros: on Linux an exit
    // with 2 arrives as 0x0200 and reads "exited with status 2".
    std::string describeExit(int status)
    {
        if (WIFEXITED(status))
            return "exited with status " + std::to_string(WEXITSTATUS(status));
        if (WIFSIGNALED(status))
            return "was killed by signal " + std::to_string(WTERMSIG(status));
        return "stopped";
    }

    // Adds the console tail only when there is one, so that a silent devd does not leave a reason
    // ending in a bare colon.
    std::string withTail(std::string reason, const fs::path& dir)
    {
        std::string tail = devdErrorTail(dir);
        if (!tail.empty())
            reason += ": " + tail;
        return reason;
    }

    // devd's descriptor for its readiness pipe: the first after the standard three.
    constexpr int readyFdInDevd = 3;

    // `gone` covers end of file and a failed poll or read. After `timedOut` the child may still be
    // running, so bootDevice kills it before reaping it.
    enum class Readiness { ready, gone, timedOut };

    // Waits for devd's "ready" line; end of file without it means devd ended (or closed the pipe,
    // which it does only by ending).
    Readiness awaitReady(int fd, std::chrono::milliseconds timeout)
    {
        // One fixed deadline for the whole wait, so that interrupted calls and partial reads do
        // not extend it. The steady clock ignores changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string said;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Less than a whole millisecond left rounds down to 0 and counts as a timeout. This
            // also keeps a negative number from poll, which would take it as no limit.
            if (left.count() <= 0)
                return Readiness::timedOut;
            pollfd watched { fd, POLLIN, 0 };
            const int polled = ::poll(&watched, 1, static_cast<int>(left.count()));
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled <= 0)
                return polled == 0 ? Readiness::timedOut : Readiness::gone;
            char buffer[16];
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return Readiness::gone;
            // A pipe may deliver the line in pieces, such as "rea" and then "dy\n", so the search
            // runs over everything read so far.
            said.append(buffer, static_cast<std::size_t>(got));
            if (said.find(devdReadyLine) != std::string::npos)
                return Readiness::ready;
        }
    }

} // namespace

// Looks in a fixed order: the environment variable, the folder of the running program, then a
// sibling folder. A variable that is set but empty counts as unset.
fs::path defaultDevdExecutable()
{
    if (const char* override = std::getenv(devdOverrideVariable); override && *override)
        return override;
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return "devd";
    fs::path beside = self.parent_path() / "devd";
    if (fs::exists(beside, error))
        return beside;
    // For a program at /b/devctl/devctl, the first place tried is /b/devctl/devd and this one is
    // /b/devd/devd. It is returned without a look at the disk, since bootDevice checks that the
    // file can be run.
    return self.parent_path().parent_path() / "devd" / "devd";
}

// Probes by connecting and dropping the connection at once. A socket file left behind with no
// listener refuses the connection, so it counts as not running.
bool controlSocketAccepts(const fs::path& dir)
{
    const std::string path = devicePaths::controlSocket(dir).string();
    sockaddr_un address {};
    // The terminating null must fit too: with the 108 bytes Linux gives sun_path, a path of 107
    // bytes passes and one of 108 does not.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ipc::UniqueFd socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return false;
    return ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

// Keeps a sliding window over the file, so memory is bounded by maxLines and not by the length of
// the log. Blank lines do not count. With seven lines and a limit of five, lines three to seven
// come back joined by " | ". A missing file gives an empty string.
std::string devdErrorTail(const fs::path& dir, std::size_t maxLines)
{
    std::ifstream in(consoleFile(dir));
    std::deque<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        lines.push_back(printableText(line));
        if (lines.size() > maxLines)
            lines.pop_front();
    }
    std::string tail;
    for (const std::string& line : lines) {
        if (!tail.empty())
            tail += " | ";
        tail += line;
    }
    return tail;
}

// On success the child is still running and has not been waited for, so its pid is the caller's to
// reap. The failures after a successful spawn have already reaped it.
ControlResult<BootedDevice> bootDevice(const fs::path& dir, const BootOptions& options)
{
    using Result = ControlResult<BootedDevice>;
    std::error_code error;
    // devd serves only a profile it can honour; refusing here names the fault before anything runs.
    if (auto profile = readDeviceProfile(dir); !profile)
        return Result::failure("cannot boot " + dir.string() + ": " + profile.error());
    // Must be tested separately, because controlSocketAccepts answers false for an overlong path,
    // which would look like a device that is merely not running.
    if (devicePaths::controlSocket(dir).string().size() >= sizeof(sockaddr_un::sun_path))
        return Result::failure("device folder path is too long for its control socket: " + dir.string());
    // An early answer for the usual case only. Another boot may still start after this test, and
    // the ready pipe settles that race.
    if (controlSocketAccepts(dir))
        return Result::failure("the device in " + dir.string() + " is already running");

    const fs::path devd = options.devdExecutable.empty() ? defaultDevdExecutable() : options.devdExecutable;
    if (::access(devd.c_str(), X_OK) != 0)
        return Result::failure("devd not found at " + devd.string() + " (set " + devdOverrideVariable + ")");
    // The error is not looked at here: without the folder the console file cannot be opened, and
    // posix_spawn then reports the failure.
    fs::create_directories(devicePaths::logFolder(dir), error);

    const std::string devdPath = devd.string();
    const std::string deviceArgument = fs::absolute(dir, error).string();
    const std::string consolePath = consoleFile(dir).string();
    // devd says "ready" on this pipe once it serves the folder, so a boot racing another one learns
    // whether its own devd took the folder rather than trusting whichever devd answers the socket.
    int readyPipe[2];
    // Close-on-exec keeps both ends out of other programs this process may start. A stray copy of
    // the write end would hold back the end of file that awaitReady relies on.
    if (::pipe2(readyPipe, O_CLOEXEC) != 0)
        return Result::failure(std::string("cannot make a pipe for devd: ") + std::strerror(errno));
    ipc::UniqueFd readyRead(readyPipe[0]);
    ipc::UniqueFd readyWrite(readyPipe[1]);
    std::vector<std::string> arguments = { devdPath, "--device", deviceArgument, "--clock",
        options.clock == ClockMode::manual ? "manual" : "real", "--ready-fd", std::to_string(readyFdInDevd) };
    if (!options.withShell)
        arguments.push_back("--no-shell");
    // These pointers lead into the strings of `arguments`, which must stay unchanged until
    // posix_spawn returns. The list ends with a null pointer, as exec requires.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // A new session keeps devd alive when the shell or test that started it goes away,
    // and keeps terminal signals meant for the caller away from it.
    SpawnAttributes attributes;
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSID);
    SpawnFileActions actions;
    // The child performs these actions in the order they are added. Output goes to a console file
    // emptied at each boot, and standard error is a duplicate of it, so both streams share one
    // file position.
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(
        actions.get(), 1, consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
    posix_spawn_file_actions_adddup2(actions.get(), 1, 2);
    // The duplicate does not inherit close-on-exec, so this descriptor stays open in devd.
    posix_spawn_file_actions_adddup2(actions.get(), readyWrite.get(), readyFdInDevd);
    // Closes whatever else the caller had open. It has to follow the duplication above, whose
    // source may itself be numbered 4 or higher.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), readyFdInDevd + 1);

    pid_t pid = 0;
    int spawnError
        = posix_spawn(&pid, devdPath.c_str(), actions.get(), attributes.get(), argv.data(), environ);
    // posix_spawn returns the error number itself instead of setting errno.
    if (spawnError != 0)
        return Result::failure("cannot start " + devdPath + ": " + std::strerror(spawnError));

    // Drops the parent's write end, leaving the child's as the one that counts: when devd ends,
    // the read end sees end of file.
    readyWrite = ipc::UniqueFd();
    switch (awaitReady(readyRead.get(), options.startTimeout)) {
    case Readiness::ready:
        return BootedDevice { pid };
    // Waiting for the child yields the status for the reason and leaves no zombie behind.
    case Readiness::gone: {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return Result::failure(withTail("devd " + describeExit(status) + " before it took connections", dir));
    }
    // Leads to the kill below. SIGKILL cannot be caught, so the wait after it does not depend on
    // devd's cooperation.
    case Readiness::timedOut:
        break;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return Result::failure(withTail(
        "devd did not take connections within " + std::to_string(options.startTimeout.count()) + " ms", dir));
}

} // namespace kv::emu
