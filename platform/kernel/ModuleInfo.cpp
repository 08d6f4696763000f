/*
 * Works out the running program's device path and builds the paths of files beside it. A non-empty
 * override wins; otherwise the environment variable is read afresh on each call. The mutex guards
 * the override alone.
 */
#include "platform/kernel/ModuleInfo.h"
#include "platform/kernel/TextConversion.h"

#include <cstdlib>
#include <mutex>

namespace kv::kernel {

namespace {

    std::mutex overrideMutex;
    std::u16string overridePath;

} // namespace

std::u16string moduleFileName()
{
    {
        std::lock_guard lock(overrideMutex);
        if (!overridePath.empty())
            return overridePath;
    }
    const char* fromEnvironment = std::getenv(modulePathVariable);
    return fromEnvironment == nullptr ? std::u16string() : toUtf16(fromEnvironment);
}

void setModuleFileName(std::u16string_view devicePath)
{
    std::lock_guard lock(overrideMutex);
    overridePath = devicePath;
}

std::u16string programFolder()
{
    std::u16string path = moduleFileName();
    const std::size_t slash = path.rfind(u'\\');
    if (slash == std::u16string::npos)
        return {};
    path.resize(slash);
    return path;
}

// With an empty folder the result is a backslash and the name, a path at the device root.
std::u16string programFilePath(std::u16string_view name)
{
    std::u16string path = programFolder();
    path += u'\\';
    path += name;
    return path;
}

} // namespace kv::kernel
