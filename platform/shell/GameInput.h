#pragma once

// The game API's input pair: while a process holds game input, the hardware buttons come to it as
// key messages instead of starting the programs the shell assigns to them.

namespace kv::shell {

// False when another process holds it, or without a device.
bool openGameInput();
bool closeGameInput();

} // namespace kv::shell
