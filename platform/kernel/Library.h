#pragma once

// Device libraries: our own shared objects that live inside the device under their handheld
// names (`\Program Files\Korvalo\CardMatch.dll`), loaded by device path, asked for an export by
// name and unloaded when the last owner lets go. A program's libraries are listed among its
// modules in the tool-help snapshots.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv::kernel {

class Library {
public:
    // Loads a library by absolute device path, or by bare file name from the program's own folder,
    // then `\Windows`. nullptr with the handheld's error: errorFileNotFound when no such file,
    // errorBadExeFormat when it is not a library this device can load.
    static std::unique_ptr<Library> load(std::u16string_view devicePath, std::uint32_t& error);

    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The export's address; nullptr when the library has no such export.
    void* symbol(const std::string& exportName) const;
    template<typename Function> Function* function(const std::string& exportName) const
    {
        return reinterpret_cast<Function*>(symbol(exportName));
    }

    // The library's device path as the file system spells it.
    const std::u16string& path() const { return path_; }

private:
    Library(void* handle, std::u16string path)
        : handle_(handle)
        , path_(std::move(path))
    {
    }

    void* handle_;
    std::u16string path_;
};

} // namespace kv::kernel
