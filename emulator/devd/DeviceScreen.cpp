/*
 * Resolves an orientation request to landscape or portrait, toggle flipping the current one, and
 * reports whether the rotation changed.
 */
#include "emulator/devd/DeviceScreen.h"

namespace kv::devd {

bool DeviceScreen::rotate(kv::ipc::Orientation orientation)
{
    const bool wanted = orientation == kv::ipc::Orientation::toggle
        ? !landscape_
        : orientation == kv::ipc::Orientation::landscape;
    const bool changed = wanted != landscape_;
    landscape_ = wanted;
    return changed;
}

} // namespace kv::devd
