/*
 * Encodes and decodes lists of UTF-16 strings followed by 32-bit fields, and loads and saves them
 * as whole files. Saving builds all the bytes in memory with the writer and only then replaces the
 * file. Loading reads the whole file first, then walks it with a reader whose position only moves
 * forward, so values must be read in the order they were written. A failed read gives nullopt,
 * which is passed up, so a caller of loadListFile gets no partial content.
 */
#include "common/ListArchive.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/ExclusiveTempFile.h"

#include <sys/stat.h>

namespace kv {

namespace {

    constexpr std::uint8_t byteEscape = 0xFF;
    constexpr std::uint16_t unicodeMarker = 0xFFFE;
    constexpr std::uint16_t wordEscape = 0xFFFF;

} // namespace

void ListArchiveWriter::writeUint16(std::uint16_t value)
{
    writeByte(static_cast<std::uint8_t>(value));
    writeByte(static_cast<std::uint8_t>(value >> 8));
}

void ListArchiveWriter::writeUint32(std::uint32_t value)
{
    writeUint16(static_cast<std::uint16_t>(value));
    writeUint16(static_cast<std::uint16_t>(value >> 16));
}

// 0xFFFF cannot be a short count because it announces the long form: 65,534 is written as FE FF,
// 65,535 as FF FF FF FF 00 00.
void ListArchiveWriter::writeCount(std::uint32_t count)
{
    if (count < wordEscape) {
        writeUint16(static_cast<std::uint16_t>(count));
        return;
    }
    writeUint16(wordEscape);
    writeUint32(count);
}

void ListArchiveWriter::writeString(std::u16string_view text)
{
    writeByte(byteEscape);
    writeUint16(unicodeMarker);
    const auto length = static_cast<std::uint32_t>(text.size());
    // A length equal to a marker value moves up to the next wider form: 254 is FE, 255 is FF FF
    // 00, and 65,534 is FF FF FF FE FF 00 00, because the reader refuses FFFE as a 16-bit length.
    if (length < byteEscape) {
        writeByte(static_cast<std::uint8_t>(length));
    } else if (length < unicodeMarker) {
        writeByte(byteEscape);
        writeUint16(static_cast<std::uint16_t>(length));
    } else {
        writeByte(byteEscape);
        writeUint16(wordEscape);
        writeUint32(length);
    }
    for (const char16_t unit : text)
        writeUint16(static_cast<std::uint16_t>(unit));
}

void ListArchiveWriter::writeStrings(const std::vector<std::u16string>& strings)
{
    writeCount(static_cast<std::uint32_t>(strings.size()));
    for (const auto& text : strings)
        writeString(text);
}

std::optional<std::uint8_t> ListArchiveReader::readByte()
{
    if (remaining() < 1)
        return std::nullopt;
    return bytes_[position_++];
}

std::optional<std::uint16_t> ListArchiveReader::readUint16()
{
    // Both bytes must be there before either is taken, so a failure leaves the position unmoved.
    if (remaining() < 2)
        return std::nullopt;
    const auto value = static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return value;
}

std::optional<std::uint32_t> ListArchiveReader::readUint32()
{
    const auto low = readUint16();
    if (!low)
        return std::nullopt;
    const auto high = readUint16();
    if (!high)
        return std::nullopt;
    return static_cast<std::uint32_t>(*low) | (static_cast<std::uint32_t>(*high) << 16);
}

std::optional<std::uint32_t> ListArchiveReader::readCount()
{
    const auto shortCount = readUint16();
    if (!shortCount)
        return std::nullopt;
    if (*shortCount != wordEscape)
        return *shortCount;
    return readUint32();
}

std::optional<std::u16string> ListArchiveReader::readString()
{
    // An empty optional never equals a value, so input that ends early fails here just like a
    // wrong marker.
    if (readByte() != byteEscape || readUint16() != unicodeMarker)
        return std::nullopt;
    const auto lengthByte = readByte();
    if (!lengthByte)
        return std::nullopt;
    std::uint32_t length = *lengthByte;
    if (length == byteEscape) {
        const auto lengthWord = readUint16();
        if (!lengthWord || *lengthWord == unicodeMarker)
            return std::nullopt;
        length = *lengthWord;
        if (length == wordEscape) {
            const auto lengthLong = readUint32();
            if (!lengthLong)
                return std::nullopt;
            length = *lengthLong;
        }
    }
    // Halving the bytes left avoids the overflow that doubling a 32-bit length could cause. With 9
    // bytes left, 4 units pass and 5 are refused, so the loop below needs no checks of its own.
    if (length > remaining() / 2)
        return std::nullopt;
    std::u16string text(length, u'\0');
    for (auto& unit : text) {
        unit = static_cast<char16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
        position_ += 2;
    }
    return text;
}

std::optional<std::vector<std::u16string>> ListArchiveReader::readStrings()
{
    const auto count = readCount();
    // A string takes at least 4 bytes, so 40 bytes left allow at most 10 strings, and a false
    // count cannot make reserve ask for a huge block.
    if (!count || *count > remaining() / minimumEncodedStringBytes)
        return std::nullopt;
    std::vector<std::u16string> strings;
    strings.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto text = readString();
        if (!text)
            return std::nullopt;
        strings.push_back(std::move(*text));
    }
    return strings;
}

std::optional<std::vector<std::uint8_t>> readListFile(std::u16string_view devicePath)
{
    auto stream = kernel::Stream::open(devicePath, "rb");
    if (!stream)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    while (const std::size_t got = stream->read(chunk, sizeof chunk)) {
        // Tested before the chunk is added, so exactly 16 MiB is still accepted. An empty file
        // gives an empty vector, which loadListFile then refuses for lack of a count.
        if (bytes.size() + got > maximumListFileBytes)
            return std::nullopt;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

bool writeListFile(std::u16string_view devicePath, std::span<const std::uint8_t> bytes)
{
    const auto previous = kernel::fileAttributes(devicePath);
    if (previous && (*previous & (kernel::attributeReadOnly | kernel::attributeDirectory)) != 0)
        return false;
    const auto host = kernel::resolveDevicePath(devicePath);
    if (!host || !host->has_parent_path())
        return false;
    // Written under an unpredictable temporary name in the opened folder and renamed over the old
    // file, so a crash leaves the old or the new list and a planted link redirects nothing. The
    // lists name the user's private files: a new one is readable by its owner only.
    if (!kernel::replaceFileContent(kernel::OpenedFolder::open(host->parent_path()),
            host->filename().string(), bytes, S_IRUSR | S_IWUSR))
        return false;
    // Uses the attributes read before the replacement, so a list that was hidden is marked hidden
    // again.
    if (previous && (*previous & kernel::attributeHidden) != 0)
        kernel::setFileAttributes(devicePath, kernel::attributeHidden);
    return true;
}

std::optional<ListFileContent> loadListFile(
    std::u16string_view devicePath, std::size_t fieldCount, TrailingFields when)
{
    const auto bytes = readListFile(devicePath);
    if (!bytes)
        return std::nullopt;
    // The reader only views these bytes, so they must outlive it.
    ListArchiveReader reader(*bytes);
    auto entries = reader.readStrings();
    if (!entries)
        return std::nullopt;
    ListFileContent content { std::move(*entries), {} };
    // The fields stay empty here, so a caller using this mode must check before indexing them.
    if (when == TrailingFields::onlyAfterEntries && content.entries.empty())
        return content;
    for (std::size_t i = 0; i < fieldCount; ++i) {
        const auto field = reader.readUint32();
        if (!field)
            return std::nullopt;
        content.fields.push_back(*field);
    }
    return content;
}

bool saveListFile(std::u16string_view devicePath, const std::vector<std::u16string>& entries,
    std::initializer_list<std::uint32_t> fields)
{
    if (devicePath.empty())
        return false;
    ListArchiveWriter writer;
    writer.writeStrings(entries);
    // Fields are written even without entries; a load with onlyAfterEntries then leaves them
    // unread.
    for (const std::uint32_t field : fields)
        writer.writeUint32(field);
    return writeListFile(devicePath, writer.bytes());
}

} // namespace kv
