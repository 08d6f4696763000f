/*
 * Fills an initial value from getrandom, unless this thread's pointer names a pinned one to copy
 * instead; pins nest because each restores the pointer it found.
 */
#include "app/crypto/IvSource.h"

#include <cerrno>
#include <sys/random.h>

namespace kv {

namespace {

    thread_local const InitialValue* fixedValue = nullptr;

} // namespace

bool drawInitialValue(InitialValue& iv)
{
    if (fixedValue != nullptr) {
        iv = *fixedValue;
        return true;
    }
    std::size_t filled = 0;
    // A call may return fewer bytes than asked: after 10 of 16, the next one asks for 6 at offset
    // 10.
    while (filled < iv.size()) {
        const ssize_t got = ::getrandom(iv.data() + filled, iv.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

ScopedFixedInitialValue::ScopedFixedInitialValue(const InitialValue& fixed)
    : previous_(fixedValue)
    , fixed_(fixed)
{
    fixedValue = &fixed_;
}

ScopedFixedInitialValue::~ScopedFixedInitialValue()
{
    fixedValue = previous_;
}

} // namespace kv
