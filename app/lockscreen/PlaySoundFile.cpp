#include "app/lockscreen/PlaySoundFile.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/ModuleInfo.h"
#include "platform/shell/Sound.h"

namespace kv {

namespace {

    // The program file's path must fit the platform's path buffer with its terminator.
    constexpr std::size_t maxModulePath = 259;

} // namespace

bool PlaySoundFile(std::u16string& path, std::u16string_view defaultName)
{
    if (path.empty() || !kernel::fileAttributes(path)) {
        const std::u16string program = kernel::moduleFileName();
        const std::size_t lastBackslash = program.rfind(u'\\');
        if (program.empty() || program.size() > maxModulePath || lastBackslash == std::u16string::npos)
            return false;
        path = program.substr(0, lastBackslash + 1);
        path += u"Sounds\\";
        path += defaultName;
    }
    return shell::playSoundFile(path);
}

} // namespace kv
