// The suite's four setup hooks. The installer calls them around the copy and the removal of the
// package; every one answers "go on", whatever went wrong, as the installer must never stop over
// the product's own housekeeping.

#include "platform/shell/SetupHooks.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowCalls.h"
#include "setup/ProductFiles.h"
#include "setup/SetupSteps.h"

#define KV_SETUP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr std::uint32_t idleMonitorCloseMs = 2000;
constexpr std::uint32_t idleMonitorFirstCloseMs = 1000;
constexpr std::u16string_view mainShortcut = u"Korvalo.lnk";

// The window in front when the installation began, given the front back when it ends.
kv::ui::WindowId rememberedForeground = 0;

} // namespace

KV_SETUP_EXPORT std::uint32_t Install_Init(std::uint32_t, bool, bool, const char16_t*)
{
    using namespace kv::setup;
    rememberedForeground = kv::ui::foregroundWindow();
    deleteTodayItems();
    broadcastTodayRefresh();
    reapplyWorkArea();
    closeWatcher();
    closeIdleMonitor(idleMonitorCloseMs);
    removeStartUpShortcuts();
    return kv::shell::installInitContinue;
}

KV_SETUP_EXPORT std::uint32_t Install_Exit(
    std::uint32_t, const char16_t*, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t)
{
    using namespace kv::setup;
    writeDefaultSettings();
    placeInitialPasswordFile();
    startIdleMonitor();
    refreshDesktop();
    if (rememberedForeground != 0)
        kv::ui::setForegroundWindow(rememberedForeground);
    return kv::shell::installExitDone;
}

KV_SETUP_EXPORT std::uint32_t Uninstall_Init(std::uint32_t parent, const char16_t*)
{
    using namespace kv::setup;
    closeIdleMonitor(idleMonitorFirstCloseMs);
    closeWatcher();
    removeStartUpShortcut(mainShortcut);
    closeIdleMonitor(idleMonitorCloseMs);
    const int answer = kv::ui::messageBox(
        parent, u"Do you want to save settings?", u"Uninstall", kv::ui::messageBoxStyle::yesNo);
    // Only an explicit No deletes: a box that could not be shown keeps everything.
    if (answer == kv::ui::idNo)
        deleteKeptSettings();
    deleteTodayItems();
    broadcastTodayRefresh();
    return kv::shell::uninstallInitContinue;
}

KV_SETUP_EXPORT std::uint32_t Uninstall_Exit(std::uint32_t)
{
    using namespace kv::setup;
    removeStartUpShortcuts();
    removeProductFolder();
    return kv::shell::uninstallExitDone;
}

// The hooks have exactly the types the installer calls them with.
[[maybe_unused]] constexpr kv::shell::InstallInitHook* installInitType = &Install_Init;
[[maybe_unused]] constexpr kv::shell::InstallExitHook* installExitType = &Install_Exit;
[[maybe_unused]] constexpr kv::shell::UninstallInitHook* uninstallInitType = &Uninstall_Init;
[[maybe_unused]] constexpr kv::shell::UninstallExitHook* uninstallExitType = &Uninstall_Exit;
