/*
 * Keeps a device's list of boot programs in the registry. bootPrograms walks the values of one
 * key, keeps the names launchOrder accepts and sorts their paths by number, while addBootProgram
 * writes names of the same form.
 */
#include "emulator/device/BootPrograms.h"

#include "platform/kernel/Registry.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/RegistryValues.h"

#include <map>

namespace kv::emu {

namespace {
    constexpr std::u16string_view launchPrefix = u"Launch";

    // The number of a "LaunchNN" name; nullopt for any other name.
    std::optional<std::uint32_t> launchOrder(std::u16string_view name)
    {
        // One to four digits may follow the prefix, so the number is at most 9999 and cannot
        // overflow. "Launch" alone and "Launch12345" are both refused.
        if (name.size() <= launchPrefix.size() || name.size() > launchPrefix.size() + 4
            || name.substr(0, launchPrefix.size()) != launchPrefix)
            return std::nullopt;
        std::uint32_t order = 0;
        for (char16_t digit : name.substr(launchPrefix.size())) {
            if (digit < u'0' || digit > u'9')
                return std::nullopt;
            order = order * 10 + static_cast<std::uint32_t>(digit - u'0');
        }
        return order;
    }
} // namespace

std::vector<std::u16string> bootPrograms()
{
    // Sorted by number rather than text, so "Launch5" comes before "Launch10".
    std::map<std::uint32_t, std::u16string> ordered;
    kernel::RegistryHandle key;
    if (kernel::regOpenKey(kernel::RegistryRoot::localMachine, bootProgramsKey, key) != kernel::regSuccess)
        return {};
    std::u16string name;
    for (std::uint32_t index = 0;
         kernel::regEnumValue(key, index, name, nullptr, nullptr, nullptr) == kernel::regSuccess; ++index) {
        const auto order = launchOrder(name);
        if (!order)
            continue;
        // emplace keeps an existing entry: "Launch5" and "Launch05" are both number 5, and the one
        // enumerated first stays. Unreadable and empty paths are skipped.
        if (auto path = shell::readRegistryString(kernel::RegistryRoot::localMachine, bootProgramsKey, name);
            path && !path->empty())
            ordered.emplace(*order, std::move(*path));
    }
    std::vector<std::u16string> programs;
    for (auto& [order, path] : ordered)
        programs.push_back(std::move(path));
    return programs;
}

// The order must be at most 9999, or launchOrder will not recognise the name when the list is
// read.
bool addBootProgram(std::uint32_t order, std::u16string_view devicePath)
{
    const std::u16string name = std::u16string(launchPrefix) + kernel::toUtf16(std::to_string(order));
    return shell::writeRegistryString(kernel::RegistryRoot::localMachine, bootProgramsKey, name, devicePath)
        == kernel::regSuccess;
}

} // namespace kv::emu
