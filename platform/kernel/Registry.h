#pragma once

// The handheld's registry as device programs see it: keys under a few roots, each holding
// typed values, with the handheld's result codes. The store is one SQLite database per
// device (`registry.db`, WAL mode) that every program opens directly; SQLite's locking
// keeps concurrent writers from different processes apart.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv::kernel {

// Result codes, numerically as the handheld returns them.
using RegResult = std::int32_t;
inline constexpr RegResult regSuccess = 0;
inline constexpr RegResult regFileNotFound = 2;
inline constexpr RegResult regInvalidHandle = 6;
inline constexpr RegResult regInvalidParameter = 87;
inline constexpr RegResult regMoreData = 234;
inline constexpr RegResult regNoMoreItems = 259;
inline constexpr RegResult regCantOpen = 1011; // no registry path set, or the database cannot be opened
inline constexpr RegResult regIoFailed = 1016; // the database failed a read or write
inline constexpr RegResult regKeyDeleted = 1018; // the handle's key was deleted meanwhile

// Value types.
inline constexpr std::uint32_t regNone = 0;
inline constexpr std::uint32_t regSz = 1;
inline constexpr std::uint32_t regExpandSz = 2;
inline constexpr std::uint32_t regBinary = 3;
inline constexpr std::uint32_t regDword = 4;
inline constexpr std::uint32_t regMultiSz = 7;

// Root keys with the handheld's predefined handle values.
enum class RegistryRoot : std::uint32_t {
    classesRoot = 0x80000000,
    currentUser = 0x80000001,
    localMachine = 0x80000002,
};

// How regCreateKey found the key.
enum class RegistryDisposition : std::uint32_t { createdNewKey = 1, openedExistingKey = 2 };

// Limits; longer names or larger data are refused with regInvalidParameter.
inline constexpr std::size_t maxKeyNameUnits = 255; // one path component
inline constexpr std::size_t maxValueNameUnits = 16383;
inline constexpr std::size_t maxValueDataBytes = 1024 * 1024;

// Where programs started by the device daemon find the database.
inline constexpr const char* registryPathVariable = "KV_REGISTRY";

// Sets the database path for this process (tests and host tools); an empty path returns to
// the environment variable. Handles opened before the change become invalid, and every thread
// reopens the database at its next call: calling it again with the same path is how a holder
// of connections follows a database file that was replaced (a hard reset).
void setRegistryPath(std::string hostPath);
// The path set by call, else from the environment; empty when neither names one.
std::string registryPath();

// An open key. Closes itself; movable, not copyable. A handle is usable on the thread
// that opened it and on others of the same process alike.
class RegistryHandle {
public:
    RegistryHandle() = default;
    ~RegistryHandle() = default;
    RegistryHandle(RegistryHandle&& other) noexcept;
    RegistryHandle& operator=(RegistryHandle&& other) noexcept;
    RegistryHandle(const RegistryHandle&) = delete;
    RegistryHandle& operator=(const RegistryHandle&) = delete;

    bool isOpen() const { return keyId_ != 0; }
    // regInvalidHandle when it was not open.
    RegResult close();

private:
    friend class RegistryAccess;
    RegistryHandle(std::int64_t keyId, std::uint64_t storeGeneration)
        : keyId_(keyId)
        , storeGeneration_(storeGeneration)
    {
    }
    std::int64_t keyId_ = 0;
    std::uint64_t storeGeneration_ = 0;
};

// What regQueryInfoKey reports. Name lengths are in UTF-16 code units without terminator.
struct RegistryKeyInfo {
    std::uint32_t subKeyCount = 0;
    std::uint32_t maxSubKeyNameLength = 0;
    std::uint32_t valueCount = 0;
    std::uint32_t maxValueNameLength = 0;
    std::uint32_t maxValueDataBytes = 0;
};

// Key paths are backslash-separated, relative to the root or handle given, without a leading
// backslash; an empty path means the key itself. Key paths and value names compare
// case-insensitively and keep the spelling they were created with.

// Opens an existing key; regFileNotFound when it does not exist. Never creates.
RegResult regOpenKey(RegistryRoot root, std::u16string_view subKey, RegistryHandle& out);
RegResult regOpenKey(const RegistryHandle& parent, std::u16string_view subKey, RegistryHandle& out);

// Opens the key, creating it and any missing parents first. `disposition` may be null.
RegResult regCreateKey(RegistryRoot root, std::u16string_view subKey, RegistryHandle& out,
    RegistryDisposition* disposition = nullptr);
RegResult regCreateKey(const RegistryHandle& parent, std::u16string_view subKey, RegistryHandle& out,
    RegistryDisposition* disposition = nullptr);

RegResult regQueryInfoKey(const RegistryHandle& key, RegistryKeyInfo& info);

// Reads a value. `type` may be null. With `data` null and `size` given, succeeds and sets
// *size to the data's byte count. When *size is smaller than the data, returns regMoreData,
// sets *size to the size needed and leaves `data` untouched. `data` without `size` is
// regInvalidParameter. A missing value is regFileNotFound.
RegResult regQueryValue(const RegistryHandle& key, std::u16string_view valueName, std::uint32_t* type,
    std::uint8_t* data, std::uint32_t* size);

// Stores the type and bytes exactly as given, replacing any value of that name.
RegResult regSetValue(const RegistryHandle& key, std::u16string_view valueName, std::uint32_t type,
    std::span<const std::uint8_t> data);

// The index-th subkey's name, subkeys in case-insensitive name order; regNoMoreItems past the end.
RegResult regEnumKey(const RegistryHandle& key, std::uint32_t index, std::u16string& name);

// The index-th value, values in the order they were first set; regNoMoreItems past the end.
// `type`, `data` and `size` behave as in regQueryValue.
RegResult regEnumValue(const RegistryHandle& key, std::uint32_t index, std::u16string& name,
    std::uint32_t* type, std::uint8_t* data, std::uint32_t* size);

// Deletes the key with its whole subtree and values, as the handheld's registry does (the
// desktop's would refuse a key that has subkeys). Handles still open on deleted keys then
// report regKeyDeleted. A root cannot be deleted: an empty path is regInvalidParameter.
RegResult regDeleteKey(RegistryRoot root, std::u16string_view subKey);
RegResult regDeleteKey(const RegistryHandle& parent, std::u16string_view subKey);

RegResult regDeleteValue(const RegistryHandle& key, std::u16string_view valueName);

inline RegResult regCloseKey(RegistryHandle& key)
{
    return key.close();
}

} // namespace kv::kernel
