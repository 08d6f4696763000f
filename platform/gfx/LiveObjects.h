#pragma once

// Per-process counts of live drawing objects, so soak tests can show that repeated
// screens leave the counts flat.

#include <atomic>
#include <cstdint>

namespace kv::gfx {

struct LiveObjectCounts {
    std::int64_t bitmaps = 0;
    std::int64_t contexts = 0;
    std::int64_t fonts = 0;
    std::int64_t brushes = 0;
    std::int64_t pens = 0;
    friend bool operator==(const LiveObjectCounts&, const LiveObjectCounts&) = default;
};

LiveObjectCounts liveObjectCounts();

enum class ObjectKind { Bitmap, Context, Font, Brush, Pen };

namespace detail {
    std::atomic<std::int64_t>& liveCounter(ObjectKind kind);
}

// A member of every drawing object's shared state; counts while it exists.
template<ObjectKind Kind> class LiveCount {
public:
    LiveCount() { detail::liveCounter(Kind).fetch_add(1, std::memory_order_relaxed); }
    LiveCount(const LiveCount&)
        : LiveCount()
    {
    }
    LiveCount& operator=(const LiveCount&) = default;
    ~LiveCount() { detail::liveCounter(Kind).fetch_sub(1, std::memory_order_relaxed); }
};

} // namespace kv::gfx
