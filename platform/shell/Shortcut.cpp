/*
 * Moves a shortcut between its file, its text and its parts. The text is a decimal byte count, a
 * '#' and the target in the ANSI code page; writing builds it with shortcutText and replaces the
 * file, and reading hands the file's bytes to parseShortcutText. splitShortcutTarget and
 * joinShortcutTarget work on the decoded target and must agree on quoting.
 */
#include "platform/shell/Shortcut.h"

#include "platform/kernel/AnsiCodePage.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/ExclusiveTempFile.h"

#include <charconv>
#include <sys/stat.h>

namespace kv::shell {

namespace {
    // Far longer than any target the handheld writes (a path and a few arguments).
    constexpr std::size_t maxShortcutBytes = 4096;
} // namespace

std::string shortcutText(std::u16string_view target)
{
    // The count is of converted bytes, not UTF-16 units, because the parser cuts before it
    // decodes. The target \a.exe becomes 6#\a.exe.
    const std::string bytes = kernel::toAnsiCodePage(target);
    return std::to_string(bytes.size()) + "#" + bytes;
}

std::optional<std::u16string> parseShortcutText(std::string_view content)
{
    const std::size_t hash = content.find('#');
    if (hash == 0 || hash == std::string_view::npos)
        return std::nullopt;
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(content.data(), content.data() + hash, length);
    // Every character before the '#' must belong to the number: "12x#" stops early at the x, and a
    // count too large for size_t sets the error.
    if (error != std::errc {} || end != content.data() + hash)
        return std::nullopt;
    const std::string_view rest = content.substr(hash + 1);
    // A count beyond the bytes present is refused, which includes a target cut off by the read
    // limit. Bytes after the counted ones, such as a line end, are ignored.
    if (length > rest.size())
        return std::nullopt;
    return kernel::fromAnsiCodePage(rest.substr(0, length));
}

ShortcutTarget splitShortcutTarget(std::u16string_view target)
{
    const auto trimmed = [](std::u16string_view text) {
        const std::size_t first = text.find_first_not_of(u' ');
        return first == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(first));
    };
    // For an empty or all-blank target the search gives npos, which substr would throw on; the
    // minimum turns it into an empty rest.
    target = target.substr(std::min(target.find_first_not_of(u' '), target.size()));
    if (target.starts_with(u'"')) {
        const std::size_t closing = target.find(u'"', 1);
        if (closing == std::u16string_view::npos)
            return { std::u16string(target.substr(1)), {} };
        // For example, "\My Files\a.exe"  -x gives the program \My Files\a.exe without its quotes
        // and the arguments -x.
        return { std::u16string(target.substr(1, closing - 1)), trimmed(target.substr(closing + 1)) };
    }
    const std::size_t blank = target.find(u' ');
    if (blank == std::u16string_view::npos)
        return { std::u16string(target), {} };
    return { std::u16string(target.substr(0, blank)), trimmed(target.substr(blank + 1)) };
}

std::u16string joinShortcutTarget(const ShortcutTarget& target)
{
    // A program with a blank needs the quotes, or splitShortcutTarget would end it at that blank.
    std::u16string text
        = target.program.find(u' ') == std::u16string::npos ? target.program : u"\"" + target.program + u"\"";
    if (!target.arguments.empty())
        text += u" " + target.arguments;
    return text;
}

bool writeShortcut(std::u16string_view shortcutPath, std::u16string_view target)
{
    const std::string text = shortcutText(target);
    const auto host = kernel::resolveDevicePath(shortcutPath);
    if (!host || host->filename().empty())
        return false;
    return kernel::replaceFileContent(kernel::OpenedFolder::open(host->parent_path()),
        host->filename().string(), { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() },
        S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
}

std::optional<std::u16string> readShortcut(std::u16string_view shortcutPath)
{
    auto stream = kernel::Stream::open(shortcutPath, "rb");
    if (!stream)
        return std::nullopt;
    std::string content(maxShortcutBytes, '\0');
    // Drops the unread zero bytes, so the parser measures the count against what the file really
    // held.
    content.resize(stream->read(content.data(), content.size()));
    return parseShortcutText(content);
}

} // namespace kv::shell
