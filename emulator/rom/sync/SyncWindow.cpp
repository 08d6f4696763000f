/*
 * Ends the program's message loop with exit code 0 once the window is destroyed.
 */
#include "emulator/rom/sync/SyncWindow.h"

namespace kv::rom {

void SyncWindow::onDestroy()
{
    ui::postQuitMessage(0);
}

} // namespace kv::rom
