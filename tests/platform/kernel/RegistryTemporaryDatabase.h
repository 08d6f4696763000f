#pragma once

// A registry database of its own in a fresh temporary folder, set as the process's registry
// while the object lives. For tests.

#include "platform/kernel/Registry.h"
#include "tests/harness/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kv::kernel {

class RegistryTemporaryDatabase {
public:
    RegistryTemporaryDatabase()
        : folder_(temporary_.path())
        , database_((folder_ / "registry.db").string())
    {
        if (folder_.empty())
            throw std::runtime_error("cannot make a temporary folder");
        setRegistryPath(database_);
    }
    ~RegistryTemporaryDatabase() { setRegistryPath(""); }
    RegistryTemporaryDatabase(const RegistryTemporaryDatabase&) = delete;
    RegistryTemporaryDatabase& operator=(const RegistryTemporaryDatabase&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    const std::string& database() const { return database_; }

private:
    kv::test::TemporaryFolder temporary_ { "kv-registry" };
    std::filesystem::path folder_;
    std::string database_;
};

} // namespace kv::kernel
