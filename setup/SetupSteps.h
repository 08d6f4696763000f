#pragma once

// What the setup hooks do to the running system around an installation or a removal: the
// product's resident programs closed, its Today screen items and start-up shortcuts removed, the
// Today screen told to read its items again.

#include <cstdint>
#include <string_view>

namespace kv::setup {

// The inactivity monitor's window title and the watcher's window, as those programs create them.
inline constexpr std::u16string_view idleMonitorTitle = u"KorvaloIdleProc";
inline constexpr std::u16string_view watcherClass = u"WatcherClass";
inline constexpr std::u16string_view watcherTitle = u"WatcherDlg";

// When the inactivity monitor's window is there, sends it the close message and waits (device
// time) for it to go.
void closeIdleMonitor(std::uint32_t waitMs);
// When the watcher's window is there, sends it the destroy message and waits 1000 ms.
void closeWatcher();

// Deletes the Today item keys of the product.
void deleteTodayItems();
// Tells every top-level window that the Today items changed.
void broadcastTodayRefresh();
// Tells the desktop alone.
void refreshDesktop();
// Sets the work area again unchanged, stored and announced, so that the shell lays itself out.
void reapplyWorkArea();

// Every "Korvalo*.*" and "KV_WatcherShortcut.lnk" in the StartUp folder (made when missing).
void removeStartUpShortcuts();
// One shortcut of the StartUp folder by name.
void removeStartUpShortcut(std::u16string_view name);

} // namespace kv::setup
