/*
 * Checks PathList as a list in memory and as a file. Saving writes the count and the strings in
 * the list archive format, then index, flag and number as 32-bit values; loading restores all of
 * it or changes nothing. The tests compare the saved bytes exactly, load hand-made and damaged
 * files, and follow the index as next() and current() move or correct it. A path must be set
 * before save() can succeed.
 */
#include "common/PathList.h"
#include "common/ListArchive.h"
#include "tests/common/ListTestDevice.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

    using test::Bytes;

    class PathListTest : public ::testing::Test {
    protected:
        test::ListTestDevice device;
        const std::u16string listPath = u"\\Program Files\\Korvalo\\FilesList.dat";

        // The folder is made beforehand, so a failing save() or load() is not down to a missing
        // folder.
        void SetUp() override { device.makeFolder(u"\\Program Files\\Korvalo"); }
    };

    TEST_F(PathListTest, SavesTheExactLayoutAndLoadsItBack)
    {
        PathList list;
        list.setPath(listPath);
        EXPECT_EQ(list.add(u"\\a"), 0);
        EXPECT_EQ(list.add(u"\\Ö"), 1);
        EXPECT_EQ(list.add(u"\\a"), 2) << "duplicates are allowed";
        list.setIndex(2);
        list.setFlag(1);
        list.setNumber(-5);
        ASSERT_TRUE(list.save());

        // The numbers are stored low byte first in two's complement, so -5 ends the file as FB FF
        // FF FF. Changing this layout would make existing list files unreadable.
        const Bytes expected { 0x03, 0x00, // count
            0xFF, 0xFE, 0xFF, 0x02, 0x5C, 0x00, 0x61, 0x00, // "\a"
            0xFF, 0xFE, 0xFF, 0x02, 0x5C, 0x00, 0xD6, 0x00, // "\Ö"
            0xFF, 0xFE, 0xFF, 0x02, 0x5C, 0x00, 0x61, 0x00, // "\a"
            0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFB, 0xFF, 0xFF, 0xFF }; // index, flag, number
        EXPECT_EQ(device.read(listPath), expected);

        PathList loaded;
        loaded.setPath(listPath);
        ASSERT_TRUE(loaded.load());
        ASSERT_EQ(loaded.count(), 3);
        EXPECT_EQ(loaded.at(1), u"\\Ö");
        EXPECT_EQ(loaded.index(), 2);
        EXPECT_EQ(loaded.flag(), 1);
        EXPECT_EQ(loaded.number(), -5);
    }

    TEST_F(PathListTest, AnEmptyListStillCarriesItsNumbers)
    {
        PathList list;
        EXPECT_EQ(list.number(), 30);
        list.setPath(listPath);
        ASSERT_TRUE(list.save());
        // Two bytes of count and three 32-bit numbers make 14 bytes; the last number is the
        // default of 30.
        EXPECT_EQ(device.read(listPath), (Bytes { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0 }));

        // Index 7 lies outside the empty list but is loaded as it stands: load() does not check
        // the index against the count.
        device.write(listPath, Bytes { 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0 });
        ASSERT_TRUE(list.load());
        EXPECT_EQ(list.index(), 7);
        EXPECT_EQ(list.flag(), 1);
        EXPECT_EQ(list.number(), 12);
    }

    TEST_F(PathListTest, WithoutAFileNothingChanges)
    {
        PathList list;
        EXPECT_FALSE(list.save()) << "no path set";
        list.setPath(u"\\Program Files\\Korvalo\\Missing.dat");
        EXPECT_FALSE(list.load());
        EXPECT_EQ(list.count(), 0);
        EXPECT_EQ(list.number(), 30);
    }

    TEST_F(PathListTest, NextWalksTheListAndWraps)
    {
        PathList list;
        // On an empty list both calls return an empty string and leave the index at 0.
        EXPECT_EQ(list.next(), u"");
        EXPECT_EQ(list.current(), u"");
        EXPECT_EQ(list.index(), 0);

        for (const auto* entry : { u"\\0", u"\\1", u"\\2" })
            list.add(entry);
        // next() returns the entry at the index and then moves on. Five calls on three entries
        // return 0, 1, 2, 0, 1 and leave the index at 2, the entry that comes next.
        const std::u16string expected[] = { u"\\0", u"\\1", u"\\2", u"\\0", u"\\1" };
        for (const auto& entry : expected)
            EXPECT_EQ(list.next(), entry);
        EXPECT_EQ(list.index(), 2);

        struct Case {
            std::int32_t index;
            std::u16string_view current;
            std::int32_t indexAfter;
        };
        const Case cases[] = { { 1, u"\\1", 1 }, { 3, u"\\0", 0 }, { -1, u"\\0", 0 }, { 1000, u"\\0", 0 } };
        for (const auto& c : cases) {
            list.setIndex(c.index);
            // current() has to run before index() is checked, because it is the call that puts an
            // index outside the list back to 0: with three entries, 3, -1 and 1000 all end there.
            EXPECT_EQ(list.current(), c.current) << c.index;
            EXPECT_EQ(list.index(), c.indexAfter) << c.index;
        }

        list.removeAt(0);
        // Two entries are left, so position 5 does not exist and the call is ignored; at(2) below
        // likewise gives an empty string.
        list.removeAt(5);
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(list.at(0), u"\\1");
        EXPECT_EQ(list.at(2), u"");
    }

    TEST_F(PathListTest, MalformedFilesAreRefusedAndTheListStaysAsItWas)
    {
        PathList list;
        list.setPath(listPath);
        list.add(u"\\keep");
        list.setIndex(0);
        list.setNumber(44);
        ASSERT_TRUE(list.save());
        const Bytes good = device.read(listPath);

        struct Case {
            const char* what;
            Bytes bytes;
        };
        // In the row with the last number cut, the count, index and flag are all readable and only
        // the final byte is missing. Values assigned while reading would already have overwritten
        // the list by then.
        const Case cases[] = {
            { "empty file", {} },
            { "numbers missing", { 0x00, 0x00, 0x01, 0x00, 0x00, 0x00 } },
            { "last number cut", { 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0 } },
            { "string past the end", { 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x09, 0x5C, 0x00 } },
            { "absurd count", { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F } },
            { "wrong marker", { 0x01, 0x00, 0x02, 0x5C, 0x61, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0 } },
        };
        for (const auto& c : cases) {
            PathList target;
            target.setPath(u"\\Program Files\\Korvalo\\Broken.dat");
            device.write(target.path(), c.bytes);
            // The entry and the flag differ from a fresh list, so a load that cleared the list
            // before failing would be noticed as well.
            target.add(u"\\before");
            target.setFlag(1);
            EXPECT_FALSE(target.load()) << c.what;
            ASSERT_EQ(target.count(), 1) << c.what;
            EXPECT_EQ(target.at(0), u"\\before") << c.what;
            EXPECT_EQ(target.flag(), 1) << c.what;
            EXPECT_EQ(target.number(), 30) << c.what;
        }
        // The damaged files went to another path, so the list saved at the start must still be
        // there byte for byte.
        EXPECT_EQ(device.read(listPath), good);
    }

} // namespace
} // namespace kv
