/*
 * Looks a folder number up in a fixed table and returns its path only once the folder is known to
 * exist on the device, creating it level by level when asked.
 */
#include "platform/shell/StandardFolders.h"

#include "platform/kernel/DeviceFiles.h"

namespace kv::shell {

namespace {

    struct StandardFolder {
        int number;
        std::u16string_view path;
    };
    constexpr StandardFolder standardFolders[] = {
        { folderPersonal, u"\\My Documents" },
        { folderStartUp, u"\\Windows\\StartUp" },
        { folderWindows, u"\\Windows" },
        { folderProgramFiles, u"\\Program Files" },
    };

    // Takes a path that starts with a backslash, so the search starts at 1. For \Windows\StartUp
    // the steps are \Windows, then the whole path, where slash is npos; a failure leaves the
    // parents already made.
    bool makeWithParents(const std::u16string& path)
    {
        for (std::size_t slash = path.find(u'\\', 1);; slash = path.find(u'\\', slash + 1)) {
            const std::u16string step = path.substr(0, slash);
            if (!kernel::isDirectory(step) && !kernel::createDirectory(step))
                return false;
            if (slash == std::u16string::npos)
                return true;
        }
    }

} // namespace

std::optional<std::u16string> standardFolderPath(int folder, bool create)
{
    for (const StandardFolder& standard : standardFolders) {
        if (standard.number != folder)
            continue;
        std::u16string path(standard.path);
        if (kernel::isDirectory(path) || (create && makeWithParents(path)))
            return path;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace kv::shell
