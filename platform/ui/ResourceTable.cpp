/*
 * Holds one registered table for the process behind a mutex and finds entries in it, or in a table
 * the caller passes, by number. The mutex covers only copying the table in or out; each search
 * then runs on its own copy without a lock. Results point at the data behind the spans, not into
 * the copied table, so they stay valid after a default argument's temporary copy is gone.
 */
#include "platform/ui/ResourceTable.h"

#include "platform/gfx/ImageDecoder.h"

#include <mutex>

namespace kv::ui {

namespace {

    std::mutex registeredMutex;
    ResourceTable registered;

    // A linear scan in table order, so the first of several entries with the same number wins.
    template<typename Resource> const Resource* findById(std::span<const Resource> resources, ResourceId id)
    {
        for (const Resource& resource : resources)
            if (resource.id == id)
                return &resource;
        return nullptr;
    }

} // namespace

void setProgramResources(const ResourceTable& table)
{
    std::lock_guard lock(registeredMutex);
    registered = table;
}

ResourceTable programResources()
{
    std::lock_guard lock(registeredMutex);
    return registered;
}

std::optional<std::span<const std::uint8_t>> findRawData(ResourceId id, const ResourceTable& table)
{
    const RawDataResource* found = findById(table.rawData, id);
    return found ? std::optional { found->bytes } : std::nullopt;
}

std::optional<std::u16string_view> loadString(ResourceId id, const ResourceTable& table)
{
    const StringResource* found = findById(table.strings, id);
    return found ? std::optional { found->text } : std::nullopt;
}

const ToolBarResource* findToolBar(ResourceId id, const ResourceTable& table)
{
    return findById(table.toolBars, id);
}

const DialogTemplate* findDialogTemplate(ResourceId id, const ResourceTable& table)
{
    const DialogResource* found = findById(table.dialogs, id);
    // An entry whose layout is null looks the same to the caller as a missing number.
    return found ? found->layout : nullptr;
}

gfx::Bitmap loadBitmap(ResourceId id, const ResourceTable& table)
{
    const BitmapResource* found = findById(table.bitmaps, id);
    // The image is decoded again on each call; nothing is cached here, so callers that draw often
    // should keep the result.
    return found ? gfx::decodeImage(found->bytes) : gfx::Bitmap {};
}

Icon loadIcon(ResourceId id, const ResourceTable& table)
{
    const IconResource* found = findById(table.icons, id);
    return found ? Icon { gfx::decodeImage(found->bytes), found->keyColor } : Icon {};
}

} // namespace kv::ui
