#pragma once

// A device root for a whole fuzzing run: a fresh temporary folder set as the device's `\`,
// removed at exit.

#include "platform/kernel/DeviceFiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kv::fuzz {

class FuzzDevice {
public:
    explicit FuzzDevice(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root_ = pattern;
        kernel::setDeviceRoots({ root_, {} });
    }
    ~FuzzDevice()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FuzzDevice(const FuzzDevice&) = delete;
    FuzzDevice& operator=(const FuzzDevice&) = delete;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

} // namespace kv::fuzz
