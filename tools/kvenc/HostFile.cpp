/*
 * Turns a host path, given in plain or encrypted form, into the names that the cipher code and the
 * messages need. It also makes the file's folder the device root, so a returned devicePath holds
 * only until the next call.
 */
#include "tools/kvenc/HostFile.h"

#include "app/crypto/FileCipher.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"

#include <cstdio>

namespace kv::kvenc {

std::optional<HostFile> enterFolderOf(const std::string& argument)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(argument, error);
    if (error || !absolute.has_filename()) {
        std::fprintf(stderr, "kvenc: %s: not a file name\n", argument.c_str());
        return std::nullopt;
    }
    std::string name = absolute.filename().string();
    const std::string extension = kernel::toUtf8(encryptedExtension);
    // The name must be longer than the extension, so a file called just ".kvenc" counts as plain
    // and is not cut down to nothing; "a.txt.kvenc" becomes "a.txt".
    const bool namedEncrypted = name.size() > extension.size() && name.ends_with(extension);
    if (namedEncrypted)
        name.resize(name.size() - extension.size());
    const std::u16string deviceName = kernel::toUtf16(name);
    // Names that are not UTF-8 would reach the device as other names.
    if (kernel::toUtf8(deviceName) != name || deviceName.find(u'\\') != std::u16string::npos) {
        std::fprintf(stderr, "kvenc: %s: the file name cannot be used on the handheld\n", argument.c_str());
        return std::nullopt;
    }
    HostFile file;
    file.folder = absolute.parent_path();
    file.devicePath = u"\\" + deviceName;
    file.plainName = (absolute.parent_path() / name).string();
    file.encryptedName = file.plainName + extension;
    file.namedEncrypted = namedEncrypted;
    kernel::setDeviceRoots({ file.folder, {}, true });
    return file;
}

} // namespace kv::kvenc
