#pragma once

// Hot keys: a key with its modifiers, claimed by a window. A claimed key goes to its window as a
// hot-key message and nowhere else.

#include <cstdint>
#include <map>
#include <optional>

namespace kv::devd {

struct HotKey {
    std::uint32_t window = 0;
    std::uint32_t id = 0;
    std::uint32_t modifiers = 0; // with the key-up bit when it fires on release
};

class HotKeyTable {
public:
    // False when another window holds the key already.
    bool add(std::uint32_t window, std::uint32_t id, std::uint32_t modifiers, std::uint32_t virtualKey);
    bool remove(std::uint32_t window, std::uint32_t id);
    // Frees a key whoever holds it (the handheld's "unregister function key").
    bool release(std::uint32_t modifiers, std::uint32_t virtualKey);
    void removeWindow(std::uint32_t window);
    std::optional<HotKey> match(std::uint32_t modifiers, std::uint32_t virtualKey) const;

private:
    using Key = std::pair<std::uint32_t, std::uint32_t>; // modifiers without the key-up bit, key
    std::map<Key, HotKey> keys_;
};

} // namespace kv::devd
