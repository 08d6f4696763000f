/*
 * Maps each pair of modifiers and key to one claim, with the key-up bit stripped from the lookup
 * key but kept in the stored claim. A press and its release therefore match the same entry, and
 * the caller reads the bit to see which one fires.
 */
#include "emulator/devd/HotKeyTable.h"

#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv::devd {

namespace {
    std::uint32_t withoutKeyUp(std::uint32_t modifiers)
    {
        return modifiers & ~kv::ui::modifier::keyUp;
    }
} // namespace

bool HotKeyTable::add(
    std::uint32_t window, std::uint32_t id, std::uint32_t modifiers, std::uint32_t virtualKey)
{
    const Key key { withoutKeyUp(modifiers), virtualKey };
    // The conflict check comes before the removal below, so a refused claim leaves the window's
    // earlier key for this id in place. A window may claim its own key again; the new id and
    // modifiers then replace the old.
    if (auto held = keys_.find(key); held != keys_.end() && held->second.window != window)
        return false;
    remove(window, id);
    keys_[key] = HotKey { window, id, modifiers };
    return true;
}

bool HotKeyTable::remove(std::uint32_t window, std::uint32_t id)
{
    return std::erase_if(keys_, [&](const auto& entry) {
        return entry.second.window == window && entry.second.id == id;
    }) != 0;
}

bool HotKeyTable::release(std::uint32_t modifiers, std::uint32_t virtualKey)
{
    return keys_.erase({ withoutKeyUp(modifiers), virtualKey }) != 0;
}

void HotKeyTable::removeWindow(std::uint32_t window)
{
    std::erase_if(keys_, [&](const auto& entry) { return entry.second.window == window; });
}

std::optional<HotKey> HotKeyTable::match(std::uint32_t modifiers, std::uint32_t virtualKey) const
{
    auto found = keys_.find({ withoutKeyUp(modifiers), virtualKey });
    if (found == keys_.end())
        return std::nullopt;
    return found->second;
}

} // namespace kv::devd
