#pragma once

// The process's current skin: 45 images by number and the text colour of skinned screens. It is
// loaded once before the locked screen shows (the built-in skin or an external skin file), hands
// out each image on first use, and is unloaded after the lock. Main thread only.
//
//   SkinStore::global().load(useSkin ? std::optional(skinFile) : std::nullopt);
//   gfx::Bitmap banner = SkinStore::global().image(skin::image::headerBanner);

#include "app/lockscreen/SkinImages.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr std::u16string_view skinLoadFailedText
    = u"Failed to load external skin. Built-in skin will be used.";

class SkinStore {
public:
    // The one instance of the process.
    static SkinStore& global();

    SkinStore() = default;
    SkinStore(const SkinStore&) = delete;
    SkinStore& operator=(const SkinStore&) = delete;

    // Loads the external skin file when one is named, else (or when it is unusable, after saying so)
    // the built-in skin; then fetches the images the first screens need. Shows the wait cursor.
    void load(const std::optional<std::u16string>& skinFile);
    void loadBuiltin();
    // False (and the store unloaded) when the file is no usable skin.
    bool loadExternal(std::u16string_view skinFile);
    void unload();

    // The image for a number, loaded on first use; null for a number not in the skin or an image
    // that cannot be loaded (asked again, it is tried again).
    gfx::Bitmap image(int number);
    gfx::ColorRef textColor() const { return textColor_; }
    bool external() const { return external_; }
    bool loaded() const { return !entries_.empty(); }
    const std::vector<std::u16string>& files() const { return files_; }

    // One built-in image resource, outside the table; null when the program has none of that number.
    static gfx::Bitmap loadBuiltinImage(int number);
    // An image file of the device; null when it cannot be read or decoded.
    static gfx::Bitmap loadImageFile(std::u16string_view devicePath);

private:
    struct Entry {
        gfx::Bitmap bitmap;
        int number = 0;
    };

    void resetEntries();

    gfx::ColorRef textColor_ = skin::builtinTextColor;
    std::vector<Entry> entries_;
    std::vector<std::u16string> files_;
    bool external_ = false;
};

} // namespace kv
