/*
 * Ties the process-wide device root to the lifetime of one object: the constructor sets it, the
 * destructor clears it. The helpers turn a device path into a host path and use standard streams,
 * so a test can prepare and check files independently of the kernel file calls. Only one object
 * may live at a time, because the first to be destroyed takes the root away from the other.
 */
#pragma once

// A throw-away device root for list tests: a fresh temporary folder set as the device's `\`,
// with small helpers to lay out host files and compare bytes.

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"
#include "tests/harness/TemporaryFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kv::test {

using Bytes = std::vector<std::uint8_t>;

class ListTestDevice {
public:
    ListTestDevice()
        : root_(folder_.path())
    {
        // With an empty root, host() would return paths relative to the working directory, so the
        // run stops before anything is written there.
        if (root_.empty())
            std::abort();
        kernel::setDeviceRoots({ root_, {} });
    }

    ~ListTestDevice()
    {
        // Members are destroyed after this body, so streams are closed and the root is unset while
        // the folder member is still alive.
        kernel::closeAllStreams();
        kernel::setDeviceRoots({});
    }

    ListTestDevice(const ListTestDevice&) = delete;
    ListTestDevice& operator=(const ListTestDevice&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // The path must begin with a backslash, which is cut off: \Korvalo\List.dat becomes
    // Korvalo/List.dat under the root. If it stayed, it would turn into a leading slash, and
    // operator/ would drop the root for an absolute path. An empty path makes substr throw.
    std::filesystem::path host(std::u16string_view devicePath) const
    {
        std::string relative = kernel::toUtf8(devicePath.substr(1));
        for (auto& c : relative) {
            if (c == '\\')
                c = '/';
        }
        return root_ / relative;
    }

    void write(std::u16string_view devicePath, const Bytes& bytes) const
    {
        const auto path = host(devicePath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    void write(std::u16string_view devicePath, std::string_view text) const
    {
        write(devicePath, Bytes(text.begin(), text.end()));
    }

    void makeFolder(std::u16string_view devicePath) const
    {
        std::filesystem::create_directories(host(devicePath));
    }

    // Opening at the end lets tellg() give the size. A missing file returns no bytes, like an
    // empty one; exists() tells them apart.
    Bytes read(std::u16string_view devicePath) const
    {
        std::ifstream in(host(devicePath), std::ios::binary | std::ios::ate);
        if (!in)
            return {};
        Bytes bytes(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }

    bool exists(std::u16string_view devicePath) const { return std::filesystem::exists(host(devicePath)); }

private:
    // Must stay declared before root_, which is initialised from it.
    TemporaryFolder folder_ { "kv-lists" };
    std::filesystem::path root_;
};

} // namespace kv::test
