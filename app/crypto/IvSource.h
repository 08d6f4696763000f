#pragma once

// Initial values for encrypted files come from the operating system's random source: a
// predictable IV would let equal file starts show through. Tests may pin the value.

#include <array>
#include <cstdint>

namespace kv {

using InitialValue = std::array<std::uint8_t, 16>;

// False when the system cannot supply random bytes; nothing may be encrypted then.
bool drawInitialValue(InitialValue& iv);

// While alive, every IV drawn on this thread is `fixed` (reproducible test vectors).
class ScopedFixedInitialValue {
public:
    explicit ScopedFixedInitialValue(const InitialValue& fixed);
    ~ScopedFixedInitialValue();
    ScopedFixedInitialValue(const ScopedFixedInitialValue&) = delete;
    ScopedFixedInitialValue& operator=(const ScopedFixedInitialValue&) = delete;

private:
    const InitialValue* previous_;
    InitialValue fixed_;
};

} // namespace kv
