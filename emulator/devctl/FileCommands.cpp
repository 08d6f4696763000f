/*
 * Copies single files between the host and a device folder, and lists what the device holds. Each
 * handler normalises the device path, sets the device roots with useDeviceRoots and then asks the
 * kernel file functions about that path; these take no device argument, so the roots have to be in
 * place first. push and pull check both ends and leave the transfer to copyFileInto, which wants a
 * resolved folder and a bare file name. ls gathers FindEntry values and renders each one twice, as
 * a JSON record and as a line of text.
 */
#include "emulator/control/DeviceControl.h"
#include "emulator/devctl/ArgumentParsing.h"
#include "emulator/devctl/CommandSupport.h"
#include "emulator/devctl/FileCopy.h"
#include "emulator/device/PrintableText.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"

#include <cstdio>

namespace kv::emu::devctl {

namespace {

    namespace fs = std::filesystem;
    using namespace kv::kernel;

    // Without a backslash rfind gives npos, and adding 1 wraps that to 0, so the whole path is
    // returned. A path that ends in a backslash would give an empty name, which is why callers
    // strip it beforehand: `\Temp\a.txt` gives `a.txt`.
    std::u16string lastComponent(std::u16string_view devicePath)
    {
        return std::u16string(devicePath.substr(devicePath.rfind(u'\\') + 1));
    }

    std::u16string withoutTrailingBackslash(std::u16string path)
    {
        // The size test keeps the root: `\Temp\\` shrinks to `\Temp`, but `\` stays as it is.
        while (path.size() > 1 && path.back() == u'\\')
            path.pop_back();
        return path;
    }

    Outcome push(const Invocation& invocation)
    {
        const fs::path source = invocation.arguments[0];
        std::u16string target = withoutTrailingBackslash(toDevicePath(invocation.arguments[1]));
        std::error_code error;
        // With an error_code the test answers false instead of throwing, so a missing or
        // unreadable path ends in the same message as a folder.
        if (!fs::is_regular_file(source, error))
            return Outcome::failure("no host file " + source.string());
        if (auto roots = useDeviceRoots(invocation); !roots)
            return failureOf(roots);
        // An existing folder as the target receives the file under its host name: a.txt pushed to
        // `\Temp` becomes `\Temp\a.txt`. The checks below then run on the extended path.
        if (isDirectory(target))
            target += u"\\" + toUtf16(source.filename().string());
        auto hostTarget = resolveDevicePath(target);
        // The path must resolve, start at the device root and end in a name, since copyFileInto is
        // given that name separately from its folder.
        if (!hostTarget || !target.starts_with(u"\\") || hostTarget->filename().empty())
            return Outcome::failure("'" + toUtf8(target) + "' is not a file path inside the device");
        // push creates no folders on the way; the parent has to exist already.
        if (!fs::is_directory(hostTarget->parent_path(), error))
            return Outcome::failure("no device folder for " + toUtf8(target));
        // The host file is the caller's to name, through links if they like.
        auto copied = copyFileInto(
            fs::canonical(source, error), hostTarget->parent_path(), hostTarget->filename().string());
        if (!copied)
            return failureOf(copied);
        JsonRecord record;
        record.add("host", source.string())
            .add("device", toUtf8(target))
            .add("bytes", static_cast<std::int64_t>(copied.value()));
        return Outcome::success(recordReply(std::move(record), toUtf8(target)));
    }

    Outcome pull(const Invocation& invocation)
    {
        std::u16string source = withoutTrailingBackslash(toDevicePath(invocation.arguments[0]));
        fs::path target = invocation.arguments[1];
        if (auto roots = useDeviceRoots(invocation); !roots)
            return failureOf(roots);
        auto hostSource = resolveDevicePath(source);
        // A missing file and a folder are told apart by two checks, so that each gets its own
        // message.
        if (!hostSource || !fileExists(source))
            return Outcome::failure("no device file " + toUtf8(source));
        if (isDirectory(source))
            return Outcome::failure(toUtf8(source) + " is a folder");
        std::error_code error;
        // A host folder as the target receives the file under the last component of the device
        // path, just as push does in the other direction.
        if (fs::is_directory(target, error))
            target /= toUtf8(lastComponent(source));
        // The host folder is the caller's to name, links and all; inside it nothing is followed.
        const fs::path folder = fs::canonical(target.has_parent_path() ? target.parent_path() : ".", error);
        // canonical fails when the folder does not exist. A bare name such as a.txt has no parent
        // path, so `.` stands in for it above.
        if (error)
            return Outcome::failure("no host folder for " + target.string() + ": " + error.message());
        // The device side is passed without canonical, so copyFileInto refuses it when its last
        // component is a link.
        auto copied = copyFileInto(*hostSource, folder, target.filename().string());
        if (!copied)
            return failureOf(copied);
        JsonRecord record;
        record.add("device", toUtf8(source))
            .add("host", target.string())
            .add("bytes", static_cast<std::int64_t>(copied.value()));
        return Outcome::success(recordReply(std::move(record), target.string()));
    }

    JsonRecord entryRecord(const FindEntry& entry)
    {
        JsonRecord record;
        // Comparing with 0 turns each masked bit into a bool, so the flags are recorded as true or
        // false and not as numbers.
        record.add("name", toUtf8(entry.name))
            .add("folder", (entry.attributes & attributeDirectory) != 0)
            .add("hidden", (entry.attributes & attributeHidden) != 0)
            .add("readOnly", (entry.attributes & attributeReadOnly) != 0)
            .add("size", static_cast<std::int64_t>(entry.size));
        return record;
    }

    std::string entryLine(const FindEntry& entry)
    {
        // The name is appended outside the buffer, so its length does not matter here. The rest
        // needs at most 27 bytes: three flags, a blank, up to 20 digits, two blanks and the
        // terminator. A hidden file of 1024 bytes starts with `-h-`, its size right-aligned in
        // twelve columns.
        char line[64];
        std::snprintf(line, sizeof line, "%c%c%c %12llu  ",
            (entry.attributes & attributeDirectory) ? 'd' : '-',
            (entry.attributes & attributeHidden) ? 'h' : '-',
            (entry.attributes & attributeReadOnly) ? 'r' : '-', static_cast<unsigned long long>(entry.size));
        return line + printableText(toUtf8(entry.name));
    }

    Outcome list(const Invocation& invocation)
    {
        std::u16string path = withoutTrailingBackslash(
            toDevicePath(invocation.arguments.empty() ? "\\" : invocation.arguments[0]));
        if (auto roots = useDeviceRoots(invocation); !roots)
            return failureOf(roots);
        if (!resolveDevicePath(path) || !path.starts_with(u"\\"))
            return Outcome::failure("'" + toUtf8(path) + "' is not a path inside the device");
        std::vector<FindEntry> entries;
        if (isDirectory(path)) {
            // The root already is a backslash and is dropped before the pattern is added: `\`
            // gives `\*` and `\Temp` gives `\Temp\*`.
            entries = findFiles((path == u"\\" ? u"" : path) + u"\\*");
        } else if (auto attributes = fileAttributes(path)) {
            // A single file gets an entry built by hand, so the loop below serves both cases. A
            // size that cannot be read is shown as 0.
            entries.push_back({ lastComponent(path), *attributes, fileSize(path).value_or(0) });
        } else {
            return Outcome::failure("no device file or folder " + toUtf8(path));
        }
        Reply reply;
        // Set for a single file and for an empty folder too, so the kind of reply does not depend
        // on the number of entries.
        reply.list = true;
        std::string text;
        for (const FindEntry& entry : entries) {
            reply.records.push_back(entryRecord(entry));
            text += (text.empty() ? "" : "\n") + entryLine(entry);
        }
        reply.text = text;
        return Outcome::success(std::move(reply));
    }

} // namespace

void addFileCommands(CommandTable& table)
{
    table.add(
        Command({ "push" }, "HOSTFILE DEVPATH", "Copy a host file into the device.", push)
            .withDetails("DEVPATH may name an existing device folder, which then receives the file under "
                         "its own name.\nThe host file's permissions come along, so pushed programs can be "
                         "run.")
            .withArgumentCount(2, 2)
            .onDevice());
    table.add(Command({ "pull" }, "DEVPATH HOSTFILE", "Copy a device file to the host.", pull)
                  .withArgumentCount(2, 2)
                  .onDevice());
    table.add(
        Command({ "ls" }, "[DEVPATH]", "List a device folder (default: the root) or show one file.", list)
            .withDetails("Device paths are resolved as the device does: case-insensitively, inside the "
                         "device root, never through\n'..' or symbolic links. Flags: d folder, h hidden, r "
                         "read-only.")
            .withArgumentCount(0, 1)
            .onDevice());
}

} // namespace kv::emu::devctl
