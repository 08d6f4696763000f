#pragma once

// A small file system of its own for a test (a tmpfs with a size limit, a ramfs without user
// extended attributes), mounted in a private mount namespace of the test process so that
// nothing outside sees it and a crashed test leaves no mount behind. Needs the right to mount
// (root); isMounted() tells the test to skip with reason() otherwise.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>

namespace kv::test {

class ScratchMount {
public:
    ScratchMount(const std::filesystem::path& folder, const char* type, const std::string& options)
        : folder_(folder)
    {
        static const int privateNamespace = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return errno;
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
        }();
        if (privateNamespace != 0) {
            reason_ = std::string("no private mount namespace: ") + std::strerror(privateNamespace);
            return;
        }
        std::filesystem::create_directories(folder_);
        mounted_ = ::mount(type, folder_.c_str(), type, 0, options.c_str()) == 0;
        if (!mounted_)
            reason_ = std::string("cannot mount ") + type + ": " + std::strerror(errno);
    }
    ~ScratchMount()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool isMounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string reason_;
};

} // namespace kv::test
