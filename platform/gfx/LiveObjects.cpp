/*
 * Keeps one process-wide atomic counter per ObjectKind, which LiveCount members raise and lower,
 * and copies them into a snapshot by separate relaxed loads, so counts read while other threads
 * draw may belong to slightly different moments.
 */
#include "platform/gfx/LiveObjects.h"

#include <array>

namespace kv::gfx {

namespace detail {

    std::atomic<std::int64_t>& liveCounter(ObjectKind kind)
    {
        // Indexed by the enumerator's value, so the size must grow with ObjectKind.
        static std::array<std::atomic<std::int64_t>, 5> counters {};
        return counters[static_cast<std::size_t>(kind)];
    }

} // namespace detail

LiveObjectCounts liveObjectCounts()
{
    auto read = [](ObjectKind kind) { return detail::liveCounter(kind).load(std::memory_order_relaxed); };
    return LiveObjectCounts { read(ObjectKind::Bitmap), read(ObjectKind::Context), read(ObjectKind::Font),
        read(ObjectKind::Brush), read(ObjectKind::Pen) };
}

} // namespace kv::gfx
