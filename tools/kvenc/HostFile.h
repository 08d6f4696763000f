#pragma once

// kvenc works on host files through the device file layer, so the handheld's cipher code is the
// only cipher code: the file's folder becomes the device root and the file is `\name`, matched
// by its exact host name (a host folder may hold names that differ only in case).

#include <filesystem>
#include <optional>
#include <string>

namespace kv::kvenc {

struct HostFile {
    std::filesystem::path folder;
    std::u16string devicePath; // `\name` of the plain file
    std::string plainName; // for messages
    std::string encryptedName;
    bool namedEncrypted = false; // the argument was the ".kvenc" name
};

// `argument` names the plain file or its ".kvenc" form. Sets the device roots to its folder.
// nullopt (after a message) for names the device cannot express.
std::optional<HostFile> enterFolderOf(const std::string& argument);

} // namespace kv::kvenc
