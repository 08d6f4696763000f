#pragma once

// A program's resources by number, as constant data compiled into the program: raw data, images,
// icons, tool bars and strings. Each program keeps one ResourceTable in its `res/` folder and
// registers it at start-up; lookups without a table read the registered one. Image bytes are
// image files (PNG or BMP) made by the scripts next to them and embedded at build time.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Icon.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kv::ui {

// Resource numbers are 16-bit on the handheld.
using ResourceId = std::uint16_t;

struct RawDataResource {
    ResourceId id = 0;
    std::span<const std::uint8_t> bytes;
};

struct BitmapResource {
    ResourceId id = 0;
    std::span<const std::uint8_t> bytes; // an image file
};

struct IconResource {
    ResourceId id = 0;
    std::span<const std::uint8_t> bytes; // an image file
    gfx::ColorRef keyColor = 0; // pixels of this colour are transparent
};

// A tool bar: button commands in order (0 is a separator) and the cell size of the button images.
// The images are the bitmap of the same number: a strip of cells, one per button that is not a
// separator, in button order.
struct ToolBarResource {
    ResourceId id = 0;
    std::uint16_t buttonWidth = 0;
    std::uint16_t buttonHeight = 0;
    std::span<const std::uint16_t> commands;
};

inline constexpr std::uint16_t toolBarSeparator = 0;

struct StringResource {
    ResourceId id = 0;
    std::u16string_view text;
};

// A dialog template by number, for screens laid out again from another template of theirs.
struct DialogResource {
    ResourceId id = 0;
    const DialogTemplate* layout = nullptr;
};

struct ResourceTable {
    std::span<const RawDataResource> rawData;
    std::span<const BitmapResource> bitmaps;
    std::span<const IconResource> icons;
    std::span<const ToolBarResource> toolBars;
    std::span<const StringResource> strings;
    std::span<const DialogResource> dialogs = {};
};

// The running program's resources; an empty table until a program registers its own. The table
// is kept by value: its spans point at the program's constant data.
void setProgramResources(const ResourceTable& table);
ResourceTable programResources();

std::optional<std::span<const std::uint8_t>> findRawData(
    ResourceId id, const ResourceTable& table = programResources());
std::optional<std::u16string_view> loadString(ResourceId id, const ResourceTable& table = programResources());
const ToolBarResource* findToolBar(ResourceId id, const ResourceTable& table = programResources());
const DialogTemplate* findDialogTemplate(ResourceId id, const ResourceTable& table = programResources());
// The null bitmap or icon when the number is missing or its bytes do not decode.
gfx::Bitmap loadBitmap(ResourceId id, const ResourceTable& table = programResources());
Icon loadIcon(ResourceId id, const ResourceTable& table = programResources());

} // namespace kv::ui
