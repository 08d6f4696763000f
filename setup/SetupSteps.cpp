/*
 * Small independent steps that clear the way for copying or removing the package: they close
 * running helper programs through their windows, take entries off the Today screen and delete
 * start-up shortcuts. They share no state and report nothing; a window or folder that is not found
 * turns its step into a no-op. Deleting Today items changes only the registry, so
 * broadcastTodayRefresh() has to follow it for the screen to catch up.
 */
#include "setup/SetupSteps.h"

#include "platform/ipc/Protocol.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/Registry.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/kernel/Time.h"
#include "platform/shell/ShellWindows.h"
#include "platform/shell/StandardFolders.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/WindowCalls.h"

#include <array>
#include <string>

namespace kv::setup {
namespace {

    constexpr std::array<std::u16string_view, 2> todayItems = { u"Korvalo Plugin", u"Korvalo" };
    constexpr std::u16string_view shortcutPattern = u"Korvalo*.*";
    constexpr std::u16string_view watcherShortcut = u"KV_WatcherShortcut.lnk";
    constexpr std::uint32_t watcherWaitMs = 1000;

    void sendAndWait(ui::WindowId window, std::uint32_t message, std::uint32_t waitMs)
    {
        if (window == 0)
            return;
        ui::sendMessage(window, message, 0, 0);
        // The send returns once the window has handled the message; the pause then gives its
        // process time to finish. Nothing is waited for when no window was found.
        kernel::sleep(waitMs);
    }

} // namespace

void closeIdleMonitor(std::uint32_t waitMs)
{
    sendAndWait(ui::findWindow(std::nullopt, std::u16string(idleMonitorTitle)), ui::message::close, waitMs);
}

void closeWatcher()
{
    sendAndWait(ui::findWindow(std::u16string(watcherClass), std::u16string(watcherTitle)),
        ui::message::destroy, watcherWaitMs);
}

void deleteTodayItems()
{
    for (std::u16string_view item : todayItems)
        kernel::regDeleteKey(kernel::RegistryRoot::localMachine,
            std::u16string(shell::todayItemsKey) + u"\\" + std::u16string(item));
}

void broadcastTodayRefresh()
{
    ui::sendMessage(ipc::broadcastWindow, ui::message::settingChange, shell::todayRefresh, 0);
}

void refreshDesktop()
{
    // Addresses the desktop window alone, unlike the broadcast above, and is skipped when there is
    // none.
    if (const ui::WindowId desktop = ui::findWindow(std::u16string(shell::desktopClass), std::nullopt))
        ui::sendMessage(desktop, ui::message::settingChange, shell::todayRefresh, 0);
}

void reapplyWorkArea()
{
    // Writes back the same rectangle it has just read: the point is the store and the change
    // notice, not a new size.
    kernel::WorkArea area;
    if (kernel::getWorkArea(area))
        kernel::setWorkArea(area, kernel::parameterUpdateStore | kernel::parameterSendChange);
}

void removeStartUpShortcuts()
{
    const auto startUp = shell::standardFolderPath(shell::folderStartUp, true);
    if (!startUp)
        return;
    // Names come from the folder's own listing, so every deletion stays inside it; a link or a
    // folder of a matching name is never followed or removed (the file calls refuse both).
    for (const kernel::FindEntry& entry :
        kernel::findFiles(*startUp + u"\\" + std::u16string(shortcutPattern)))
        if ((entry.attributes & kernel::attributeDirectory) == 0)
            kernel::deleteFile(*startUp + u"\\" + entry.name);
    // The watcher's shortcut begins with "KV_", so the "Korvalo*.*" listing misses it and it is
    // deleted by name.
    removeStartUpShortcut(watcherShortcut);
}

void removeStartUpShortcut(std::u16string_view name)
{
    // Looks the folder up itself because it is also called on its own, without
    // removeStartUpShortcuts().
    if (const auto startUp = shell::standardFolderPath(shell::folderStartUp, true))
        kernel::deleteFile(*startUp + u"\\" + std::u16string(name));
}

} // namespace kv::setup
