#pragma once

// The list files' byte encoding: a count (16 bits, or 0xFFFF and 32 bits), strings as
// FF FE FF, a length of 1, 3 or 7 bytes and UTF-16LE code units, then 32-bit fields; all
// little-endian. The reader trusts nothing it reads: every count and length is checked
// against the bytes that are really left before anything is allocated.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class ListArchiveWriter {
public:
    void writeCount(std::uint32_t count);
    void writeString(std::u16string_view text);
    void writeUint32(std::uint32_t value);
    void writeStrings(const std::vector<std::u16string>& strings); // count, then each string

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void writeByte(std::uint8_t value) { bytes_.push_back(value); }
    void writeUint16(std::uint16_t value);

    std::vector<std::uint8_t> bytes_;
};

class ListArchiveReader {
public:
    explicit ListArchiveReader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }

    // nullopt when the bytes end early or the encoding is not one this format produces.
    std::optional<std::uint32_t> readCount();
    std::optional<std::u16string> readString();
    std::optional<std::uint32_t> readUint32();
    // A count followed by that many strings.
    std::optional<std::vector<std::u16string>> readStrings();

    std::size_t remaining() const { return bytes_.size() - position_; }

private:
    std::optional<std::uint8_t> readByte();
    std::optional<std::uint16_t> readUint16();

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// The smallest encoded string: marker and a one-byte length of zero.
inline constexpr std::size_t minimumEncodedStringBytes = 4;
// List files are small; anything larger is refused rather than read into memory.
inline constexpr std::size_t maximumListFileBytes = 16 * 1024 * 1024;

// What a list file holds: its strings, then a few 32-bit fields (flags, numbers).
struct ListFileContent {
    std::vector<std::u16string> entries;
    std::vector<std::uint32_t> fields; // empty when the layout leaves them unread
};

// Some layouts carry their fields only when there is at least one entry.
enum class TrailingFields { always, onlyAfterEntries };

// nullopt when the file cannot be read or is malformed: a caller then changes nothing.
std::optional<ListFileContent> loadListFile(
    std::u16string_view devicePath, std::size_t fieldCount, TrailingFields when);
// False with an empty path or when the file cannot be written (the old one is then intact).
bool saveListFile(std::u16string_view devicePath, const std::vector<std::u16string>& entries,
    std::initializer_list<std::uint32_t> fields);

// The whole content of a list file; nullopt when it cannot be opened or is too large.
std::optional<std::vector<std::uint8_t>> readListFile(std::u16string_view devicePath);
// Replaces the file without ever leaving it half written: the bytes go to a hidden file beside
// it, are synced, then renamed over it. On failure the old file is left as it was.
bool writeListFile(std::u16string_view devicePath, std::span<const std::uint8_t> bytes);

} // namespace kv
