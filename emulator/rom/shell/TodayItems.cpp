/*
 * Reads one subkey per item from the registry, skips the disabled ones and returns the rest sorted
 * by their order number.
 */
#include "emulator/rom/shell/TodayItems.h"

#include "platform/shell/RegistryValues.h"
#include "platform/shell/ShellWindows.h"

#include <algorithm>
#include <limits>

namespace kv::rom {

std::vector<TodayItem> readTodayItems()
{
    using kernel::RegistryRoot;
    std::vector<TodayItem> items;
    for (const std::u16string& name :
        shell::registrySubKeys(RegistryRoot::localMachine, shell::todayItemsKey)) {
        const std::u16string key = std::u16string(shell::todayItemsKey) + u"\\" + name;
        // An item is dropped for an explicit 0 alone; a missing "Enabled" value yields no number
        // and so counts as enabled.
        if (shell::readRegistryDword(RegistryRoot::localMachine, key, u"Enabled") == 0u)
            continue;
        // A missing text becomes empty, and a missing order becomes the largest number, so orders
        // 2, none and 1 are listed as 1, 2, none.
        items.push_back(
            { name, shell::readRegistryString(RegistryRoot::localMachine, key, u"Text").value_or(u""),
                shell::readRegistryDword(RegistryRoot::localMachine, key, u"Order")
                    .value_or(std::numeric_limits<std::uint32_t>::max()) });
    }
    // The registry lists subkeys by name, so equal orders stay in name order.
    std::stable_sort(
        items.begin(), items.end(), [](const TodayItem& a, const TodayItem& b) { return a.order < b.order; });
    return items;
}

} // namespace kv::rom
