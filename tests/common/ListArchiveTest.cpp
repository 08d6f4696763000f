/*
 * Pins the byte format of ListArchiveWriter and ListArchiveReader, and the way list files are
 * replaced on disk. The format tests compare exact bytes and read them back, then feed the reader
 * damaged input that it must refuse. The file tests use writeListFile and readListFile on a
 * temporary device, and check that a write either replaces the whole file or leaves the old one
 * alone, with no extra file in the folder.
 */
#include "common/ListArchive.h"
#include "tests/common/ListTestDevice.h"
#include "tests/harness/ImmutableFolder.h"

#include <filesystem>
#include <iterator>

#include <gtest/gtest.h>

namespace kv {
namespace {

    using test::Bytes;

    TEST(ListArchiveTest, LengthsAndCountsUseTheShortestOfTheirThreeForms)
    {
        struct Case {
            std::size_t length;
            Bytes header; // the bytes between the FF FE FF marker and the code units
        };
        // Lengths up to 254 take one byte. From 255 an FF announces a 16-bit length, and from
        // 0xFFFE a further FF FF announces a 32-bit one. 0xFFFE cannot use the 16-bit form,
        // because its bytes FE FF would read as the rest of the string marker.
        const Case cases[] = {
            { 0, { 0x00 } },
            { 254, { 0xFE } },
            { 255, { 0xFF, 0xFF, 0x00 } },
            { 0xFFFD, { 0xFF, 0xFD, 0xFF } },
            { 0xFFFE, { 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00 } },
            { 0x10000, { 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00 } },
        };
        for (const auto& c : cases) {
            // U+0141 has two different bytes, 41 and 01, so a swapped byte order cannot go
            // unnoticed.
            const std::u16string text(c.length, u'\u0141');
            ListArchiveWriter writer;
            writer.writeString(text);
            Bytes expected { 0xFF, 0xFE, 0xFF };
            expected.insert(expected.end(), c.header.begin(), c.header.end());
            // An ASSERT, because the comparison below reads expected.size() bytes from the
            // writer's output.
            ASSERT_EQ(writer.bytes().size(), expected.size() + 2 * c.length) << c.length;
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), writer.bytes().begin())) << c.length;
            if (c.length > 0) {
                EXPECT_EQ(writer.bytes()[expected.size()], 0x41) << "low byte first";
                EXPECT_EQ(writer.bytes()[expected.size() + 1], 0x01);
            }
            ListArchiveReader reader(writer.bytes());
            EXPECT_EQ(reader.readString(), text) << c.length;
            EXPECT_EQ(reader.remaining(), 0u);
        }

        // Counts have only two forms, 16 bits or FF FF followed by 32 bits. Unlike a string
        // length, 0xFFFE still fits the short form, since no marker competes with it here.
        const std::pair<std::uint32_t, Bytes> counts[] = {
            { 0, { 0x00, 0x00 } },
            { 0xFFFE, { 0xFE, 0xFF } },
            { 0xFFFF, { 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00 } },
            { 0x12345678, { 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12 } },
        };
        for (const auto& [count, bytes] : counts) {
            ListArchiveWriter writer;
            writer.writeCount(count);
            EXPECT_EQ(writer.bytes(), bytes) << count;
            ListArchiveReader reader(bytes);
            EXPECT_EQ(reader.readCount(), count);
        }
    }

    TEST(ListArchiveTest, ListsOfAtLeastFFFFEntriesRoundTrip)
    {
        const std::vector<std::u16string> strings(0xFFFF, u"\\x");
        ListArchiveWriter writer;
        writer.writeStrings(strings);
        // The count takes the 6-byte form, and each entry takes 8 bytes: 3 for the marker, 1 for
        // the length and 4 for two code units.
        EXPECT_EQ(writer.bytes().size(), 6u + 0xFFFF * 8u);
        ListArchiveReader reader(writer.bytes());
        EXPECT_EQ(reader.readStrings(), strings);
    }

    TEST(ListArchiveTest, MalformedInputIsRefusedWithoutReadingPastTheEnd)
    {
        struct Case {
            const char* what;
            Bytes bytes;
        };
        // Each row breaks the format at a different point, from the count down to the last code
        // unit. In the row with a count of 3, just two empty strings of 4 bytes follow, 8 bytes
        // where at least 12 are needed. The huge length is 0x7FFFFFFF code units with a single one
        // left in the input, so a reader has to compare it with what remains before it reserves or
        // copies.
        const Case cases[] = {
            { "nothing", {} },
            { "half a count", { 0x01 } },
            { "count without strings", { 0x01, 0x00 } },
            { "absurd 32-bit count", { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00 } },
            { "count larger than the bytes could hold",
                { 0x03, 0x00, 0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0xFE, 0xFF, 0x00 } },
            { "8-bit string without marker", { 0x01, 0x00, 0x02, 'a', 'b' } },
            { "wrong marker", { 0x01, 0x00, 0xFF, 0xFF, 0xFE, 0x00 } },
            { "marker cut short", { 0x01, 0x00, 0xFF, 0xFE } },
            { "length missing", { 0x01, 0x00, 0xFF, 0xFE, 0xFF } },
            { "length past the end", { 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x03, 0x5C, 0x00, 0x61, 0x00 } },
            { "odd byte of a code unit", { 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x01, 0x5C } },
            { "16-bit length cut short", { 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0x10 } },
            { "16-bit length that is the marker", { 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF } },
            { "huge 32-bit length",
                { 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x5C, 0x00 } },
            { "32-bit length cut short", { 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00 } },
        };
        for (const auto& c : cases) {
            ListArchiveReader reader(c.bytes);
            EXPECT_FALSE(reader.readStrings()) << c.what;
        }
    }

    TEST(ListArchiveTest, WritingAFileReplacesItWholeAndLeavesNothingBehind)
    {
        test::ListTestDevice device;
        const std::u16string path = u"\\Korvalo\\List.dat";
        // The old content is longer than the three new bytes, so a file overwritten in place
        // without truncation would show its tail.
        device.write(path, "old content");

        const Bytes fresh { 1, 2, 3 };
        ASSERT_TRUE(writeListFile(path, fresh));
        EXPECT_EQ(device.read(path), fresh);
        EXPECT_EQ(kernel::fileAttributes(path), kernel::attributeNormal)
            << "the temporary's hidden mark is gone";
        EXPECT_EQ(kernel::findFiles(u"\\Korvalo\\*").size(), 1u) << "no temporary file is left";
        EXPECT_EQ(readListFile(path), fresh);

        // A hidden list file stays hidden.
        ASSERT_TRUE(kernel::setFileAttributes(path, kernel::attributeHidden));
        // Replacing a file through a temporary one would lose its attributes unless they are
        // carried over, which the next line checks.
        ASSERT_TRUE(writeListFile(path, Bytes { 4 }));
        EXPECT_EQ(kernel::fileAttributes(path), kernel::attributeHidden);

        EXPECT_FALSE(readListFile(u"\\Korvalo\\Missing.dat"));
        // A write into a missing folder fails and does not create the folder.
        EXPECT_FALSE(writeListFile(u"\\No Folder\\List.dat", fresh));
        EXPECT_FALSE(kernel::fileExists(u"\\No Folder"));
    }

    TEST(ListArchiveTest, AFailedWriteKeepsTheOldFile)
    {
        test::ListTestDevice device;
        const std::u16string path = u"\\List.dat";
        const Bytes old { 9, 9, 9 };
        device.write(path, old);

        // The folder takes no new file: nothing is written and the old list stays.
        {
            // The lock ends with this scope, so it cannot be the reason for the refusal in the
            // read-only case further down.
            test::ImmutableFolder locked(device.root());
            // Where the host cannot lock a folder this part is skipped.
            if (locked.isLocked()) {
                EXPECT_FALSE(writeListFile(path, Bytes { 1 }));
                EXPECT_EQ(device.read(path), old);
            }
        }

        // A read-only list file is not replaced behind the attribute's back.
        ASSERT_TRUE(kernel::setFileAttributes(path, kernel::attributeReadOnly));
        EXPECT_FALSE(writeListFile(path, Bytes { 1 }));
        EXPECT_EQ(device.read(path), old);
        // Counts entries on the host side, so a leftover temporary file would show even if it were
        // hidden on the device.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(device.root()),
                      std::filesystem::directory_iterator {}),
            1);
    }

    TEST(ListArchiveTest, OversizedFilesAreRefused)
    {
        test::ListTestDevice device;
        const auto host = device.host(u"\\Huge.dat");
        std::ofstream { host };
        // Grows the empty file to one byte over the limit, the smallest size that must be refused,
        // without writing its contents.
        std::filesystem::resize_file(host, maximumListFileBytes + 1);
        EXPECT_FALSE(readListFile(u"\\Huge.dat"));
    }

} // namespace
} // namespace kv
