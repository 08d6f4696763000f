// Commands for the device services: power, battery, AC line, memory, processor load, alarms,
// sounds, the event log, resets and Bluetooth.

#include "emulator/control/DeviceControl.h"
#include "emulator/devctl/ArgumentParsing.h"
#include "emulator/devctl/CommandSupport.h"
#include "platform/kernel/TextConversion.h"

#include <fstream>

namespace kv::emu::devctl {

namespace {

    // The limit is inclusive: with a maximum of 100, "100" gives 100, while "101" and text that is
    // not a number both give an empty result. Callers therefore need one check for both kinds of
    // bad input.
    std::optional<std::uint32_t> numberUpTo(const std::string& text, std::uint32_t maximum)
    {
        const auto value = parseUnsigned32(text);
        return value && *value <= maximum ? value : std::nullopt;
    }

    Outcome power(const Invocation& invocation)
    {
        const std::string& action = invocation.arguments.front();
        // The first two branches wrap their value in std::optional so that the chain has one type
        // and can end in nullopt for an unknown word.
        const std::optional<PowerAction> chosen = action == "off" ? std::optional(PowerAction::off)
            : action == "on"                                      ? std::optional(PowerAction::on)
            : action == "press"                                   ? std::optional(PowerAction::press)
                                                                  : std::nullopt;
        if (!chosen)
            return Outcome::usageError("unknown power action '" + action + "' (off, on, press)");
        return onDevice(invocation, [&](DeviceControl& device) { return doneOr(device.power(*chosen)); });
    }

    Outcome battery(const Invocation& invocation)
    {
        const std::string& text = invocation.arguments.front();
        // "unknown" becomes 255, outside the percentage range. It can be reached through the word
        // alone: a typed "255" fails the limit of 100.
        const auto percent = text == "unknown" ? std::optional<std::uint32_t>(255) : numberUpTo(text, 100);
        if (!percent)
            return Outcome::usageError("'" + text + "' is not a percentage 0-100 or 'unknown'");
        return onDevice(invocation, [&](DeviceControl& device) {
            // The cast loses nothing, as the value is 0 to 100 or 255.
            return doneOr(device.setBattery(static_cast<std::uint8_t>(*percent)));
        });
    }

    Outcome ac(const Invocation& invocation)
    {
        const std::string& state = invocation.arguments.front();
        if (state != "on" && state != "off")
            return Outcome::usageError("ac takes 'on' or 'off', not '" + state + "'");
        // After the check above the state is one of two words, so comparing with "on" is enough to
        // get the flag; "off" gives false.
        return onDevice(
            invocation, [&](DeviceControl& device) { return doneOr(device.setAcLine(state == "on")); });
    }

    Outcome memory(const Invocation& invocation)
    {
        const auto megabytes = parseUnsigned32(invocation.arguments.front());
        if (!megabytes)
            return Outcome::usageError("'" + invocation.arguments.front() + "' is not a number of megabytes");
        return onDevice(invocation, [&](DeviceControl& device) {
            // Widened to 64 bits before the shift turns megabytes into bytes. 4096 becomes
            // 4294967296, which a 32-bit shift would have cut to 0.
            return doneOr(device.setAvailableMemory(std::uint64_t { *megabytes } << 20));
        });
    }

    Outcome cpu(const Invocation& invocation)
    {
        // The limit of 100 also guarantees that the later cast to 8 bits keeps the value.
        const auto load = numberUpTo(invocation.arguments.front(), 100);
        if (!load)
            return Outcome::usageError("'" + invocation.arguments.front() + "' is not a load 0-100");
        return onDevice(invocation, [&](DeviceControl& device) {
            return doneOr(device.setCpuLoad(static_cast<std::uint8_t>(*load)));
        });
    }

    // Adds an alarm if a time was given and in either case answers with the notification list.
    // Arguments are parsed completely before the device is reached, so a bad one adds nothing.
    Outcome alarm(const Invocation& invocation)
    {
        const std::vector<std::string>& arguments = invocation.arguments;
        std::optional<std::int64_t> time;
        std::string title;
        std::string application;
        // Walks the arguments once: --app may stand anywhere, and the others are taken by
        // position, TIME first and TITLE second. So "--app APP TIME TITLE" and "TIME TITLE --app
        // APP" mean the same.
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (arguments[i] == "--app") {
                if (i + 1 >= arguments.size())
                    return Outcome::usageError("--app needs the trigger application");
                // The increment also consumes the option's value, so it is not read again as a
                // time or title. If --app is repeated, the last one counts.
                application = arguments[++i];
            } else if (!time) {
                // The first positional argument has to be a time, so a title alone, such as
                // "Lunch", is an error and is not taken as a TITLE.
                time = parseLocalTime(arguments[i]);
                if (!time)
                    return Outcome::usageError(
                        "'" + arguments[i] + "' is not a local time like 2026-12-16T08:00:00");
            } else if (time && title.empty()) {
                // An empty title stands for "not given yet". Once it holds text, a further
                // positional argument falls through to the error below.
                title = arguments[i];
            } else {
                return Outcome::usageError("unexpected argument '" + arguments[i] + "'");
            }
        }
        return onDevice(invocation, [&](DeviceControl& device) {
            // No time means a plain listing. If adding fails, the command ends there and no list
            // is returned.
            if (time) {
                auto added = device.addAlarm(*time, kernel::toUtf16(title), kernel::toUtf16(application));
                if (!added)
                    return failureOf(added);
            }
            // Fetched after the add and over the same device connection, so the list reflects the
            // database as the new alarm left it.
            auto list = device.notifications();
            if (!list)
                return failureOf(list);
            Reply reply;
            reply.list = true;
            for (const NotificationSummary& entry : list.value()) {
                JsonRecord record;
                record.add("handle", std::int64_t { entry.handle })
                    .add("time", formatLocalTime(entry.startLocalTimeMs))
                    .add("application", kernel::toUtf8(entry.application))
                    .add("title", kernel::toUtf8(entry.title))
                    .add("due", entry.due);
                reply.records.push_back(std::move(record));
            }
            return Outcome::success(std::move(reply));
        });
    }

    Outcome sounds(const Invocation& invocation)
    {
        return onDevice(invocation, [&](DeviceControl& device) {
            auto list = device.sounds();
            if (!list)
                return failureOf(list);
            Reply reply;
            // Set before the loop, so a device that has played nothing answers with an empty list.
            reply.list = true;
            for (const SoundPlayed& sound : list.value()) {
                JsonRecord record;
                record.add("tickCount", std::int64_t { sound.tickCount })
                    .add("path", kernel::toUtf8(sound.path))
                    .add("format", sound.format)
                    .add("durationMs", std::int64_t { sound.durationMs })
                    .add("failure", sound.failure);
                reply.records.push_back(std::move(record));
            }
            return Outcome::success(std::move(reply));
        });
    }

    Outcome log(const Invocation& invocation)
    {
        // The log is read straight from the device folder without a DeviceControl, so this command
        // needs the folder but makes no request to the device.
        if (auto folder = requireDeviceFolder(invocation); !folder)
            return failureOf(folder);
        std::ifstream in(devicePaths::logFolder(invocation.deviceDir) / "events.log");
        // A file that cannot be opened is a failure, whereas an existing empty file succeeds with
        // an empty list.
        if (!in)
            return Outcome::failure("the device has no event log yet");
        Reply reply;
        reply.list = true;
        std::string text;
        for (std::string line; std::getline(in, line);) {
            // A line is a tick count, a blank and the event text: "1500 key down" gives tickCount
            // 1500 and event "key down". Blanks after the first stay in the event.
            const std::size_t blank = line.find(' ');
            JsonRecord record;
            // strtoll stops at the first character that is no digit and yields 0 if the line does
            // not start with a number. The npos test gives a line without a blank an empty event;
            // without it, npos + 1 would wrap to 0 and the whole line would be taken.
            record.add("tickCount", std::int64_t { std::strtoll(line.c_str(), nullptr, 10) })
                .add("event", blank == std::string::npos ? std::string() : line.substr(blank + 1));
            reply.records.push_back(std::move(record));
            // The text keeps the line as it was written, tick count included; just the JSON record
            // splits it.
            text += line + "\n";
        }
        reply.text = text;
        return Outcome::success(std::move(reply));
    }

    Outcome reset(const Invocation& invocation)
    {
        const std::string& kind = invocation.arguments.front();
        if (kind != "soft" && kind != "hard")
            return Outcome::usageError("reset takes 'soft' or 'hard', not '" + kind + "'");
        // The kind is "soft" or "hard" by now, so the flag is true for a hard reset and false for
        // a soft one.
        return onDevice(
            invocation, [&](DeviceControl& device) { return doneOr(device.reset(kind == "hard")); });
    }

    Outcome bt(const Invocation& invocation)
    {
        // Left empty when no argument is given and passed on like that, which makes the call a
        // query. The reply has the same form either way.
        std::optional<std::uint32_t> mode;
        if (!invocation.arguments.empty()) {
            const std::string& text = invocation.arguments.front();
            // Words and numbers lead to the same modes, so "discoverable" and "2" are equal.
            // Anything else, "3" included, leaves mode empty and is refused.
            mode = text == "off"         ? std::optional<std::uint32_t>(0)
                : text == "connectable"  ? std::optional<std::uint32_t>(1)
                : text == "discoverable" ? std::optional<std::uint32_t>(2)
                                         : numberUpTo(text, 2);
            if (!mode)
                return Outcome::usageError(
                    "'" + text + "' is not a mode (off, connectable, discoverable or 0-2)");
        }
        return onDevice(invocation, [&](DeviceControl& device) {
            auto state = device.bluetooth(mode);
            if (!state)
                return failureOf(state);
            // The order must match the numbers the words are mapped to above, as the mode is used
            // as the index.
            const char* names[] = { "off", "connectable", "discoverable" };
            JsonRecord record;
            // The index is capped at 2 so that a larger mode from the device cannot read past the
            // array. A mode of 5 would show the state "discoverable", while "mode" still carries
            // 5.
            record.add("mode", std::int64_t { state.value().mode })
                .add("state", names[std::min<std::uint32_t>(state.value().mode, 2)])
                .add("stack", state.value().utilityLibrary ? "utility library" : "tray");
            return Outcome::success(recordReply(std::move(record)));
        });
    }

} // namespace

void addServiceCommands(CommandTable& table)
{
    // The minimum of 1 is a precondition of the handler, which calls arguments.front() without a
    // test of its own. The same holds for battery, ac, memory, cpu and reset.
    table.add(
        Command({ "power" }, "off|on|press", "Switch the device off or on, or press its power key.", power)
            .withDetails("While off the screen is dark, the tick count, window timers and sleeps stand "
                         "still and input\nother than the power key is dropped; local time goes on. "
                         "Switching on starts the programs\nregistered for the wake-up event.")
            .withArgumentCount(1, 1)
            .onDevice());
    table.add(Command({ "battery" }, "PCT|unknown", "Set the battery level the device reports.", battery)
                  .withArgumentCount(1, 1)
                  .onDevice());
    table.add(Command({ "ac" }, "on|off", "Plug the device into the AC line or unplug it.", ac)
                  .withArgumentCount(1, 1)
                  .onDevice());
    table.add(Command({ "memory" }, "AVAIL_MB", "Set the free physical memory the device reports.", memory)
                  .withArgumentCount(1, 1)
                  .onDevice());
    table.add(Command(
        { "cpu" }, "LOAD", "Keep the processor busy LOAD percent of the time (idle time shrinks).", cpu)
                  .withArgumentCount(1, 1)
                  .onDevice());
    // Four is the longest form, TIME TITLE --app APP, and zero is the plain listing.
    table.add(
        Command({ "alarm" }, "[TIME [TITLE]] [--app APP]",
            "Add an alarm to the notification database, and list the notifications.", alarm)
            .withDetails("TIME: local ISO 8601, 2026-12-16T08:00:00. The alarm is a time notification "
                         "with a dialog, as the clock\nadds it (APP: \"Windows\\clock.exe\"; the calendar "
                         "and tasks use \"CALENDAR.EXE\" and \"TASKS.EXE\").\nAt its time a sleeping "
                         "device wakes and the notification is marked due. Without TIME: only the list.")
            .withArgumentCount(0, 4)
            .onDevice());
    table.add(
        Command({ "sounds" }, "", "List the sounds played, with format and duration.", sounds).onDevice());
    table.add(Command(
        { "log" }, "", "Show the device's event log (processes, keys, sounds, vibrations, resets).", log)
                  .onDevice());
    table.add(
        Command({ "reset" }, "soft|hard", "Reset the device.", reset)
            .withDetails("soft: every process ends and the StartUp shortcuts run; files and registry stay.\n"
                         "hard: the object store and registry also return to the factory state; the storage "
                         "card stays.")
            .withArgumentCount(1, 1)
            .onDevice());
    // The argument is optional because bt without one reports the mode; the handler tests for an
    // empty list before it calls front().
    table.add(
        Command({ "bt" }, "[off|connectable|discoverable]", "Show or set the Bluetooth radio's mode.", bt)
            .withArgumentCount(0, 1)
            .onDevice());
}

} // namespace kv::emu::devctl
