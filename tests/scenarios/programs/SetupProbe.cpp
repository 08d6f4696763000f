// A setup library for the installer's scenarios. Each hook appends a line to
// \My Documents\setup-journal.txt: its name, the parent window's title, its arguments and whether
// the package's marker file is on the device at that moment. Its answer comes from
// \My Documents\setup-answers.txt, lines "HOOK VALUE"; VALUE "ask" asks with a Yes/No message box
// owned by the parent window (No cancels).

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/SetupHooks.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowCalls.h"

#include <cstdint>
#include <string>

namespace {

constexpr std::u16string_view journalPath = u"\\My Documents\\setup-journal.txt";
constexpr std::u16string_view answersPath = u"\\My Documents\\setup-answers.txt";
constexpr std::u16string_view markerPath = u"\\Program Files\\Probe\\marker.txt";

std::string parentTitle(std::uint32_t parent)
{
    const auto info = kv::ui::windowInfo(parent);
    return info ? kv::kernel::toUtf8(info->title) : "none";
}

std::uint32_t answer(const std::string& hook, std::uint32_t parent)
{
    auto stream = kv::kernel::Stream::open(answersPath, "rb");
    if (!stream)
        return 0;
    std::string text(4096, '\0');
    text.resize(stream->read(text.data(), text.size()));
    const std::size_t at = text.find(hook + " ");
    if (at == std::string::npos)
        return 0;
    const std::string value = text.substr(at + hook.size() + 1, text.find('\n', at) - at - hook.size() - 1);
    if (value == "ask")
        return kv::ui::messageBox(parent, u"Go on?", u"Setup probe", kv::ui::messageBoxStyle::yesNo)
                == kv::ui::idYes
            ? 0
            : 1;
    return static_cast<std::uint32_t>(std::stoul(value));
}

std::uint32_t journal(const std::string& hook, std::uint32_t parent, const std::string& arguments)
{
    const std::string line = hook + " parent=" + parentTitle(parent) + arguments
        + " marker=" + (kv::kernel::fileExists(markerPath) ? "present" : "absent") + "\n";
    if (auto stream = kv::kernel::Stream::open(journalPath, "ab"))
        stream->write(line.data(), line.size());
    return answer(hook, parent);
}

std::string folderArgument(const char16_t* folder)
{
    return " folder=" + kv::kernel::toUtf8(folder);
}

} // namespace

extern "C" __attribute__((visibility("default"))) std::uint32_t Install_Init(
    std::uint32_t parent, bool firstCall, bool previouslyInstalled, const char16_t* folder)
{
    return journal("Install_Init", parent,
        std::string(" first=") + (firstCall ? "1" : "0") + " previous=" + (previouslyInstalled ? "1" : "0")
            + folderArgument(folder));
}

extern "C" __attribute__((visibility("default"))) std::uint32_t Install_Exit(std::uint32_t parent,
    const char16_t* folder, std::uint16_t failedFolders, std::uint16_t failedFiles, std::uint16_t,
    std::uint16_t, std::uint16_t)
{
    return journal("Install_Exit", parent,
        folderArgument(folder) + " failed=" + std::to_string(failedFolders + failedFiles));
}

extern "C" __attribute__((visibility("default"))) std::uint32_t Uninstall_Init(
    std::uint32_t parent, const char16_t* folder)
{
    return journal("Uninstall_Init", parent, folderArgument(folder));
}

extern "C" __attribute__((visibility("default"))) std::uint32_t Uninstall_Exit(std::uint32_t parent)
{
    return journal("Uninstall_Exit", parent, "");
}

// The hooks have exactly the types the installer calls them with.
[[maybe_unused]] constexpr kv::shell::InstallInitHook* installInitType = &Install_Init;
[[maybe_unused]] constexpr kv::shell::InstallExitHook* installExitType = &Install_Exit;
[[maybe_unused]] constexpr kv::shell::UninstallInitHook* uninstallInitType = &Uninstall_Init;
[[maybe_unused]] constexpr kv::shell::UninstallExitHook* uninstallExitType = &Uninstall_Exit;
