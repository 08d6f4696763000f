#pragma once

// The list files' byte encoding: a count (16 bits, or 0xFFFF and 32 bits), strings as
// FF FE FF, a length of 1, 3 or 7 bytes and UTF-16LE code units, then 32-bit fields; all
// little-endian. The reader trusts nothing it reads: every count and length is checked
// against the bytes that are really left before anything is allocated.

#include <cstdint>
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

// The whole content of a list file; nullopt when it cannot be opened or is too large.
std::optional<std::vector<std::uint8_t>> readListFile(std::u16string_view devicePath);
// Replaces the file without ever leaving it half written: the bytes go to a hidden file beside
// it, are synced, then renamed over it. On failure the old file is left as it was.
bool writeListFile(std::u16string_view devicePath, std::span<const std::uint8_t> bytes);

} // namespace kv
