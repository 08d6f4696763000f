// Program icons read from program files: the icon directory's form, the section of the program
// file that holds it, and the icon the shell gets; the files are outside input, so every damaged
// form must give no icon and touch nothing outside the file's bytes.

#include "platform/shell/ProgramIcon.h"
#include "platform/shell/IconDirectory.h"
#include "platform/shell/ProgramFileSection.h"

#include "platform/gfx/PngWriter.h"
#include "platform/kernel/DeviceFiles.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

namespace kv::shell {
namespace {

    namespace fs = std::filesystem;
    using Bytes = std::vector<std::uint8_t>;

    // One flat colour fills the whole square, so a single decoded pixel is enough to tell which of
    // the test images was chosen.
    Bytes pngOfSize(int side, gfx::ColorRef color)
    {
        gfx::Bitmap image = gfx::Bitmap::create(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.surface().set(x, y, gfx::toPixel(color));
        return gfx::encodePng(image.surface());
    }

    // Overwrites width bytes in place, low byte first: 64 in two bytes becomes 40 00. The range
    // from offset to offset + width must already exist in bytes, and width may be at most 8, since
    // a 64-bit value cannot be shifted by 64 or more.
    void putLittleEndian(Bytes& bytes, std::size_t offset, std::uint64_t value, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    // A minimal 64-bit little-endian ELF file: a header, the section name table, one section named
    // `name` holding `contents`, and the section headers at the end (null, names, the section).
    struct ElfFile {
        Bytes bytes;
        // The three offsets are filled in by minimalElf as it appends each part, so tests can
        // damage a field without repeating the layout arithmetic.
        std::size_t headersOffset = 0;
        std::size_t namesOffset = 0;
        std::size_t contentsOffset = 0;
        // A 64-bit section header takes 64 bytes, so index 2, the named section, starts 128 bytes
        // after headersOffset.
        std::size_t sectionHeader(std::size_t index) const { return headersOffset + index * 64; }
    };

    ElfFile minimalElf(std::string_view name, std::span<const std::uint8_t> contents)
    {
        ElfFile file;
        Bytes& bytes = file.bytes;
        // The zeroed 64 bytes are the ELF header; fields not set further down stay zero.
        bytes.assign(64, 0);
        // The four magic bytes are followed by 2 for 64-bit, 1 for little-endian and 1 for the
        // format version.
        const std::uint8_t ident[] = { 0x7F, 'E', 'L', 'F', 2, 1, 1 };
        std::memcpy(bytes.data(), ident, sizeof ident);
        // The explicit length 11 keeps the embedded zero bytes, which a plain C string would end
        // at. The table then holds the empty name at 0, .shstrtab at 1 and the wanted name at 11,
        // each ended by a zero; the section calls below use those offsets.
        const std::string names = std::string("\0.shstrtab\0", 11) + std::string(name) + '\0';
        file.namesOffset = bytes.size();
        bytes.insert(bytes.end(), names.begin(), names.end());
        file.contentsOffset = bytes.size();
        bytes.insert(bytes.end(), contents.begin(), contents.end());
        file.headersOffset = bytes.size();
        bytes.resize(bytes.size() + 3 * 64, 0);
        // ELF header fields: where the section headers start (0x28), the size of one (0x3A), how
        // many there are (0x3C) and which of them is the name table (0x3E).
        putLittleEndian(bytes, 0x28, file.headersOffset, 8);
        putLittleEndian(bytes, 0x3A, 64, 2);
        putLittleEndian(bytes, 0x3C, 3, 2);
        putLittleEndian(bytes, 0x3E, 1, 2);
        // Fills only the name offset, type, file offset and size of a header. Header 0 is never
        // filled and so stays the null section that ELF expects there.
        const auto section = [&](std::size_t index, std::uint32_t nameOffset, std::uint32_t type,
                                 std::size_t offset, std::size_t size) {
            const std::size_t at = file.sectionHeader(index);
            putLittleEndian(bytes, at, nameOffset, 4);
            putLittleEndian(bytes, at + 4, type, 4);
            putLittleEndian(bytes, at + 0x18, offset, 8);
            putLittleEndian(bytes, at + 0x20, size, 8);
        };
        // Type 3 is a string table and type 1 is plain program data.
        section(1, 1, 3, file.namesOffset, names.size());
        section(2, 11, 1, file.contentsOffset, contents.size());
        return file;
    }

    std::optional<Bytes> sectionOf(const Bytes& file, std::string_view name, std::size_t maxBytes = 1 << 20)
    {
        // Stands in for a file with an all-or-nothing read. The length is compared with what
        // remains after offset, because offset + length could wrap around for the huge offsets
        // used below and look valid.
        const ReadAt readAt = [&file](std::uint64_t offset, std::span<std::uint8_t> into) {
            if (offset > file.size() || into.size() > file.size() - offset)
                return false;
            std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
            return true;
        };
        return readProgramSection(readAt, file.size(), name, maxBytes);
    }

    // A ColorRef has red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue. These
    // constants must stay above twoIcons, which is built from them: within one source file such
    // objects are initialised from top to bottom.
    const Bytes red16 = pngOfSize(16, 0x0000FF);
    const Bytes green32 = pngOfSize(32, 0x00FF00);
    const Bytes blue64 = pngOfSize(64, 0xFF0000);

    // A directory the writer refuses is reported as a test failure and comes back empty, so
    // callers need no check of their own.
    Bytes directoryOf(std::vector<IconDirectoryEntry> icons)
    {
        auto bytes = encodeIconDirectory(icons);
        EXPECT_TRUE(bytes);
        return bytes.value_or(Bytes {});
    }

    // The two icons differ in key colour and in the sizes they offer, so a lookup that returns the
    // wrong icon shows up in either. KVLOGO comes first because an empty name must give the first
    // icon.
    const Bytes twoIcons
        = directoryOf({ { "KVLOGO", 0x7B7B00, { { 16, red16 }, { 32, green32 }, { 64, blue64 } } },
            { "Other", 0xFF00FF, { { 32, green32 } } } });

    TEST(IconDirectoryTest, ReadsBackWhatWasWrittenAndChoosesTheNearestImage)
    {
        const auto icons = parseIconDirectory(twoIcons);
        ASSERT_TRUE(icons);
        ASSERT_EQ(icons->size(), 2u);
        EXPECT_EQ((*icons)[0].name, "KVLOGO");
        EXPECT_EQ((*icons)[0].keyColor, 0x7B7B00u);
        ASSERT_EQ((*icons)[0].images.size(), 3u);
        EXPECT_TRUE(std::ranges::equal((*icons)[0].images[1].png, green32));
        // The pointers are compared with elements of the vector itself: findIcon hands back an
        // entry in place, so the result is usable only while icons lives.
        EXPECT_EQ(findIcon(*icons, "kvlogo"), &(*icons)[0]) << "names ignore case";
        EXPECT_EQ(findIcon(*icons, ""), &(*icons)[0]) << "no name: the first icon";
        EXPECT_EQ(findIcon(*icons, "OTHER"), &(*icons)[1]);
        EXPECT_EQ(findIcon(*icons, "KVLOG"), nullptr);

        struct Case {
            int wanted;
            int chosen;
        };
        // The smallest image at least as large as the wanted size wins: 20 gives 32, and 48 gives
        // 64 although 32 is just as near. When none is large enough the largest is taken, so 65
        // gives 64.
        for (const Case& c : { Case { 16, 16 }, Case { 32, 32 }, Case { 20, 32 }, Case { 8, 16 },
                 Case { 65, 64 }, Case { 48, 64 } }) {
            const IconImageData* image = bestIconImage((*icons)[0], c.wanted);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->size, c.chosen) << "wanted " << c.wanted;
        }
    }

    TEST(IconDirectoryTest, RefusesToWriteWhatItCouldNotReadBack)
    {
        // In order: no icons, an empty name, a name with a blank, no images, sizes on either side
        // of the range 1 to 256, an image without bytes, a key colour above 0xFFFFFF, and two
        // names that differ only in case.
        const std::vector<std::vector<IconDirectoryEntry>> refused = {
            std::vector<IconDirectoryEntry> {},
            { { "", 0, { { 16, red16 } } } },
            { { "has space", 0, { { 16, red16 } } } },
            { { "A", 0, {} } },
            { { "A", 0, { { 0, red16 } } } },
            { { "A", 0, { { 257, red16 } } } },
            { { "A", 0, { { 16, {} } } } },
            { { "A", 0x1000000, { { 16, red16 } } } },
            { { "Same", 0, { { 16, red16 } } }, { "SAME", 0, { { 16, red16 } } } },
        };
        for (std::size_t i = 0; i < refused.size(); ++i)
            EXPECT_FALSE(encodeIconDirectory(refused[i])) << "case " << i;
    }

    TEST(IconDirectoryTest, EveryTruncationAndDamagedFieldIsRefused)
    {
        // Starts at length 0 and stops one byte short of the whole, so the cut falls inside each
        // field and each image once.
        for (std::size_t length = 0; length < twoIcons.size(); ++length)
            EXPECT_FALSE(parseIconDirectory(std::span(twoIcons).first(length))) << "cut at " << length;

        // Each case spoils one field. The key fills the four bytes from 15 to 18, low byte first,
        // so a 1 in byte 18 makes it 0x017B7B00, above the largest colour. The count of 3 icons
        // promises one more than the two stored.
        struct Damage {
            const char* what;
            std::function<void(Bytes&)> apply;
        };
        // Offsets of the first icon: name length at 8, name at 9, key at 15, image count at 19, and
        // the first image's size at 20 and byte count at 22.
        const std::vector<Damage> damages = {
            { "magic", [](Bytes& b) { b[0] = 'X'; } },
            { "version", [](Bytes& b) { b[4] = 2; } },
            { "no icons", [](Bytes& b) { putLittleEndian(b, 6, 0, 2); } },
            { "more icons than stored", [](Bytes& b) { putLittleEndian(b, 6, 3, 2); } },
            { "empty name", [](Bytes& b) { b[8] = 0; } },
            { "name longer than the rest", [](Bytes& b) { b[8] = 0xFF; } },
            { "name with a slash", [](Bytes& b) { b[9] = '/'; } },
            { "key beyond colours", [](Bytes& b) { b[18] = 1; } },
            { "no images", [](Bytes& b) { b[19] = 0; } },
            { "image of no pixels", [](Bytes& b) { putLittleEndian(b, 20, 0, 2); } },
            { "byte count past the end", [](Bytes& b) { putLittleEndian(b, 22, 0xFFFFFFFF, 4); } },
            { "byte count of nothing", [](Bytes& b) { putLittleEndian(b, 22, 0, 4); } },
            { "a byte after the last image", [](Bytes& b) { b.push_back(0); } },
        };
        for (const Damage& damage : damages) {
            // A fresh copy for each case keeps damage from adding up, so a refusal has a single
            // cause.
            Bytes bytes = twoIcons;
            damage.apply(bytes);
            EXPECT_FALSE(parseIconDirectory(bytes)) << damage.what;
        }

        // Names that differ only in case, which the writer never makes.
        Bytes clash = directoryOf({ { "KVLOGO", 0, { { 16, red16 } } }, { "kvlogp", 0, { { 16, red16 } } } });
        const std::string_view second = "kvlogp";
        const auto at = std::search(clash.begin(), clash.end(), second.begin(), second.end());
        ASSERT_NE(at, clash.end());
        // The unchanged bytes must parse first; otherwise the refusal after the edit would prove
        // nothing about the names.
        ASSERT_TRUE(parseIconDirectory(clash));
        // Index 5 is the final p, so kvlogp becomes kvlogo, which equals KVLOGO when case is
        // ignored. The length stays the same and the rest of the directory remains valid.
        at[5] = 'o';
        EXPECT_FALSE(parseIconDirectory(clash));
    }

    TEST(ProgramFileSectionTest, FindsTheNamedSectionOnlyInASoundProgramFile)
    {
        const Bytes contents = { 1, 2, 3, 4, 5 };
        const ElfFile good = minimalElf(".kvicons", contents);
        EXPECT_EQ(sectionOf(good.bytes, ".kvicons"), contents);
        EXPECT_FALSE(sectionOf(good.bytes, ".other"));
        EXPECT_FALSE(sectionOf(good.bytes, ".kvicon")) << "a prefix of the name is not the name";
        EXPECT_FALSE(sectionOf(good.bytes, ".kvicons", 4)) << "over the caller's limit";

        // Copies of good share its layout, so these header positions hold in each damaged copy.
        // Within a header the type is at +4, the file offset at +0x18 and the size at +0x20.
        const std::size_t names = good.sectionHeader(1);
        const std::size_t icons = good.sectionHeader(2);
        struct Damage {
            const char* what;
            std::function<void(Bytes&)> apply;
        };
        // Three below 2^64, so adding a small length wraps around: huge plus the 5 content bytes
        // is 2, which a check of the form offset + size <= file size would accept.
        const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() - 2;
        // The values sit just outside what the file holds. The headers are its last part, so a
        // count of 4 reaches one header past the end; table index 3 follows the last valid index
        // 2; type 8 marks a section that has a size but no bytes in the file; and a section
        // starting two bytes before the end cannot hold its five.
        const std::vector<Damage> damages = {
            { "not ELF", [](Bytes& b) { b[1] = 'X'; } },
            { "32-bit", [](Bytes& b) { b[4] = 1; } },
            { "big-endian", [](Bytes& b) { b[5] = 2; } },
            { "section headers past the end", [&](Bytes& b) { putLittleEndian(b, 0x28, b.size() - 64, 8); } },
            { "section headers at an overflowing offset",
                [&](Bytes& b) { putLittleEndian(b, 0x28, huge, 8); } },
            { "odd section header size", [](Bytes& b) { putLittleEndian(b, 0x3A, 40, 2); } },
            { "no sections", [](Bytes& b) { putLittleEndian(b, 0x3C, 0, 2); } },
            { "more sections than stored", [](Bytes& b) { putLittleEndian(b, 0x3C, 4, 2); } },
            { "name table index out of range", [](Bytes& b) { putLittleEndian(b, 0x3E, 3, 2); } },
            { "name table without contents", [&](Bytes& b) { putLittleEndian(b, names + 4, 8, 4); } },
            { "name table past the end", [&](Bytes& b) { putLittleEndian(b, names + 0x20, b.size(), 8); } },
            { "name table of an overflowing size",
                [&](Bytes& b) { putLittleEndian(b, names + 0x20, huge, 8); } },
            { "name past the name table", [&](Bytes& b) { putLittleEndian(b, icons, 0x10000, 4); } },
            { "name without its end",
                [&](Bytes& b) {
                    // The table shrinks to 15 bytes, which leaves .kvi with no ending zero inside
                    // it; reading on would run past the table's stated size.
                    putLittleEndian(b, names + 0x20, 11 + 4, 8); // cuts ".kvicons" short
                } },
            { "section without contents", [&](Bytes& b) { putLittleEndian(b, icons + 4, 8, 4); } },
            { "section past the end", [&](Bytes& b) { putLittleEndian(b, icons + 0x18, b.size() - 2, 8); } },
            { "section at an overflowing offset",
                [&](Bytes& b) { putLittleEndian(b, icons + 0x18, huge, 8); } },
            { "section of an overflowing size",
                [&](Bytes& b) { putLittleEndian(b, icons + 0x20, huge, 8); } },
        };
        for (const Damage& damage : damages) {
            Bytes bytes = good.bytes;
            damage.apply(bytes);
            EXPECT_FALSE(sectionOf(bytes, ".kvicons")) << damage.what;
        }
        // The contents lie before the headers, so a file that lost only its last byte still has
        // them whole. It is refused all the same, because its third header is incomplete.
        for (std::size_t length = 0; length < good.bytes.size(); ++length)
            EXPECT_FALSE(
                sectionOf(Bytes(good.bytes.begin(), good.bytes.begin() + std::ptrdiff_t(length)), ".kvicons"))
                << "cut at " << length;
    }

    TEST(ProgramFileSectionTest, TheBuiltLauncherCarriesItsLogoAndTheOtherOneNoIcons)
    {
        // Reads programs from the build folder, so the suite must be built before this test runs.
        const fs::path suite = fs::path(KV_BINARY_DIR) / "suite";
        // A file that cannot be opened is recorded as a failure besides giving no value. Without
        // that, the check that KV_ShutDown.exe has no icons would pass when the program is simply
        // absent.
        const auto sectionIn = [](const fs::path& path) -> std::optional<Bytes> {
            const auto file = kernel::Stream::openHost(path, "rb");
            if (!file) {
                ADD_FAILURE() << "cannot open " << path;
                return std::nullopt;
            }
            return readProgramSection(*file, programIconSection, maxIconDirectoryBytes);
        };
        const auto section = sectionIn(suite / "KV_Lock-n-Shut.exe");
        ASSERT_TRUE(section) << "no icon section in KV_Lock-n-Shut.exe";
        const auto icons = parseIconDirectory(*section);
        ASSERT_TRUE(icons);
        const IconDirectoryEntry* logo = findIcon(*icons, "KVLOGO");
        ASSERT_NE(logo, nullptr);
        std::vector<int> sizes;
        for (const IconImageData& image : logo->images)
            sizes.push_back(image.size);
        // The order counts too: the images must be stored from smallest to largest.
        EXPECT_EQ(sizes, (std::vector<int> { 16, 32, 64 }));
        EXPECT_FALSE(sectionIn(suite / "KV_ShutDown.exe"));
    }

    class ProgramIconTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            fs::create_directories(root_);
            // From here a device path such as \logo.exe names root_/logo.exe on the host, which is
            // where write puts its files.
            kernel::setDeviceRoots({ root_, {} });
        }

        // Writes straight to the host, not through the device's file calls. The stream is a
        // temporary that closes at the end of the statement, so the bytes are in the file before
        // the icon is loaded.
        void write(const std::string& name, std::span<const std::uint8_t> bytes)
        {
            std::ofstream(root_ / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }

        // The directory bytes are wrapped as they are, without being parsed, which lets tests put
        // a damaged directory inside a sound program file.
        void writeProgram(const std::string& name, std::span<const std::uint8_t> directory)
        {
            write(name, minimalElf(programIconSection, directory).bytes);
        }

        kv::test::TemporaryFolder folder_ { "kv-program-icon" };
        // Must be declared after folder_, since members are initialised in order and this one asks
        // folder_ for its path.
        fs::path root_ = folder_.path() / "root";
    };

    TEST_F(ProgramIconTest, GivesTheNamedIconAtTheNearestSizeWithItsKeyColour)
    {
        writeProgram("logo.exe", twoIcons);
        struct Case {
            std::u16string_view name;
            int size;
            int side;
            gfx::ColorRef color;
            gfx::ColorRef key;
        };
        // An empty name takes the first icon, whose smallest image of at least 40 is the 64 one.
        // Other has only a 32 image, so a request for 16 gets 32 pixels: the image comes back at
        // its stored size, not scaled.
        for (const Case& c :
            { Case { u"KVLOGO", 16, 16, 0x0000FF, 0x7B7B00 }, Case { u"kvlogo", 32, 32, 0x00FF00, 0x7B7B00 },
                Case { u"", 40, 64, 0xFF0000, 0x7B7B00 }, Case { u"Other", 16, 32, 0x00FF00, 0xFF00FF } }) {
            const ui::Icon icon = loadProgramIcon(u"\\logo.exe", c.name, c.size);
            ASSERT_TRUE(icon) << c.size;
            EXPECT_EQ(icon.image.width(), c.side);
            EXPECT_EQ(icon.image.height(), c.side);
            EXPECT_EQ(gfx::toColorRef(icon.image.surface().at(c.side / 2, c.side / 2)), c.color);
            EXPECT_EQ(icon.keyColor, c.key);
        }
    }

    TEST_F(ProgramIconTest, AnythingWrongGivesTheNullIcon)
    {
        writeProgram("logo.exe", twoIcons);
        // An image that says 32 pixels but holds 16.
        writeProgram("wrong-size.exe", directoryOf({ { "A", 0, { { 32, red16 } } } }));
        // One flipped byte and a lost tail spoil the PNG data, yet the directory around it is
        // valid: directoryOf accepts it because only the image's own decoding can find the damage.
        Bytes corruptPng = red16;
        corruptPng[corruptPng.size() / 2] ^= 0xFF;
        corruptPng.resize(corruptPng.size() - 20);
        writeProgram("corrupt-png.exe", directoryOf({ { "A", 0, { { 16, corruptPng } } } }));
        Bytes damagedDirectory = twoIcons;
        damagedDirectory[0] = 'X';
        writeProgram("damaged.exe", damagedDirectory);
        // The length 13 leaves out the literal's ending zero.
        write("text.exe", std::span(reinterpret_cast<const std::uint8_t*>("not a program"), 13));
        // The directory claims 256, the largest size it can state, while the PNG inside is 300
        // pixels wide and high.
        writeProgram("oversized.exe", directoryOf({ { "A", 0, { { 256, pngOfSize(300, 0) } } } }));

        struct Case {
            std::u16string_view path;
            std::u16string_view name;
        };
        // The name with the accented letter must not match KVLOGO by losing its last character on
        // the way to the directory's narrow names.
        for (const Case& c : { Case { u"\\missing.exe", u"" }, Case { u"\\logo.exe", u"NONE" },
                 Case { u"\\logo.exe", u"KVLOGO\u00e9" }, Case { u"\\wrong-size.exe", u"" },
                 Case { u"\\corrupt-png.exe", u"" }, Case { u"\\damaged.exe", u"" },
                 Case { u"\\text.exe", u"" }, Case { u"\\oversized.exe", u"" } })
            EXPECT_FALSE(loadProgramIcon(c.path, c.name, 16)) << std::string(c.path.begin(), c.path.end());
    }

} // namespace
} // namespace kv::shell
