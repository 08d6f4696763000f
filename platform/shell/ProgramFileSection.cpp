/*
 * Finds a named section in a 64-bit little-endian ELF file and returns its bytes without loading
 * the rest. Reading goes in steps, each relying on the one before: the file header gives the place
 * of the section headers, those give the name table, and the names pick the section. Offsets and
 * sizes taken from the file are checked against its length before anything is read. The reading
 * goes through a callback, and the second overload supplies one for an open stream.
 */
#include "platform/shell/ProgramFileSection.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/shell/ByteFields.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kv::shell {

namespace {

    constexpr std::size_t fileHeaderSize = 64;
    constexpr std::size_t sectionHeaderSize = 64;
    constexpr std::uint8_t classSixtyFourBit = 2;
    constexpr std::uint8_t dataLittleEndian = 1;
    constexpr std::uint32_t sectionWithoutContents = 8; // SHT_NOBITS
    // Real programs have a few dozen sections and a name table of a few hundred bytes.
    constexpr std::uint64_t maxSections = 4096;
    // Bounds the memory a file can claim for its name table, however large the file is.
    constexpr std::uint64_t maxNameTableBytes = 64 * 1024;

    struct Section {
        std::uint32_t nameOffset = 0;
        std::uint32_t type = 0;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    // The caller keeps `index` below the section count, so that the whole 64-byte header lies
    // inside `headers`. In an ELF64 section header the file offset is at 0x18 and the size at
    // 0x20.
    Section sectionAt(std::span<const std::uint8_t> headers, std::size_t index)
    {
        const std::size_t base = index * sectionHeaderSize;
        return { static_cast<std::uint32_t>(littleEndianAt(headers, base, 4)),
            static_cast<std::uint32_t>(littleEndianAt(headers, base + 4, 4)),
            littleEndianAt(headers, base + 0x18, 8), littleEndianAt(headers, base + 0x20, 8) };
    }

    bool insideFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
    {
        // Subtracting avoids the wrap that offset + size could have: offset 100 with size 2^64 - 1
        // would add up to 99 and seem to fit. The first test keeps the subtraction from going
        // below zero.
        return offset <= fileSize && size <= fileSize - offset;
    }

    std::optional<std::vector<std::uint8_t>> readRange(
        const ReadAt& readAt, std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
    {
        // Checked before the buffer is made, so a false size cannot allocate more than the file's
        // own length.
        if (!insideFile(offset, size, fileSize))
            return std::nullopt;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        if (!readAt(offset, bytes))
            return std::nullopt;
        return bytes;
    }

    // The NUL-ended name at `offset` of the name table; nullopt when it runs past the table.
    std::optional<std::string_view> nameAt(std::span<const std::uint8_t> table, std::uint32_t offset)
    {
        // Also turns away an empty table, so `begin` below points at a real byte.
        if (offset >= table.size())
            return std::nullopt;
        const auto begin = table.begin() + offset;
        const auto end = std::find(begin, table.end(), std::uint8_t { 0 });
        if (end == table.end())
            return std::nullopt;
        // The view points into the table, which must outlive it.
        return std::string_view(
            reinterpret_cast<const char*>(&*begin), static_cast<std::size_t>(end - begin));
    }

} // namespace

std::optional<std::vector<std::uint8_t>> readProgramSection(
    const ReadAt& readAt, std::uint64_t fileSize, std::string_view name, std::size_t maxBytes)
{
    const auto header = readRange(readAt, 0, fileHeaderSize, fileSize);
    if (!header)
        return std::nullopt;
    const std::span<const std::uint8_t> fields(*header);
    constexpr std::array<std::uint8_t, 4> elfMagic { 0x7F, 'E', 'L', 'F' };
    // After the magic, byte 4 tells the class and byte 5 the byte order; the fields below are read
    // at 64-bit offsets, so another class would give wrong values.
    if (!std::equal(elfMagic.begin(), elfMagic.end(), fields.begin()) || fields[4] != classSixtyFourBit
        || fields[5] != dataLittleEndian)
        return std::nullopt;
    // The ELF64 header's fields for the section headers' offset, the size of one, their count, and
    // the index of the section holding the names.
    const std::uint64_t headersOffset = littleEndianAt(fields, 0x28, 8);
    const std::uint64_t headerSize = littleEndianAt(fields, 0x3A, 2);
    const std::uint64_t sectionCount = littleEndianAt(fields, 0x3C, 2);
    const std::uint64_t nameTableIndex = littleEndianAt(fields, 0x3E, 2);
    // Counts too large for the header's fields live elsewhere; no program of ours needs them.
    if (headerSize != sectionHeaderSize || sectionCount == 0 || sectionCount > maxSections
        || nameTableIndex >= sectionCount)
        return std::nullopt;
    // With the count capped at 4096 this reads at most 4096 * 64 = 262144 bytes, and the product
    // cannot overflow.
    const auto headers = readRange(readAt, headersOffset, sectionCount * sectionHeaderSize, fileSize);
    if (!headers)
        return std::nullopt;

    const Section nameSection = sectionAt(*headers, static_cast<std::size_t>(nameTableIndex));
    // A section without contents has a size but no bytes in the file, so its offset must not be
    // read.
    if (nameSection.type == sectionWithoutContents || nameSection.size > maxNameTableBytes)
        return std::nullopt;
    const auto names = readRange(readAt, nameSection.offset, nameSection.size, fileSize);
    if (!names)
        return std::nullopt;
    for (std::size_t index = 0; index < sectionCount; ++index) {
        const Section section = sectionAt(*headers, index);
        // A name outside the table gives nullopt, which differs from any name, so that section is
        // passed over and the search goes on.
        if (nameAt(*names, section.nameOffset) != name)
            continue;
        // The first section with the name decides: if it is too large or has no contents, later
        // ones of the same name are not tried.
        if (section.type == sectionWithoutContents || section.size > maxBytes)
            return std::nullopt;
        return readRange(readAt, section.offset, section.size, fileSize);
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> readProgramSection(
    kernel::Stream& file, std::string_view name, std::size_t maxBytes)
{
    const auto size = file.size();
    if (!size)
        return std::nullopt;
    const ReadAt readAt = [&file](std::uint64_t offset, std::span<std::uint8_t> into) {
        // The offset must fit the signed seek argument, and a short read counts as failure. The
        // calls move the stream's position, which is not put back.
        return offset <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            && file.seek(static_cast<std::int64_t>(offset), kernel::Stream::Origin::begin)
            && file.read(into.data(), into.size()) == into.size();
    };
    return readProgramSection(readAt, *size, name, maxBytes);
}

} // namespace kv::shell
