#pragma once

// Wipes the device: marks the next restart as clean, so that it clears the object store and the
// registry, then restarts. No confirmation and nothing written first: whoever calls it has decided.

namespace kv::unlock {

// Does not return on a device; without one (nothing to reset) it returns.
void hardReset();

} // namespace kv::unlock
