/*
 * Chooses by extension how a file is opened, once the verb and the file have been checked.
 * Programs and shortcuts both end in start(), which checks the program file again because a
 * shortcut's target is a different path from the one first tested. A shortcut is followed one
 * step, since its target goes straight to start().
 */
#include "platform/shell/ShellExecute.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/Process.h"
#include "platform/shell/Shortcut.h"

namespace kv::shell {

namespace {

    ShellExecuteResult start(const std::u16string& program, const std::u16string& commandLine)
    {
        if (!kernel::fileExists(program) || kernel::isDirectory(program))
            return { kernel::errorFileNotFound, 0 };
        const kernel::ProcessStart started = kernel::createProcess(program, commandLine);
        return { started.error, started.processId };
    }

    // Adds the blank only between two non-empty parts: "-a" and "b" give "-a b", while an empty
    // first part leaves "b".
    std::u16string joined(const std::u16string& first, const std::u16string& second)
    {
        if (first.empty() || second.empty())
            return first + second;
        return first + u" " + second;
    }

} // namespace

bool hasExtension(std::u16string_view name, std::u16string_view extension)
{
    // The size test also keeps the subtraction from wrapping for a name shorter than the
    // extension.
    return name.size() > extension.size()
        && kernel::detail::equalsIgnoringCase(name.substr(name.size() - extension.size()), extension);
}

ShellExecuteResult shellExecute(const ShellExecuteInfo& info)
{
    if (!info.verb.empty() && !kernel::detail::equalsIgnoringCase(info.verb, u"open"))
        return { errorNoAssociation, 0 };
    // Tested before the extension, so a missing text file reports errorFileNotFound and not
    // errorNoAssociation.
    if (!kernel::fileExists(info.file) || kernel::isDirectory(info.file))
        return { kernel::errorFileNotFound, 0 };
    if (hasExtension(info.file, u".exe"))
        return start(info.file, info.parameters);
    if (hasExtension(info.file, u".lnk")) {
        const auto target = readShortcut(info.file);
        if (!target)
            return { kernel::errorFileNotFound, 0 };
        const ShortcutTarget split = splitShortcutTarget(*target);
        return start(split.program, joined(split.arguments, info.parameters));
    }
    return { errorNoAssociation, 0 };
}

} // namespace kv::shell
