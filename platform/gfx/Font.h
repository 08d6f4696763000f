#pragma once

// A logical font as the suite asks for it: face, height in pixels (negative = character
// height, positive = cell height, 0 = default), weight, italic, quality, pitch and family.
// The face is matched to an installed font when text is first drawn or measured.

#include "platform/gfx/LiveObjects.h"

#include <memory>
#include <string>

namespace kv::gfx {

// Qualities with their handheld values; anything but NonAntialiased draws smoothed text.
enum class FontQuality : int {
    Default = 0,
    Draft = 1,
    Proof = 2,
    NonAntialiased = 3,
    Antialiased = 4,
    ClearType = 5
};

struct FontDescription {
    std::u16string face;
    int height = 0;
    int weight = 0;
    bool italic = false;
    FontQuality quality = FontQuality::Default;
    int pitchAndFamily = 0;

    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

class Font {
public:
    Font() = default;

    static Font create(FontDescription description);

    explicit operator bool() const { return data_ != nullptr; }
    const FontDescription& description() const;

    friend bool operator==(const Font& a, const Font& b) { return a.data_ == b.data_; }

private:
    struct Data {
        LiveCount<ObjectKind::Font> live;
        FontDescription description;
    };

    explicit Font(std::shared_ptr<const Data> data)
        : data_(std::move(data))
    {
    }

    std::shared_ptr<const Data> data_;
};

} // namespace kv::gfx
