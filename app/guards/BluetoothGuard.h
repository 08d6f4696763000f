#pragma once

// Keeps the Bluetooth radio off while the device is locked. One global guard lives for the whole
// program (app/core/ProcessObjects.h): the start-up thread calls switchOff, the main thread calls
// switchOn after the lock, and only a radio this guard switched off is switched back on.
//
// The radio is not driven yet: both calls leave it alone and answer 0, as with OffBluetooth off.

namespace kv {

class BluetoothGuard {
public:
    // 1 when this call switched the radio off, else 0.
    int switchOff() { return 0; }
    // 1 when this call switched the radio back on, else 0.
    int switchOn() { return 0; }
};

} // namespace kv
