/*
 * Stores images and strings by number in two process-wide maps, which one mutex guards for both
 * adding and looking up.
 */
#include "platform/ui/Resources.h"

#include <map>
#include <mutex>

namespace kv::ui {

namespace {
    struct Tables {
        std::mutex mutex;
        std::map<std::uint32_t, ImageResource> images;
        std::map<std::uint32_t, std::u16string> strings;
    };
    // Built on first use, so resources can be registered even from another file's static
    // initialiser.
    Tables& tables()
    {
        static Tables instance;
        return instance;
    }
} // namespace

void Resources::addImage(std::uint32_t id, ImageResource image)
{
    std::lock_guard lock(tables().mutex);
    // Adding a number that is already there replaces its entry.
    tables().images[id] = std::move(image);
}

void Resources::addString(std::uint32_t id, std::u16string text)
{
    std::lock_guard lock(tables().mutex);
    tables().strings[id] = std::move(text);
}

ImageResource Resources::image(std::uint32_t id)
{
    std::lock_guard lock(tables().mutex);
    const auto found = tables().images.find(id);
    // Copied out while the lock is still held, since a later addImage may overwrite the stored
    // entry.
    return found == tables().images.end() ? ImageResource {} : found->second;
}

std::optional<std::u16string> Resources::string(std::uint32_t id)
{
    std::lock_guard lock(tables().mutex);
    const auto found = tables().strings.find(id);
    return found == tables().strings.end() ? std::nullopt : std::optional(found->second);
}

} // namespace kv::ui
