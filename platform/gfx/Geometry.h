/*
 * Plain integer points, sizes and half-open rectangles for clipping and damage tracking. The
 * operations return new values and leave their operands unchanged, and they do not check for
 * integer overflow.
 */
#pragma once

#include <algorithm>

namespace kv::gfx {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Right and bottom are exclusive, as on the handheld.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static constexpr Rect fromSize(int x, int y, int width, int height)
    {
        return Rect { x, y, x + width, y + height };
    }

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    // Inverted rectangles count as empty too, although their width or height is then negative.
    constexpr bool empty() const { return right <= left || bottom <= top; }
    constexpr bool contains(Point p) const
    {
        // With left 0 and right 10, x = 9 is inside and x = 10 is not.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    constexpr Rect offset(int dx, int dy) const
    {
        return Rect { left + dx, top + dy, right + dx, bottom + dy };
    }

    constexpr Rect intersect(const Rect& other) const
    {
        Rect r { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom) };
        // Rectangles that miss each other or only touch give the all-zero rectangle, so empty
        // results compare equal.
        return r.empty() ? Rect {} : r;
    }

    constexpr Rect unite(const Rect& other) const
    {
        // An empty operand is ignored; otherwise its coordinates would stretch the union.
        if (empty())
            return other;
        if (other.empty())
            return *this;
        return Rect { std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom) };
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace kv::gfx
