// A device program that calls the device services and writes what they gave to "\ServiceProbe.log"
// in the device root, one line each. Every start first logs "started ARGUMENTS".
//
//   timer MS            a window with a timer of MS; logs "timer TICK" each time it fires
//   status              logs "power AC FLAG PERCENT" (refreshed), "stale PERCENT" (not refreshed),
//                       "memory LENGTH AVAILABLE TOTAL", "state NAME" and "idle MS"
//   idle                logs "idle MS" and exits
//   play PATH           logs "play ok|failed ELAPSED_MS"
//   register|unregister registers itself for the wake-up event, or cancels its event registrations
//   attime SECONDS      registers itself to run SECONDS from now (local time)
//   reboot [hard]       reboots (after the clean-reboot flag with hard); logs "returned" if it returns
//   library PATH        loads the library, logs "add RESULT" of its AddNumbers(40, 2) and "missing" for
//                       an export it lacks, then, after loading and dropping it a second time,
//                       each of its own modules as "module PATH", and once the library is
//                       unloaded each as "after unload PATH"
//   vibrate MS          vibrates MS and logs "leds COUNT"
//   bt [MODE]           logs "bt ERROR MODE" before and after setting MODE (MODE 99: none read)
//   version             logs "version PLATFORM MAJOR TYPE"
//   wake                logs "state NAME", sets the power state on (forced) and logs it again
//   defer MINUTES       moves every time-based notification MINUTES later by rewriting it,
//                       logging "deferred HANDLE"
//   workarea            logs "workarea LEFT TOP RIGHT BOTTOM", sets it 10 pixels lower at the top
//                       and logs it again
//   processes           logs "process PATH THREADS" for each running process

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/KernelIoControl.h"
#include "platform/kernel/Library.h"
#include "platform/kernel/ModuleInfo.h"
#include "platform/kernel/Power.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/RunAtEvent.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/kernel/TextConversion.h"
#include "platform/kernel/Time.h"
#include "platform/kernel/ToolHelp.h"
#include "platform/kernel/UserNotifications.h"
#include "platform/shell/Bluetooth.h"
#include "platform/shell/NotificationLed.h"
#include "platform/shell/Sound.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "tests/scenarios/programs/ProbeJournal.h"

#include <sstream>
#include <string>
#include <vector>

namespace kernel = kv::kernel;
namespace ui = kv::ui;

namespace {

void journal(const std::string& line)
{
    static Journal probeJournal("ServiceProbe");
    probeJournal.line(line);
}

std::vector<std::string> words(const std::u16string& line)
{
    std::istringstream stream(kernel::toUtf8(line));
    std::vector<std::string> result;
    for (std::string word; stream >> word;)
        result.push_back(word);
    return result;
}

class TimerWindow : public ui::Window {
protected:
    void onTimer(std::uint32_t) override { journal("timer " + std::to_string(kernel::tickCount())); }
};

int runTimer(std::uint32_t milliseconds)
{
    TimerWindow window;
    ui::WindowCreation creation;
    creation.className = u"ServiceProbe";
    creation.title = u"ServiceProbe";
    creation.rect = kv::gfx::Rect::fromSize(0, 0, 100, 100);
    if (!window.create(creation) || !window.setTimer(1, milliseconds))
        return 10;
    return ui::MessageLoop::run();
}

void logState()
{
    std::u16string name;
    std::uint32_t flags = 0;
    const std::uint32_t error = kernel::getSystemPowerState(name, flags);
    journal("state " + (error == 0 ? kernel::toUtf8(name) : "error " + std::to_string(error)));
}

int runStatus()
{
    kernel::PowerStatus stale;
    kernel::getPowerStatus(stale, false);
    kernel::PowerStatus status;
    if (!kernel::getPowerStatus(status, true))
        return 1;
    journal("power " + std::to_string(status.acLineStatus) + " " + std::to_string(status.batteryFlag) + " "
        + std::to_string(status.batteryLifePercent));
    journal("stale " + std::to_string(stale.batteryLifePercent));
    kernel::MemoryStatus memory;
    kernel::globalMemoryStatus(memory);
    journal("memory " + std::to_string(memory.length) + " " + std::to_string(memory.availablePhysical) + " "
        + std::to_string(memory.totalPhysical));
    logState();
    journal("idle " + std::to_string(kernel::idleTime()));
    return 0;
}

int runPlay(const std::string& path)
{
    const std::uint32_t start = kernel::tickCount();
    const bool played = kv::shell::playSoundFile(kernel::toUtf16(path));
    journal(
        std::string("play ") + (played ? "ok " : "failed ") + std::to_string(kernel::tickCount() - start));
    return played ? 0 : 1;
}

int deferNotifications(int minutes)
{
    std::uint32_t count = 0;
    kernel::getUserNotificationHandles({}, count);
    std::vector<kernel::NotificationHandle> handles(count);
    if (!kernel::getUserNotificationHandles(handles, count))
        return 1;
    for (const kernel::NotificationHandle handle : handles) {
        kernel::NotificationInfo info;
        if (!kernel::getUserNotification(handle, info) || (info.trigger.type & 0x6) == 0)
            continue;
        info.trigger.startTime = kernel::toSystemTime(
            kernel::fromSystemTime(info.trigger.startTime) + std::int64_t { minutes } * 60'000);
        if (kernel::setUserNotification(handle, info.trigger, info.hasUserPart ? &info.user : nullptr)
            == handle)
            journal("deferred " + std::to_string(handle));
    }
    return 0;
}

void journalWorkArea(const kernel::WorkArea& area)
{
    journal("workarea " + std::to_string(area.left) + " " + std::to_string(area.top) + " "
        + std::to_string(area.right) + " " + std::to_string(area.bottom));
}

int moveWorkArea()
{
    kernel::WorkArea area;
    if (!kernel::getWorkArea(area))
        return 1;
    journalWorkArea(area);
    area.top += 10;
    if (!kernel::setWorkArea(area, kernel::parameterUpdateStore) || !kernel::getWorkArea(area))
        return 1;
    journalWorkArea(area);
    return 0;
}

int listProcesses()
{
    for (const kernel::ProcessEntry& process : kernel::snapshotProcesses())
        journal("process " + kernel::toUtf8(process.exeFile) + " " + std::to_string(process.threadCount));
    return 0;
}

int runLibrary(const std::string& path)
{
    std::uint32_t error = 0;
    auto library = kernel::Library::load(kernel::toUtf16(path), error);
    if (!library) {
        journal("load error " + std::to_string(error));
        return 1;
    }
    if (const auto add = library->function<int(int, int)>("AddNumbers"))
        journal("add " + std::to_string(add(40, 2)));
    if (!library->symbol("NoSuchExport"))
        journal("missing");
    const auto journalModules = [](const std::string& prefix) {
        for (const auto& module :
            kernel::snapshotModules(kernel::currentProcessId()).value_or(std::vector<kernel::ModuleEntry> {}))
            journal(prefix + kernel::toUtf8(module.modulePath));
    };
    // A second load of the same library, dropped again, leaves the first one listed.
    std::uint32_t ignored = 0;
    kernel::Library::load(kernel::toUtf16(path), ignored).reset();
    journalModules("module ");
    library.reset();
    journalModules("after unload ");
    return 0;
}

// Logs "bt ERROR MODE" from the get-mode call (MODE 99 when it failed).
void logBluetoothMode()
{
    std::uint32_t mode = 99;
    const std::uint32_t error = kv::shell::bthGetMode(mode);
    journal("bt " + std::to_string(error) + " " + std::to_string(error == 0 ? mode : 99));
}

int runBluetooth(const std::vector<std::string>& args)
{
    logBluetoothMode();
    if (args.size() < 2)
        return 0;
    kv::shell::bthSetMode(static_cast<std::uint32_t>(std::stoul(args[1])));
    logBluetoothMode();
    return 0;
}

} // namespace

int main()
{
    const std::u16string commandLine = kernel::commandLine();
    journal("started " + kernel::toUtf8(commandLine));
    const std::vector<std::string> args = words(commandLine);
    if (args.empty())
        return 0;
    const std::string& verb = args[0];
    const std::u16string self = kernel::moduleFileName();
    if (verb == "timer" && args.size() == 2)
        return runTimer(static_cast<std::uint32_t>(std::stoul(args[1])));
    if (verb == "status")
        return runStatus();
    if (verb == "idle") {
        journal("idle " + std::to_string(kernel::idleTime()));
        return 0;
    }
    if (verb == "play" && args.size() >= 2)
        return runPlay(kernel::toUtf8(commandLine.substr(commandLine.find(u' ') + 1)));
    if (verb == "register")
        return kernel::runAppAtEvent(self, kernel::notificationEventWakeup) ? 0 : 1;
    if (verb == "unregister")
        return kernel::runAppAtEvent(self, kernel::notificationEventNone) ? 0 : 1;
    if (verb == "attime" && args.size() == 2) {
        const std::int64_t at = kernel::fromSystemTime(kernel::localTime()) + std::stoll(args[1]) * 1000;
        return kernel::runAppAtTime(self, kernel::toSystemTime(at)) ? 0 : 1;
    }
    if (verb == "reboot") {
        if (args.size() == 2 && args[1] == "hard")
            kernel::setCleanRebootFlag();
        std::uint32_t returned = 0;
        std::uint32_t error = 0;
        kernel::kernelIoControl(kernel::ioctlHalReboot, {}, {}, returned, error);
        journal("returned");
        return 99;
    }
    if (verb == "defer" && args.size() >= 2)
        return deferNotifications(std::stoi(args[1]));
    if (verb == "workarea")
        return moveWorkArea();
    if (verb == "processes")
        return listProcesses();
    if (verb == "library" && args.size() >= 2)
        return runLibrary(kernel::toUtf8(commandLine.substr(commandLine.find(u' ') + 1)));
    if (verb == "vibrate" && args.size() == 2) {
        kv::shell::setLedDevice(kv::shell::ledSettingsRequest, kv::shell::vibrationLed, kv::shell::ledOn);
        kernel::sleep(static_cast<std::uint32_t>(std::stoul(args[1])));
        kv::shell::setLedDevice(kv::shell::ledSettingsRequest, kv::shell::vibrationLed, kv::shell::ledOff);
        journal("leds " + std::to_string(kv::shell::ledCount()));
        return 0;
    }
    if (verb == "bt")
        return runBluetooth(args);
    if (verb == "version") {
        kernel::VersionInfo version;
        std::u16string type;
        if (!kernel::getVersion(version) || !kernel::platformType(type))
            return 1;
        journal("version " + std::to_string(version.platformId) + " " + std::to_string(version.majorVersion)
            + " " + kernel::toUtf8(type));
        return 0;
    }
    if (verb == "wake") {
        logState();
        kernel::setSystemPowerState({}, kernel::powerStateOn, kernel::powerForce);
        logState();
        return 0;
    }
    return 2;
}
