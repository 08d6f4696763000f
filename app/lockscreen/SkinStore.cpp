/*
 * Fills a table with image numbers and decodes a bitmap only when its number is first asked for. A
 * load replaces the table, the file paths, the text colour and the built-in or external flag
 * together, and image() reads that shared state to pick its source. Loading must therefore come
 * first: with an empty table every lookup gives a null bitmap. A failed external load leaves the
 * table empty until load() falls back to the built-in skin.
 */
#include "app/lockscreen/SkinStore.h"

#include "app/lockscreen/SkinFile.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/WaitCursor.h"

#include <cstdint>
#include <vector>

namespace kv {

SkinStore& SkinStore::global()
{
    static SkinStore store;
    return store;
}

void SkinStore::load(const std::optional<std::u16string>& skinFile)
{
    const ui::WaitCursor waiting;
    if (skinFile && !loadExternal(*skinFile)) {
        ui::messageBox(
            0, skinLoadFailedText, u"Korvalo", ui::messageBoxStyle::ok | ui::messageBoxStyle::topMost);
        loadBuiltin();
    } else if (!skinFile) {
        loadBuiltin();
    }
    for (int number : skin::preloaded)
        image(number);
}

void SkinStore::resetEntries()
{
    entries_.clear();
    for (int number : skin::tableOrder)
        entries_.push_back({ {}, number });
}

void SkinStore::loadBuiltin()
{
    resetEntries();
    files_.clear();
    textColor_ = skin::builtinTextColor;
    external_ = false;
}

bool SkinStore::loadExternal(std::u16string_view skinFile)
{
    auto skin = readSkinFile(skinFile);
    if (!skin) {
        unload();
        return false;
    }
    resetEntries();
    textColor_ = skin->textColor;
    files_ = std::move(skin->files);
    external_ = true;
    return true;
}

void SkinStore::unload()
{
    entries_.clear();
    files_.clear();
    textColor_ = skin::builtinTextColor;
    external_ = false;
}

gfx::Bitmap SkinStore::image(int number)
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.number != number)
            continue;
        // The index serves both lists: the path at i belongs to the entry at i, so the skin file's
        // paths must come in the order of skin::tableOrder.
        if (!entry.bitmap)
            entry.bitmap = external_ ? loadImageFile(files_[i]) : loadBuiltinImage(number);
        return entry.bitmap;
    }
    return {};
}

gfx::Bitmap SkinStore::loadBuiltinImage(int number)
{
    // Decoded straight from the program's data: no shared temporary file to race on or leave behind.
    if (number < 0 || number > 0xFFFF)
        return {};
    const auto bytes = ui::findRawData(static_cast<ui::ResourceId>(number));
    return bytes ? gfx::decodeImage(*bytes) : gfx::Bitmap {};
}

gfx::Bitmap SkinStore::loadImageFile(std::u16string_view devicePath)
{
    auto stream = kernel::Stream::open(devicePath, "rb");
    if (!stream)
        return {};
    const gfx::ImageLimits limits;
    const auto size = stream->size();
    // Checked before the buffer is allocated, so an oversized file costs no memory. A short read
    // below counts as failure too, so a partly filled buffer never reaches the decoder.
    if (!size || *size > limits.maxFileBytes)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    if (stream->read(bytes.data(), bytes.size()) != bytes.size())
        return {};
    return gfx::decodeImage(bytes, limits);
}

} // namespace kv
