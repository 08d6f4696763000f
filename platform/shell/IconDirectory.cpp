/*
 * Writes and reads a compact binary directory of named icons, each with a key colour and images in
 * several sizes, and picks an icon or image from it. Encoding and parsing apply the same limits
 * and name rules. Parsing moves one cursor through the bytes in the order the encoder wrote them,
 * and gives nothing at all if a part is malformed. The lookups then work on the parsed entries and
 * return pointers into them.
 */
#include "platform/shell/IconDirectory.h"

#include "platform/ipc/WireCodec.h"
#include "platform/shell/ByteFields.h"

#include <algorithm>

namespace kv::shell {

namespace {

    constexpr std::string_view magic = "KVIC";
    constexpr std::uint16_t version = 1;
    constexpr std::size_t maxIcons = 64;
    // Name length and image count are each written as one byte, so these limits must stay at 255
    // or below.
    constexpr std::size_t maxNameLength = 64;
    constexpr std::size_t maxImages = 8;

    bool validName(std::string_view name)
    {
        return !name.empty() && name.size() <= maxNameLength
            && std::all_of(name.begin(), name.end(), [](char c) {
                   return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                       || c == '_' || c == '-';
               });
    }

    char upper(char c)
    {
        // Only ASCII letters are folded, which is enough for the characters validName allows and
        // does not depend on the locale.
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }

    bool sameName(std::string_view a, std::string_view b)
    {
        return std::equal(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return upper(x) == upper(y); });
    }

    bool validImage(const IconImageData& image)
    {
        // The sizes are bounded here, before the encoder narrows them to 16 and 32 bits.
        return image.size >= 1 && image.size <= maxProgramIconSize && !image.png.empty()
            && image.png.size() <= maxIconDirectoryBytes;
    }

    bool namesUnique(std::span<const IconDirectoryEntry> icons)
    {
        // Compares each pair once, ignoring case, because findIcon does so too: "Main" and "MAIN"
        // could not be told apart. The limit on icons keeps the number of pairs small.
        for (std::size_t i = 0; i < icons.size(); ++i)
            for (std::size_t j = i + 1; j < icons.size(); ++j)
                if (sameName(icons[i].name, icons[j].name))
                    return false;
        return true;
    }

    // Walks the directory's bytes; any read past the end leaves it failed for good.
    class Cursor {
    public:
        explicit Cursor(std::span<const std::uint8_t> bytes)
            : bytes_(bytes)
        {
        }

        std::optional<std::uint64_t> number(std::size_t width)
        {
            // The range is checked before littleEndianAt, which does no checking itself. A failed
            // read leaves the position where it was.
            if (!has(width))
                return std::nullopt;
            const std::uint64_t value = littleEndianAt(bytes_, offset_, width);
            offset_ += width;
            return value;
        }

        std::optional<std::span<const std::uint8_t>> bytes(std::size_t count)
        {
            if (!has(count))
                return std::nullopt;
            const auto taken = bytes_.subspan(offset_, count);
            offset_ += count;
            return taken;
        }

        bool atEnd() const { return offset_ == bytes_.size(); }

    private:
        // offset_ never passes the end, so the subtraction cannot wrap. Adding count to offset_
        // instead could overflow for a huge count.
        bool has(std::size_t count) const { return count <= bytes_.size() - offset_; }

        std::span<const std::uint8_t> bytes_;
        std::size_t offset_ = 0;
    };

    std::optional<IconDirectoryEntry> parseIcon(Cursor& cursor)
    {
        const auto nameLength = cursor.number(1);
        if (!nameLength)
            return std::nullopt;
        // The reads run before their results are tested together. On a short input they give
        // nullopt, and the check below refuses the icon.
        const auto name = cursor.bytes(*nameLength);
        const auto key = cursor.number(4);
        const auto imageCount = cursor.number(1);
        // The key colour takes four bytes, but only the low 24 bits may be used.
        if (!name || !key || !imageCount || *imageCount < 1 || *imageCount > maxImages || *key > 0xFFFFFF)
            return std::nullopt;
        IconDirectoryEntry icon { std::string(name->begin(), name->end()), static_cast<gfx::ColorRef>(*key),
            {} };
        if (!validName(icon.name))
            return std::nullopt;
        for (std::uint64_t i = 0; i < *imageCount; ++i) {
            const auto size = cursor.number(2);
            const auto byteCount = cursor.number(4);
            // The length comes from the input, so the cursor checks it against the bytes left
            // before a span is made.
            const auto png = byteCount ? cursor.bytes(*byteCount) : std::nullopt;
            if (!size || !png)
                return std::nullopt;
            IconImageData image { static_cast<int>(*size), *png };
            if (!validImage(image))
                return std::nullopt;
            icon.images.push_back(image);
        }
        return icon;
    }

} // namespace

std::optional<std::vector<std::uint8_t>> encodeIconDirectory(std::span<const IconDirectoryEntry> icons)
{
    if (icons.empty() || icons.size() > maxIcons || !namesUnique(icons))
        return std::nullopt;
    // The header takes 8 bytes: magic, version and icon count. Each icon adds its name length,
    // name, key colour and image count, and each image 6 bytes before its data. One icon "app"
    // with a single 100-byte image gives 8 + 9 + 106 = 123 bytes.
    ipc::WireWriter writer;
    for (char c : magic)
        writer.put(static_cast<std::uint8_t>(c));
    writer.put(version);
    writer.put(static_cast<std::uint16_t>(icons.size()));
    for (const IconDirectoryEntry& icon : icons) {
        if (!validName(icon.name) || icon.keyColor > 0xFFFFFF || icon.images.empty()
            || icon.images.size() > maxImages)
            return std::nullopt;
        writer.put(static_cast<std::uint8_t>(icon.name.size()));
        for (char c : icon.name)
            writer.put(static_cast<std::uint8_t>(c));
        writer.put(static_cast<std::uint32_t>(icon.keyColor));
        writer.put(static_cast<std::uint8_t>(icon.images.size()));
        for (const IconImageData& image : icon.images) {
            if (!validImage(image))
                return std::nullopt;
            writer.put(static_cast<std::uint16_t>(image.size));
            writer.put(static_cast<std::uint32_t>(image.png.size()));
            for (std::uint8_t byte : image.png)
                writer.put(byte);
        }
    }
    // The total is checked as well, since images that each fit can together exceed the limit the
    // parser accepts.
    if (writer.bytes().size() > maxIconDirectoryBytes)
        return std::nullopt;
    return writer.take();
}

std::optional<std::vector<IconDirectoryEntry>> parseIconDirectory(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > maxIconDirectoryBytes)
        return std::nullopt;
    Cursor cursor(bytes);
    const auto head = cursor.bytes(magic.size());
    if (!head || !std::equal(head->begin(), head->end(), magic.begin(), magic.end()))
        return std::nullopt;
    const auto formatVersion = cursor.number(2);
    const auto count = cursor.number(2);
    // An empty optional differs from any version, so input that ends before the version is refused
    // here too.
    if (formatVersion != version || !count || *count < 1 || *count > maxIcons)
        return std::nullopt;
    std::vector<IconDirectoryEntry> icons;
    for (std::uint64_t i = 0; i < *count; ++i) {
        auto icon = parseIcon(cursor);
        if (!icon)
            return std::nullopt;
        icons.push_back(std::move(*icon));
    }
    // Bytes left after the last icon make the whole directory invalid.
    if (!cursor.atEnd() || !namesUnique(icons))
        return std::nullopt;
    return icons;
}

const IconDirectoryEntry* findIcon(std::span<const IconDirectoryEntry> icons, std::string_view name)
{
    if (icons.empty())
        return nullptr;
    // An empty name asks for the first icon, so the order of entries matters.
    if (name.empty())
        return &icons.front();
    const auto found = std::find_if(icons.begin(), icons.end(),
        [name](const IconDirectoryEntry& icon) { return sameName(icon.name, name); });
    // The pointer refers to the caller's entries and is valid only as long as they are.
    return found == icons.end() ? nullptr : &*found;
}

const IconImageData* bestIconImage(const IconDirectoryEntry& icon, int size)
{
    const IconImageData* best = nullptr;
    for (const IconImageData& image : icon.images) {
        // Picks the smallest image of at least the wanted size, or else the largest one. From 16,
        // 32 and 48, a wish for 24 moves from 16 to 32 and stays there, while 64 ends at 48. Of
        // equal sizes the first wins, and an icon without images gives null.
        if (!best)
            best = &image;
        else if (best->size < size ? image.size > best->size : image.size >= size && image.size < best->size)
            best = &image;
    }
    return best;
}

} // namespace kv::shell
