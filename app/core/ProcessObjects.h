#pragma once

// The objects that live as long as the Korvalo process: made when the program loads, in the
// order below, and destroyed in the reverse order when it exits. The lock cycle, the locked
// screen and the options all reach the same instances through these accessors.

#include "app/crypto/EncryptionList.h"
#include "app/guards/BluetoothGuard.h"
#include "common/PathList.h"

namespace kv {

BluetoothGuard& bluetoothGuard();
// The background images (slideshow flag and delay with them), empty with delay 30 until loaded.
PathList& backgroundList();
EncryptionList& shortTermList();
EncryptionList& longTermList();

} // namespace kv
