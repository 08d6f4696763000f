/*
 * Provides the commands that read or move the device clock and that wait for its threads. The
 * clock command checks its action and parses its value before onDevice connects, so a mistyped
 * duration is a usage error even when no device is running. It then makes at most one change and
 * reads the device status back for the reply. The sync command makes a single call and prints
 * nothing on success.
 */
#include "emulator/devctl/ArgumentParsing.h"
#include "emulator/devctl/CommandSupport.h"

namespace kv::emu::devctl {

namespace {

    // The clock after a command, so that a script sees where time stands without asking again.
    Outcome clockReply(DeviceControl& device)
    {
        auto state = device.status();
        // If this read fails, the command fails as a whole, but a clock change made before it is
        // not undone.
        if (!state)
            return failureOf(state);
        const DeviceStatus& value = state.value();
        JsonRecord record;
        record.add("tickCount", std::int64_t { value.tickCount })
            .add("localTime", formatLocalTime(value.localTimeMs))
            .add("clock", value.clockMode == ClockMode::manual ? "manual" : "real");
        return Outcome::success(recordReply(std::move(record)));
    }

    Outcome clock(const Invocation& invocation)
    {
        const std::vector<std::string>& arguments = invocation.arguments;
        // front() needs at least one argument, which the count set in addClockCommands ensures
        // before the handler is called.
        const std::string& action = arguments.front();
        if (action != "now" && action != "advance" && action != "set")
            return Outcome::usageError("unknown clock action '" + action + "' (now, advance, set)");
        if (action == "now" && arguments.size() != 1)
            return Outcome::usageError("clock now takes no argument");
        if (action != "now" && arguments.size() != 2)
            return Outcome::usageError("clock " + action + " needs one argument");

        // At most one of these is set, and both stay empty for "now". What counts is whether a
        // value is present, not whether it is zero: "advance 0s" still calls the device.
        std::optional<std::chrono::milliseconds> duration;
        std::optional<std::int64_t> localTime;
        if (action == "advance") {
            duration = parseDuration(arguments[1]);
            if (!duration)
                return Outcome::usageError(
                    "'" + arguments[1] + "' is not a duration (like 40s, 4m, 200ms, 1h, 1m30s)");
        } else if (action == "set") {
            localTime = parseLocalTime(arguments[1]);
            if (!localTime)
                return Outcome::usageError(
                    "'" + arguments[1] + "' is not a local time like 2026-12-16T08:00:00");
        }

        // Capturing by reference works because onDevice calls the action before it returns and
        // does not keep it.
        return onDevice(invocation, [&](DeviceControl& device) {
            ControlStatus changed = duration ? device.advance(*duration)
                : localTime                  ? device.setLocalTime(*localTime)
                                             : ControlStatus(Done {});
            return changed ? clockReply(device) : failureOf(changed);
        });
    }

    Outcome sync(const Invocation& invocation)
    {
        return onDevice(invocation, [](DeviceControl& device) { return doneOr(device.sync()); });
    }

} // namespace

void addClockCommands(CommandTable& table)
{
    // The range of one to two covers all the actions together; the handler checks which of them
    // takes a value.
    table.add(
        Command({ "clock" }, "now|advance DURATION|set TIME", "Read, advance or set the device clock.", clock)
            .withDetails("advance (manual clock only) settles the device, then moves deadline by deadline "
                         "to now + DURATION,\nsettling after each. DURATION: 40s, 4m, 200ms, 1h or joined "
                         "like 1m30s. TIME: local ISO 8601, 2026-12-16T08:00:00.\nPrints the tick count "
                         "and local time afterwards.")
            .withArgumentCount(1, 2)
            .onDevice());
    // No argument count is given, so the default of none applies and an extra word is refused
    // before the handler runs.
    table.add(Command({ "sync" }, "", "Wait until every device thread is parked, without moving time.", sync)
                  .onDevice());
}

} // namespace kv::emu::devctl
