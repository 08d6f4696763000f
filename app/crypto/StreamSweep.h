#pragma once

#include "platform/kernel/DeviceFiles.h"

namespace kv {

// Every cipher operation ends by closing all streams the process holds, including the digest
// file hold, which its callers re-establish.
class ScopedStreamSweep {
public:
    ScopedStreamSweep() = default;
    ~ScopedStreamSweep() { kernel::closeAllStreams(); }
    ScopedStreamSweep(const ScopedStreamSweep&) = delete;
    ScopedStreamSweep& operator=(const ScopedStreamSweep&) = delete;
};

} // namespace kv
