#pragma once

// The Today screen's items as the registry lists them (shell::todayItemsKey): enabled items
// in their "Order", then by name.

#include <cstdint>
#include <string>
#include <vector>

namespace kv::rom {

struct TodayItem {
    std::u16string name;
    std::u16string text;
    std::uint32_t order = 0;
};

std::vector<TodayItem> readTodayItems();

} // namespace kv::rom
