#pragma once

// A registry database of its own in a fresh temporary folder, set as the process's registry
// while the object lives. For tests.

#include "platform/kernel/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kv::kernel {

class RegistryTemporaryDatabase {
public:
    RegistryTemporaryDatabase()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-registry-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        folder_ = pattern;
        database_ = (folder_ / "registry.db").string();
        setRegistryPath(database_);
    }
    ~RegistryTemporaryDatabase()
    {
        setRegistryPath("");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    RegistryTemporaryDatabase(const RegistryTemporaryDatabase&) = delete;
    RegistryTemporaryDatabase& operator=(const RegistryTemporaryDatabase&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    const std::string& database() const { return database_; }

private:
    std::filesystem::path folder_;
    std::string database_;
};

} // namespace kv::kernel
