#pragma once

// A 32-bit bitmap. The handle is shared: a context that has the bitmap selected keeps its
// pixels alive, so releasing the last handle anywhere frees them and nothing dangles.
// A default-constructed handle is the null bitmap.

#include "platform/gfx/LiveObjects.h"
#include "platform/gfx/Surface.h"

#include <memory>
#include <vector>

namespace kv::gfx {

class Bitmap {
public:
    Bitmap() = default;

    // A bitmap of black pixels; null when the size is not positive or too large to allocate.
    static Bitmap create(int width, int height);
    // A copy of the pixels of a surface (clipped to it); null when the area is empty.
    static Bitmap copyOf(const Surface& source, const Rect& area);

    explicit operator bool() const { return data_ != nullptr; }
    int width() const { return data_ ? data_->width : 0; }
    int height() const { return data_ ? data_->height : 0; }
    Size size() const { return Size { width(), height() }; }
    Surface surface() const;

    friend bool operator==(const Bitmap& a, const Bitmap& b) { return a.data_ == b.data_; }

private:
    struct Data {
        LiveCount<ObjectKind::Bitmap> live;
        int width = 0;
        int height = 0;
        std::vector<Pixel> pixels;
    };

    explicit Bitmap(std::shared_ptr<Data> data)
        : data_(std::move(data))
    {
    }

    std::shared_ptr<Data> data_;
};

// Largest bitmap the library allocates, whatever asks for it.
inline constexpr long long kMaxBitmapPixels = 64LL * 1024 * 1024;

} // namespace kv::gfx
