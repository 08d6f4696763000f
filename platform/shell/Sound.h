#pragma once

// The play-sound call with the file-name option only: a wave file by device path, played
// synchronously, so the call returns when the sound has finished on the device clock.

#include <string_view>

namespace kv::shell {

// False when the file is missing or not a wave file the device plays (nothing plays then), or
// without a device.
bool playSoundFile(std::u16string_view devicePath);

} // namespace kv::shell
