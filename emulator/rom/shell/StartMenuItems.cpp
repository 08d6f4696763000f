/*
 * Turns the files of the programs folder into menu rows. Each directory entry passes through
 * itemFor(), which either completes an item or drops the entry, and the remaining items are sorted
 * for display.
 */
#include "emulator/rom/shell/StartMenuItems.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/shell/ProgramIcon.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/ShellWindows.h"
#include "platform/shell/Shortcut.h"
#include "platform/shell/SystemImageList.h"

#include <algorithm>

namespace kv::rom {

namespace {

    std::optional<StartMenuItem> itemFor(const kernel::FindEntry& entry, int iconSize)
    {
        if (entry.attributes & (kernel::attributeDirectory | kernel::attributeHidden))
            return std::nullopt;
        const std::u16string path = std::u16string(shell::startMenuProgramsFolder) + u"\\" + entry.name;
        StartMenuItem item;
        // The last dot is where the name is cut, so "a.b.lnk" is listed as "a.b".
        item.name = entry.name.substr(0, entry.name.find_last_of(u'.'));
        if (shell::hasExtension(entry.name, u".lnk")) {
            const auto target = shell::readShortcut(path);
            // A shortcut that cannot be read gets no row, as there would be nothing to start.
            if (!target)
                return std::nullopt;
            auto [program, arguments] = shell::splitShortcutTarget(*target);
            item.program = std::move(program);
            item.arguments = std::move(arguments);
        } else if (shell::hasExtension(entry.name, u".exe")) {
            item.program = path;
        } else {
            return std::nullopt;
        }
        // Both icons come from the program to be started, not from the shortcut file, so
        // item.program must be set by now.
        item.icon = shell::loadProgramIcon(item.program, {}, iconSize);
        item.genericIcon = shell::systemIconIndex(item.program, 0);
        return item;
    }

} // namespace

std::vector<StartMenuItem> readStartMenuItems(int iconSize)
{
    std::vector<StartMenuItem> items;
    for (const kernel::FindEntry& entry :
        kernel::findFiles(std::u16string(shell::startMenuProgramsFolder) + u"\\*"))
        if (auto item = itemFor(entry, iconSize))
            items.push_back(std::move(*item));
    // Names that differ in case alone compare equal here, and the stable sort keeps them in the
    // order the folder search returned them.
    std::stable_sort(items.begin(), items.end(), [](const StartMenuItem& a, const StartMenuItem& b) {
        return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
            [](char16_t x, char16_t y) { return kernel::detail::foldCase(x) < kernel::detail::foldCase(y); });
    });
    return items;
}

} // namespace kv::rom
