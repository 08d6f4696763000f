/*
 * Turns command lines about device processes into requests to a running device and turns the
 * answers into replies. Handlers that take arguments check them first, so a usage error is
 * returned before onDevice is called. The callback given to onDevice makes the request on a
 * DeviceControl; a failure leaves through failureOf or doneOr, a result as JSON records, with
 * plain text where one number is the answer. The table entries at the end set the argument counts
 * that the handlers rely on when they index their arguments.
 */
#include "emulator/devctl/ArgumentParsing.h"
#include "emulator/devctl/CommandSupport.h"
#include "platform/kernel/TextConversion.h"

namespace kv::emu::devctl {

namespace {

    // Commands on one process: the id is checked before the device is reached.
    Outcome onProcess(
        const Invocation& invocation, const std::function<Outcome(DeviceControl&, std::uint32_t)>& action)
    {
        // Needs at least one argument, which the count of exactly 1 in the kill and wait entries
        // asks for; front() on an empty list is undefined.
        const std::string& text = invocation.arguments.front();
        auto pid = parseUnsigned32(text);
        // Zero parses as a number but is refused too, so both "abc" and "0" give the usage error.
        if (!pid || *pid == 0)
            return Outcome::usageError("'" + text + "' is not a process id");
        // The callback refers to pid and action in this frame, so it must not be kept beyond the
        // call.
        return onDevice(invocation, [&](DeviceControl& device) { return action(device, *pid); });
    }

    Outcome run(const Invocation& invocation)
    {
        std::u16string path = toDevicePath(invocation.arguments.front());
        // Tested after the conversion, so a path typed with forward slashes passes as well, while
        // a relative one such as "Korvalo.exe" is refused.
        if (!path.starts_with(u"\\"))
            return Outcome::usageError("program path must be a device path starting with \\ (or /)");
        // Skips PATH itself. With PATH alone the range is empty and the program gets the joined
        // form of an empty list.
        std::vector<std::string> programArguments(
            invocation.arguments.begin() + 1, invocation.arguments.end());
        return onDevice(invocation, [&](DeviceControl& device) {
            auto pid = device.run(path, joinCommandLine(programArguments));
            if (!pid)
                return failureOf(pid);
            JsonRecord record;
            record.add("pid", std::int64_t { pid.value() });
            return Outcome::success(recordReply(std::move(record), std::to_string(pid.value())));
        });
    }

    Outcome listProcesses(const Invocation& invocation)
    {
        return onDevice(invocation, [](DeviceControl& device) {
            auto processes = device.processes();
            if (!processes)
                return failureOf(processes);
            Reply reply;
            // Marks the reply as a list even when the loop adds nothing, so no processes means an
            // empty list rather than a single missing record.
            reply.list = true;
            for (const ProcessInfo& process : processes.value()) {
                JsonRecord record;
                record.add("pid", std::int64_t { process.pid })
                    .add("threads", std::int64_t { process.threadCount })
                    .add("module", kernel::toUtf8(process.modulePath))
                    .add("commandLine", kernel::toUtf8(process.commandLine));
                reply.records.push_back(std::move(record));
            }
            return Outcome::success(std::move(reply));
        });
    }

    Outcome kill(const Invocation& invocation)
    {
        return onProcess(
            invocation, [](DeviceControl& device, std::uint32_t pid) { return doneOr(device.kill(pid)); });
    }

    Outcome wait(const Invocation& invocation)
    {
        // The plain text is the exit code alone, so a script can read it directly; the process id
        // is repeated just in the JSON record.
        return onProcess(invocation, [](DeviceControl& device, std::uint32_t pid) {
            auto exitCode = device.wait(pid);
            if (!exitCode)
                return failureOf(exitCode);
            JsonRecord record;
            record.add("pid", std::int64_t { pid }).add("exitCode", std::int64_t { exitCode.value() });
            return Outcome::success(recordReply(std::move(record), std::to_string(exitCode.value())));
        });
    }

} // namespace

void addProcessCommands(CommandTable& table)
{
    // There is no upper limit on the count, and arguments pass through, because whatever follows
    // PATH belongs to the started program and must not be read as devctl options.
    table.add(
        Command({ "run" }, "PATH [ARGS...]", "Start a device program; prints its process id.", run)
            .withDetails("PATH is a device path such as '\\Program Files\\Korvalo\\Korvalo.exe' (forward "
                         "slashes are taken as backslashes).\nThe ARGS form the program's command line; "
                         "options after PATH belong to the program.")
            .withArgumentCount(1, std::nullopt)
            .onDevice()
            .passingArgumentsThrough());
    table.add(Command({ "ps" }, "", "List the device's processes.", listProcesses).onDevice());
    table.add(
        Command({ "kill" }, "PID", "End a device process at once.", kill).withArgumentCount(1, 1).onDevice());
    table.add(
        Command({ "wait" }, "PID", "Wait until a device process exits; prints its exit code.", wait)
            .withDetails("Waits in host time. With the manual clock a program that sleeps only ends once "
                         "the clock is advanced from elsewhere.")
            .withArgumentCount(1, 1)
            .onDevice());
}

} // namespace kv::emu::devctl
