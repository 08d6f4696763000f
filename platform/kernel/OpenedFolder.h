#pragma once

// A folder opened once, after its path has been resolved, so that every later call inside it
// is relative to the descriptor: a folder swapped for a symbolic link meanwhile cannot send a
// write elsewhere. While open it holds a shared lock on the folder; the process that opens a
// folder nobody else holds removes the temporary files killed runs left there.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace kv::kernel {

class OpenedFolder {
public:
    // The folder at an already-resolved host path; nullptr when it is missing, not a folder or a
    // symbolic link. Opens of one folder in a process share one object while it lives.
    static std::shared_ptr<OpenedFolder> open(const std::filesystem::path& resolvedFolder);

    ~OpenedFolder();
    OpenedFolder(const OpenedFolder&) = delete;
    OpenedFolder& operator=(const OpenedFolder&) = delete;

    int descriptor() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // The item `name` directly inside, not following a link; nullopt when missing.
    std::optional<struct stat> status(std::string_view name) const;
    dev_t fileSystem() const { return device_; }

    // Makes the folder's entries durable (new names, removed names).
    bool sync() const;
    // Makes everything written on the folder's file system durable: one flush for many files.
    bool syncFileSystem() const;
    // Bytes an unprivileged writer may still use on the folder's file system.
    std::optional<std::uint64_t> freeBytes() const;

private:
    OpenedFolder(int fd, dev_t device, std::filesystem::path path);
    void removeAbandonedTemporaries() const;

    int fd_;
    dev_t device_;
    std::filesystem::path path_;
};

} // namespace kv::kernel
