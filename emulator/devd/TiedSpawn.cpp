#include "emulator/devd/TiedSpawn.h"

#include "platform/ipc/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::devd {

namespace {

    // Between fork and exec only async-signal-safe calls are made.
    [[noreturn]] void becomeProgram(
        pid_t devd, int errorPipe, const char* program, char* const arguments[], char* const environment[])
    {
        struct sigaction defaultAction { };
        defaultAction.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &defaultAction, nullptr);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Asked for before checking the parent, so that a devd ending in between is noticed.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != devd)
            ::_exit(127);
        ::execve(program, arguments, environment);
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(errorPipe, &error, sizeof error);
        ::_exit(127);
    }

} // namespace

SpawnOutcome spawnTiedToDevd(const char* program, char* const arguments[], char* const environment[])
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return { 0, errno };
    kv::ipc::UniqueFd errorRead(pipeEnds[0]);
    kv::ipc::UniqueFd errorWrite(pipeEnds[1]);
    const pid_t devd = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return { 0, errno };
    if (pid == 0)
        becomeProgram(devd, errorWrite.get(), program, arguments, environment);
    errorWrite.reset();
    // The pipe closes on exec without a word; a failed exec writes its errno first.
    int error = 0;
    ssize_t got = 0;
    do
        got = ::read(errorRead.get(), &error, sizeof error);
    while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error)) {
        ::waitpid(pid, nullptr, 0);
        return { 0, error };
    }
    return { pid, 0 };
}

} // namespace kv::devd
