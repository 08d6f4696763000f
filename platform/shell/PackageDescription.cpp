/*
 * Turns a package description's text into a structure and back. The parser reads line by line,
 * sending each entry by its keyword to a method that checks it and adds it to the package being
 * built. The first error is recorded with its line number and stops the reading, so the caller
 * gets either a complete package or one message. Device paths of folders, files and shortcuts go
 * through one shared check that refuses duplicates.
 */
#include "platform/shell/PackageDescription.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>
#include <utility>

namespace kv::shell {

namespace {

    // The blanks belong to the arrow: "a->b" is not split. Parser and writer share this constant,
    // so what one writes the other can split.
    constexpr std::string_view fileArrow = " -> ";
    constexpr std::size_t maxNameLength = 64;

    // Dropping '\r' as well lets descriptions with CRLF line ends parse like those with plain
    // '\n'.
    std::string_view trimmed(std::string_view text)
    {
        const std::size_t first = text.find_first_not_of(" \t\r");
        if (first == std::string_view::npos)
            return {};
        const std::size_t last = text.find_last_not_of(" \t\r");
        return text.substr(first, last - first + 1);
    }

    bool isPackageName(std::string_view name)
    {
        return !name.empty() && name.size() <= maxNameLength && name.front() != ' ' && name.back() != ' '
            && std::all_of(name.begin(), name.end(), [](char c) {
                   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                       || c == ' ' || c == '-' || c == '_';
               });
    }

    // Good for one run: the package is moved out at the end, and the error, the claimed paths and
    // the line number are never reset.
    class Parser {
    public:
        PackageParse run(std::string_view text)
        {
            std::size_t start = 0;
            while (start < text.size() && error_.empty()) {
                // Without a further '\n', find gives npos and the minimum makes the line end at
                // the text's end. For "a\nb" the lines start at 0 and 2, then start becomes 4,
                // past the size of 3, and the loop stops.
                const std::size_t end = std::min(text.find('\n', start), text.size());
                // Blank and comment lines count too, so the number in an error matches the one an
                // editor shows.
                ++lineNumber_;
                parseLine(trimmed(text.substr(start, end - start)));
                start = end + 1;
            }
            // What the whole text lacks is only reported when no line failed, and without a line
            // number. An empty name can stand for "no package line" because parseName refuses
            // empty names.
            if (error_.empty() && package_.name.empty())
                error_ = "no 'package NAME' line";
            else if (error_.empty() && package_.folders.empty())
                error_ = "no 'folder PATH' line: the package needs an install folder";
            if (!error_.empty())
                return { std::nullopt, error_ };
            return { std::move(package_), {} };
        }

    private:
        // A non-empty error_ is the signal that ends the loop in run.
        void fail(const std::string& reason)
        {
            error_ = "line " + std::to_string(lineNumber_) + ": " + reason;
        }

        void parseLine(std::string_view line)
        {
            if (line.empty() || line.front() == '#')
                return;
            // A line without a blank is all keyword: substr then takes the whole line, and the
            // empty rest is reported as a missing value, even for an unknown keyword.
            const std::size_t blank = line.find_first_of(" \t");
            const std::string_view keyword = line.substr(0, blank);
            const std::string_view rest
                = blank == std::string_view::npos ? std::string_view {} : trimmed(line.substr(blank));
            if (rest.empty())
                return fail("'" + std::string(keyword) + "' needs a value");
            if (keyword == "package")
                return parseName(rest);
            if (keyword == "folder")
                return addFolder(rest);
            if (keyword == "file")
                return addFile(rest);
            if (keyword == "shortcut")
                return addShortcut(rest);
            if (keyword == "setup")
                return setSetup(rest);
            fail("unknown entry '" + std::string(keyword) + "' (package, folder, file, shortcut or setup)");
        }

        void parseName(std::string_view name)
        {
            if (!package_.name.empty())
                return fail("a second 'package' line");
            if (!isPackageName(name))
                return fail("package name '" + std::string(name)
                    + "' must be 1 to 64 letters, digits, blanks, '-' or '_'");
            package_.name = kernel::toUtf16(name);
        }

        // Two entries for one place would leave it to their order which one the device keeps.
        bool claimDevicePath(std::string_view text, std::u16string& path)
        {
            path = kernel::toUtf16(text);
            // Trailing backslashes go first, so "\Windows\" and "\Windows" claim the same place.
            // The size check keeps a lone "\" whole, which the next test then refuses as the root.
            while (path.size() > 1 && path.back() == u'\\')
                path.pop_back();
            if (!path.starts_with(u'\\') || path == u"\\") {
                fail("'" + std::string(text) + "' is not a device path below \\");
                return false;
            }
            // One list serves folders, files and shortcuts, so a file cannot take a folder's path
            // either. Case is ignored: "\Temp\A" and "\temp\a" clash.
            for (const std::u16string& claimed : claimed_) {
                if (kernel::detail::equalsIgnoringCase(claimed, path)) {
                    fail("'" + std::string(text) + "' is named twice");
                    return false;
                }
            }
            claimed_.push_back(path);
            return true;
        }

        void addFolder(std::string_view text)
        {
            std::u16string path;
            if (claimDevicePath(text, path))
                package_.folders.push_back(std::move(path));
        }

        // The two sides of `FROM -> TO`; nullopt when there is no arrow or nothing before it.
        static std::optional<std::pair<std::string_view, std::string_view>> arrowSides(std::string_view text)
        {
            // Splits at the first arrow; a later one stays part of the right side.
            const std::size_t arrow = text.find(fileArrow);
            if (arrow == std::string_view::npos || trimmed(text.substr(0, arrow)).empty())
                return std::nullopt;
            return std::pair { trimmed(text.substr(0, arrow)),
                trimmed(text.substr(arrow + fileArrow.size())) };
        }

        void addFile(std::string_view text)
        {
            const auto sides = arrowSides(text);
            if (!sides)
                return fail("a file entry is 'file SOURCE -> DEVICE-PATH'");
            PackageFile file { std::string(sides->first), {} };
            // On failure the error is already set, so the entry is just dropped.
            if (claimDevicePath(sides->second, file.devicePath))
                package_.files.push_back(std::move(file));
        }

        // The shell lists and starts only .lnk files as shortcuts.
        void addShortcut(std::string_view text)
        {
            const auto sides = arrowSides(text);
            if (!sides)
                return fail("a shortcut entry is 'shortcut PROGRAM -> DEVICE-PATH.lnk'");
            // The program's path is not claimed: it may be one of the package's own files, and
            // several shortcuts may start the same program.
            PackageShortcut shortcut { kernel::toUtf16(sides->first), {} };
            if (!shortcut.program.starts_with(u'\\') || shortcut.program.ends_with(u'\\'))
                return fail(
                    "shortcut program '" + std::string(sides->first) + "' is not a device path below \\");
            if (!claimDevicePath(sides->second, shortcut.devicePath))
                return;
            // A view into shortcut.devicePath, so it must not be used after the move below.
            const std::u16string_view path = shortcut.devicePath;
            const std::u16string_view name = path.substr(path.rfind(u'\\') + 1);
            // Needs something before the ending: "\Windows\.lnk" has a name of just 4 units and is
            // refused, while "a.LNK" passes. The path is already claimed by then, which does no
            // harm because the error ends the parse.
            if (name.size() <= 4
                || !kernel::detail::equalsIgnoringCase(name.substr(name.size() - 4), u".lnk"))
                return fail("shortcut '" + std::string(sides->second) + "' must end in .lnk");
            package_.shortcuts.push_back(std::move(shortcut));
        }

        void setSetup(std::string_view source)
        {
            // Tests the optional itself, so the first setup line is never silently replaced.
            if (package_.setupLibrary)
                return fail("a second 'setup' line");
            package_.setupLibrary = std::string(source);
        }

        PackageDescription package_;
        // Device paths taken so far, without trailing backslashes and in the letter case they were
        // written in.
        std::vector<std::u16string> claimed_;
        std::string error_;
        std::size_t lineNumber_ = 0;
    };

} // namespace

PackageParse parsePackageDescription(std::string_view text)
{
    return Parser().run(text);
}

// Writes entries grouped by kind, keeping the order within each kind, which matters for folders
// since the first is the install folder. Nothing is checked here: a name or path that breaks the
// parser's rules is written as it is.
std::string packageDescriptionText(const PackageDescription& package)
{
    std::string text = "package " + kernel::toUtf8(package.name) + "\n";
    for (const std::u16string& folder : package.folders)
        text += "folder " + kernel::toUtf8(folder) + "\n";
    for (const PackageFile& file : package.files)
        text += "file " + file.source + std::string(fileArrow) + kernel::toUtf8(file.devicePath) + "\n";
    for (const PackageShortcut& shortcut : package.shortcuts)
        text += "shortcut " + kernel::toUtf8(shortcut.program) + std::string(fileArrow)
            + kernel::toUtf8(shortcut.devicePath) + "\n";
    if (package.setupLibrary)
        text += "setup " + *package.setupLibrary + "\n";
    return text;
}

} // namespace kv::shell
