/*
 * Registers the commands that lay out, start, inspect and stop a device, and turns their results
 * into an Outcome. create and boot take the device folder from their own arguments through
 * parseFolderAndOption, while status and shutdown go through onDevice, which hands them a
 * DeviceControl for the invocation's device. Mistakes in the arguments become usage errors before
 * a folder is created or devd is started; errors from the calls that follow are passed on through
 * failureOf. The handlers share no state, and addDeviceCommands ties each one to its usage text
 * and argument limits.
 */
#include "emulator/control/DeviceLauncher.h"
#include "emulator/devctl/ArgumentParsing.h"
#include "emulator/devctl/CommandSupport.h"
#include "emulator/device/DeviceFolder.h"
#include "emulator/device/DeviceProfile.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>

namespace kv::emu::devctl {

namespace {

    // One positional folder followed by at most one `--OPTION VALUE`.
    struct FolderAndOption {
        // Empty means not given yet; parseFolderAndOption never returns a result with an empty
        // folder.
        std::filesystem::path folder;
        // Unset when the option is absent, so each caller supplies its own default with value_or.
        std::optional<std::string> value;
    };

    // Walks the arguments once and accepts folder and option in either order: `--clock manual dev`
    // and `dev --clock manual` both give the folder dev and the value manual. When the result is
    // nullopt, `reason` holds the text for the usage error; on success it is left untouched.
    std::optional<FolderAndOption> parseFolderAndOption(
        const std::vector<std::string>& arguments, std::string_view option, std::string& reason)
    {
        FolderAndOption parsed;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (arguments[i] == option) {
                // A second use of the option gets the same message as a missing value. The value
                // itself is taken as it stands, even when it starts with `--`.
                if (i + 1 >= arguments.size() || parsed.value) {
                    reason = std::string(option) + " needs one value";
                    return std::nullopt;
                }
                // The extra increment steps over the value, which the next turn would otherwise
                // read as a positional argument.
                parsed.value = arguments[++i];
            } else if (arguments[i].starts_with("--")) {
                reason = "unknown option " + arguments[i];
                return std::nullopt;
            } else if (parsed.folder.empty()) {
                parsed.folder = arguments[i];
            } else {
                reason = "unexpected argument '" + arguments[i] + "'";
                return std::nullopt;
            }
        }
        if (parsed.folder.empty()) {
            reason = "missing device folder";
            return std::nullopt;
        }
        return parsed;
    }

    std::string profileNames()
    {
        std::string names;
        // The separator goes in front of each name but the first, so no comma is left at the end.
        for (const DeviceProfile& profile : deviceProfiles())
            names += (names.empty() ? "" : ", ") + profile.name;
        return names;
    }

    std::string profileTable()
    {
        std::string text
            = "Profiles (screen in portrait pixels, dots per inch, platform generation, phone edition):\n";
        for (const DeviceProfile& profile : deviceProfiles()) {
            text += "  " + profile.name + ": " + std::to_string(profile.screenWidth) + "x"
                + std::to_string(profile.screenHeight) + ", " + std::to_string(profile.dpi)
                + " dpi, generation " + std::to_string(profile.platformMajorVersion)
                + (profile.phoneEdition ? ", phone" : ", no phone")
                + (profile.name == defaultProfileName ? " (default)" : "") + "\n";
        }
        // Drops the last newline. The heading ends in one too, so this holds even for an empty
        // profile list.
        text.pop_back();
        return text;
    }

    Outcome create(const Invocation& invocation)
    {
        std::string reason;
        auto parsed = parseFolderAndOption(invocation.arguments, "--profile", reason);
        if (!parsed)
            return Outcome::usageError(reason);
        std::string profile = parsed->value.value_or(std::string(defaultProfileName));
        // The name is looked up before createDeviceFolder runs, so a misspelt profile is a usage
        // error that creates nothing and can list the known names.
        if (!findDeviceProfile(profile))
            return Outcome::usageError("unknown profile '" + profile + "' (known: " + profileNames() + ")");
        if (auto created = createDeviceFolder(parsed->folder, profile); !created)
            return failureOf(created);
        JsonRecord record;
        record.add("device", parsed->folder.string()).add("profile", profile);
        return Outcome::success(recordReply(
            std::move(record), "created " + parsed->folder.string() + " (profile " + profile + ")"));
    }

    Outcome boot(const Invocation& invocation)
    {
        std::string reason;
        std::vector<std::string> arguments = invocation.arguments;
        BootOptions options;
        // The flag is taken out first because parseFolderAndOption knows a single option and would
        // reject it. `dev --clock --no-shell` becomes `dev --clock`, which then fails for want of
        // a value. One occurrence is erased, so in `dev --no-shell --no-shell` the second is
        // reported as an unknown option.
        if (const auto noShell = std::find(arguments.begin(), arguments.end(), "--no-shell");
            noShell != arguments.end()) {
            options.withShell = false;
            arguments.erase(noShell);
        }
        auto parsed = parseFolderAndOption(arguments, "--clock", reason);
        if (!parsed)
            return Outcome::usageError(reason);
        std::string clock = parsed->value.value_or("real");
        // After this check `clock` is one of two words, so the conversion below can treat whatever
        // is not manual as real, and the reply can repeat the word as given.
        if (clock != "real" && clock != "manual")
            return Outcome::usageError("clock must be 'manual' or 'real', not '" + clock + "'");
        options.clock = clock == "manual" ? ClockMode::manual : ClockMode::real;
        auto booted = bootDevice(parsed->folder, options);
        if (!booted)
            return failureOf(booted);
        JsonRecord record;
        record.add("device", parsed->folder.string())
            .add("devdPid", std::int64_t { booted.value().devdPid })
            .add("clock", clock);
        return Outcome::success(recordReply(std::move(record),
            "booted " + parsed->folder.string() + " (devd " + std::to_string(booted.value().devdPid) + ", "
                + clock + " clock)"));
    }

    Outcome status(const Invocation& invocation)
    {
        return onDevice(invocation, [&](DeviceControl& device) {
            auto state = device.status();
            if (!state)
                return failureOf(state);
            const DeviceStatus& value = state.value();
            JsonRecord record;
            // Braces are used where the conversion to 64 bits cannot narrow, which the compiler
            // then enforces. The byte totals are shifted right by 20 first and so come out in
            // whole mebibytes, rounded down: 67000000 bytes are reported as 63.
            record.add("device", invocation.deviceDir.string())
                .add("profile", value.profile)
                .add("clock", value.clockMode == ClockMode::manual ? "manual" : "real")
                .add("tickCount", std::int64_t { value.tickCount })
                .add("localTime", formatLocalTime(value.localTimeMs))
                .add("processCount", std::int64_t { value.processCount })
                .add("power", kernel::toUtf8(value.powerState))
                .add("battery", std::int64_t { value.batteryPercent })
                .add("ac", value.acOnline)
                .add("memoryTotalMB", static_cast<std::int64_t>(value.totalMemoryBytes >> 20))
                .add("memoryAvailableMB", static_cast<std::int64_t>(value.availableMemoryBytes >> 20));
            return Outcome::success(recordReply(std::move(record)));
        });
    }

    Outcome shutdown(const Invocation& invocation)
    {
        return onDevice(invocation, [](DeviceControl& device) { return doneOr(device.shutdown()); });
    }

} // namespace

void addDeviceCommands(CommandTable& table)
{
    // One to three arguments: the folder alone, or the folder with --profile and its name.
    table.add(Command({ "create" }, "DIR [--profile NAME]",
        "Lay out a factory-fresh device in a new or empty folder.", create)
                  .withDetails(profileTable())
                  .withArgumentCount(1, 3));
    // At most four arguments: the folder, --clock, its value and --no-shell.
    table.add(Command({ "boot" }, "DIR [--clock manual|real] [--no-shell]",
        "Start devd for a device folder in the background; returns once it takes connections.", boot)
                  .withDetails(
                      "The real clock (default) follows the host; the manual clock moves only with 'clock "
                      "advance'.\nThe device starts the shell and the programs it lists for boot; --no-shell "
                      "starts none.\ndevd is found beside devctl (or in ../devd/ of the build tree), or at "
                      "$KV_DEVD.")
                  .withArgumentCount(1, 4));
    // status and shutdown carry the onDevice mark because they act on the invocation's device;
    // create and boot find the folder among their arguments instead.
    table.add(Command({ "status" }, "",
        "Show the running device's profile, clock, process count, power, battery, AC and memory.", status)
                  .onDevice());
    table.add(Command({ "shutdown" }, "", "End every device process and stop devd.", shutdown).onDevice());
}

} // namespace kv::emu::devctl
