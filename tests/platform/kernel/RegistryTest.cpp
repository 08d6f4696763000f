/*
 * Exercises a registry of keys and typed values kept in an SQLite file, from paths, name folding
 * and value bytes to deletion, handle lifetime and access by several threads and processes. The
 * fixture makes a fresh database for each test and sets it as the registry of the process, so the
 * calls find it without being given a file. Most tests write through one handle and read back
 * through another or through the fixture's read helper. The last tests start a separate program on
 * the same file, wait for it to end, and then check the file both with SQLite and through the
 * registry calls.
 */
#include "platform/kernel/Registry.h"
#include "platform/kernel/RegistryNames.h"
#include "platform/kernel/TextConversion.h"
#include "tests/platform/kernel/RegistryTemporaryDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the environment of this process.
extern char** environ;

namespace kv::kernel {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    constexpr RegistryRoot hklm = RegistryRoot::localMachine;

    // Gives the four bytes in little-endian order, as a stored dword has them. For example,
    // 0x01020304 becomes 4, 3, 2, 1.
    Bytes dword(std::uint32_t value)
    {
        return { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
    }

    class RegistryTest : public ::testing::Test {
    protected:
        // Opens the key when it already exists, so tests also use it to get a second handle. A
        // failure is recorded but does not stop the test, and the handle is returned as it is.
        RegistryHandle create(std::u16string_view path, RegistryRoot root = hklm)
        {
            RegistryHandle handle;
            EXPECT_EQ(regCreateKey(root, path, handle), regSuccess);
            return handle;
        }

        // The whole value as stored, or the query's failure.
        static RegResult read(
            const RegistryHandle& key, std::u16string_view name, std::uint32_t& type, Bytes& data)
        {
            // The first query passes no buffer and only learns the size. The second one fetches
            // the bytes into a buffer of that size.
            std::uint32_t size = 0;
            RegResult result = regQueryValue(key, name, &type, nullptr, &size);
            if (result != regSuccess)
                return result;
            // The filler makes bytes that the query claims but does not write show up in a
            // comparison.
            data.assign(size, 0xEE);
            result = regQueryValue(key, name, &type, data.data(), &size);
            // The size now holds what the second query reported, so the result has that length
            // even if it differs from the first answer.
            data.resize(size);
            return result;
        }

        // Must stay the first member. The two references below are bound to its contents, and
        // members are initialised in the order they are declared.
        RegistryTemporaryDatabase registry_;
        const std::filesystem::path& folder_ = registry_.folder();
        const std::string& database_ = registry_.database();
    };

    TEST_F(RegistryTest, OpenNeverCreatesAndCreateMakesMissingParents)
    {
        RegistryHandle handle;
        EXPECT_EQ(regOpenKey(hklm, u"Software\\Apps\\Korvalo", handle), regFileNotFound);
        EXPECT_FALSE(handle.isOpen());
        // The failed open of the longer path must not have left its first component behind.
        EXPECT_EQ(regOpenKey(hklm, u"Software", handle), regFileNotFound);

        RegistryDisposition disposition {};
        ASSERT_EQ(regCreateKey(hklm, u"Software\\Apps\\Korvalo", handle, &disposition), regSuccess);
        EXPECT_EQ(disposition, RegistryDisposition::createdNewKey);
        ASSERT_EQ(regCreateKey(hklm, u"Software\\Apps\\Korvalo", handle, &disposition), regSuccess);
        EXPECT_EQ(disposition, RegistryDisposition::openedExistingKey);
        // The parent already exists; only the last component is new.
        ASSERT_EQ(regCreateKey(hklm, u"Software\\Apps\\Other", handle, &disposition), regSuccess);
        EXPECT_EQ(disposition, RegistryDisposition::createdNewKey);

        // The parents made on the way are full keys that can be opened by themselves.
        for (const auto* path : { u"Software", u"Software\\Apps", u"Software\\Apps\\Korvalo" })
            EXPECT_EQ(regOpenKey(hklm, path, handle), regSuccess) << toUtf8(path);
        // Roots are separate trees.
        EXPECT_EQ(regOpenKey(RegistryRoot::currentUser, u"Software", handle), regFileNotFound);
    }

    TEST_F(RegistryTest, PathsRelativeToAHandleAndTheEmptyPath)
    {
        RegistryHandle software = create(u"Software");
        RegistryHandle apps;
        // The path is taken from the handle's key, so this makes Software\Apps\Korvalo, which is
        // opened below by its full path.
        ASSERT_EQ(regCreateKey(software, u"Apps\\Korvalo", apps), regSuccess);
        ASSERT_EQ(regSetValue(apps, u"V", regDword, dword(7)), regSuccess);

        RegistryHandle same;
        ASSERT_EQ(regOpenKey(hklm, u"Software\\Apps\\Korvalo", same), regSuccess);
        std::uint32_t type = 0;
        Bytes data;
        ASSERT_EQ(read(same, u"V", type, data), regSuccess);
        EXPECT_EQ(data, dword(7));

        RegistryHandle itself;
        // An empty path names the starting point itself. With a handle that is the same key, and
        // with a root, as further down, it is the root whose subkeys can be listed.
        ASSERT_EQ(regOpenKey(same, u"", itself), regSuccess);
        EXPECT_EQ(read(itself, u"V", type, data), regSuccess);
        RegistryHandle root;
        ASSERT_EQ(regOpenKey(hklm, u"", root), regSuccess);
        std::u16string name;
        ASSERT_EQ(regEnumKey(root, 0, name), regSuccess);
        EXPECT_EQ(name, u"Software");
    }

    TEST_F(RegistryTest, FoldingIsCaseInsensitiveForLatinGreekAndCyrillic)
    {
        struct Case {
            std::u16string_view a;
            std::u16string_view b;
            bool same;
        };
        // The pairs marked false are traps for simple arithmetic. Capitals and small letters in
        // ASCII and Latin-1 lie 0x20 apart, but so do "[" and "{" (0x5B and 0x7B) and the
        // multiplication and division signs (0xD7 and 0xF7). Sharp s is not expanded to two
        // letters.
        const Case cases[] = {
            { u"Korvalo", u"kORVALO", true },
            { u"\u00C4\u00D6\u00DC\u00C0\u00DE", u"\u00E4\u00F6\u00FC\u00E0\u00FE", true }, // Latin-1
            { u"\u0178", u"\u00FF", true }, // Y diaeresis
            { u"\u0100\u0141\u0179\u0150", u"\u0101\u0142\u017A\u0151", true }, // Latin Extended-A
            { u"\u0416\u0401", u"\u0436\u0451", true }, // Cyrillic
            { u"\u03A3\u0394", u"\u03C3\u03B4", true }, // Greek
            { u"\u00D7", u"\u00F7", false }, // multiplication and division signs are not a pair
            { u"\u00DF", u"ss", false }, { u"a[", u"a{", false },
            { u"\u0138", u"\u0139", false }, // kra has no capital; the pairs after it start odd
        };
        for (const Case& c : cases) {
            EXPECT_EQ(foldRegistryName(c.a) == foldRegistryName(c.b), c.same) << toUtf8(c.a);
        }
    }

    TEST_F(RegistryTest, KeysAndValuesMatchWhateverTheCaseAndKeepTheirSpelling)
    {
        RegistryHandle key = create(u"Software\\\u00C4pps\\Korvalo");
        // The bytes are the UTF-16 letter t and its terminator, two bytes each.
        ASSERT_EQ(regSetValue(key, u"ShowTime", regSz, Bytes { 't', 0, 0, 0 }), regSuccess);

        RegistryHandle other;
        ASSERT_EQ(regOpenKey(hklm, u"SOFTWARE\\\u00E4PPS\\korvalo", other), regSuccess);
        std::uint32_t type = 0;
        Bytes data;
        ASSERT_EQ(read(other, u"SHOWTIME", type, data), regSuccess);
        // Writing under another spelling replaces the value and keeps the first spelling.
        ASSERT_EQ(regSetValue(other, u"showtime", regDword, dword(1)), regSuccess);
        std::u16string name;
        ASSERT_EQ(regEnumValue(key, 0, name, &type, nullptr, nullptr), regSuccess);
        EXPECT_EQ(name, u"ShowTime");
        EXPECT_EQ(type, regDword);
        // There is no second value, so the write under another spelling replaced the first and did
        // not add one beside it.
        EXPECT_EQ(regEnumValue(key, 1, name, nullptr, nullptr, nullptr), regNoMoreItems);

        RegistryDisposition disposition {};
        // Create folds names just as open does. Otherwise a second key that differs only in case
        // would appear here.
        ASSERT_EQ(regCreateKey(hklm, u"software\\\u00E4pps", other, &disposition), regSuccess);
        EXPECT_EQ(disposition, RegistryDisposition::openedExistingKey);
        RegistryHandle software = create(u"Software");
        ASSERT_EQ(regEnumKey(software, 0, name), regSuccess);
        EXPECT_EQ(name, u"\u00C4pps");
    }

    TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytesExactly)
    {
        struct Case {
            const char* what;
            std::uint32_t type;
            Bytes data;
        };
        // The type is only a label stored with the bytes. A string of odd length, a dword of two
        // bytes and an unknown type number must all come back unchanged, without padding, an added
        // terminator or a refusal.
        const Case cases[] = {
            { "string", regSz, { 'h', 0, 'i', 0, 0, 0 } },
            { "string without terminator, odd size", regSz, { 'h', 0, 'i' } },
            { "empty string", regSz, { 0, 0 } },
            { "expandable string", regExpandSz, { '%', 0, 'X', 0, '%', 0, 0, 0 } },
            { "dword", regDword, dword(0xFFFFFFFF) },
            { "short dword", regDword, { 5, 0 } },
            { "multi string", regMultiSz, { 'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0 } },
            { "binary with zeros", regBinary, { 0, 1, 0, 0xFF, 0 } },
            { "empty binary", regBinary, {} },
            { "unnamed type", 0x1234, { 9 } },
        };
        RegistryHandle key = create(u"Types");
        for (const Case& c : cases) {
            // The same name is used in each round, so a write must also replace the type and
            // length left by the case before. The empty binary, for instance, follows five bytes.
            ASSERT_EQ(regSetValue(key, u"Value", c.type, c.data), regSuccess) << c.what;
            std::uint32_t type = 0;
            Bytes data;
            ASSERT_EQ(read(key, u"Value", type, data), regSuccess) << c.what;
            EXPECT_EQ(type, c.type) << c.what;
            EXPECT_EQ(data, c.data) << c.what;
        }
    }

    TEST_F(RegistryTest, QueryReportsTheSizeAndRefusesTooSmallBuffers)
    {
        RegistryHandle key = create(u"Sizes");
        const Bytes stored { 1, 2, 3, 4, 5, 6 };
        ASSERT_EQ(regSetValue(key, u"Data", regBinary, stored), regSuccess);

        std::uint32_t type = 0;
        std::uint32_t size = 0;
        // Without a buffer the query succeeds and reports the size, whatever the size variable
        // held before.
        EXPECT_EQ(regQueryValue(key, u"Data", &type, nullptr, &size), regSuccess);
        EXPECT_EQ(size, 6u);
        EXPECT_EQ(type, regBinary);

        Bytes buffer(5, 0xAA);
        size = 5;
        EXPECT_EQ(regQueryValue(key, u"Data", &type, buffer.data(), &size), regMoreData);
        // After a refusal the size is the one needed, so the caller can enlarge the buffer and ask
        // again.
        EXPECT_EQ(size, 6u);
        EXPECT_EQ(buffer, Bytes(5, 0xAA)) << "a refused buffer is left alone";

        // The buffer is larger than the value. On return the size drops from 8, the room
        // available, to 6, the bytes written.
        buffer.assign(8, 0xAA);
        size = 8;
        EXPECT_EQ(regQueryValue(key, u"Data", nullptr, buffer.data(), &size), regSuccess);
        EXPECT_EQ(size, 6u);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 6), stored);

        // A buffer without a size is refused, because the call could not know how much room there
        // is.
        EXPECT_EQ(regQueryValue(key, u"Data", &type, buffer.data(), nullptr), regInvalidParameter);
        EXPECT_EQ(regQueryValue(key, u"Missing", &type, nullptr, &size), regFileNotFound);
        EXPECT_EQ(regQueryValue(key, u"Data", nullptr, nullptr, nullptr), regSuccess) << "existence check";
    }

    TEST_F(RegistryTest, KeyInformationCountsInUtf16Units)
    {
        RegistryHandle key = create(u"Info");
        RegistryKeyInfo info;
        ASSERT_EQ(regQueryInfoKey(key, info), regSuccess);
        EXPECT_EQ(info.subKeyCount, 0u);
        EXPECT_EQ(info.maxValueDataBytes, 0u);

        create(u"Info\\Short");
        create(u"Info\\Longer\\Deeper\\NotCounted"); // only direct subkeys count
        create(u"Info\\\U0001F511\u00E9"); // three UTF-16 units, seven UTF-8 bytes
        ASSERT_EQ(regSetValue(key, u"A", regBinary, Bytes(10, 1)), regSuccess);
        ASSERT_EQ(regSetValue(key, u"\u00E9\u00E9\u00E9\u00E9", regDword, dword(1)), regSuccess);
        // An empty value counts as a value and its name counts for the longest name, but it adds
        // no data bytes.
        ASSERT_EQ(regSetValue(key, u"Empty", regSz, Bytes {}), regSuccess);

        ASSERT_EQ(regQueryInfoKey(key, info), regSuccess);
        EXPECT_EQ(info.subKeyCount, 3u);
        EXPECT_EQ(info.maxSubKeyNameLength, 6u); // "Longer"
        EXPECT_EQ(info.valueCount, 3u);
        EXPECT_EQ(info.maxValueNameLength, 5u); // "Empty"; the accented name is 4 units, 8 bytes
        EXPECT_EQ(info.maxValueDataBytes, 10u);

        RegistryHandle emoji;
        // The key was made with a small e acute and is opened with the capital. Folding must
        // change that letter and leave the surrogate pair before it intact.
        ASSERT_EQ(regOpenKey(key, u"\U0001F511\u00C9", emoji), regSuccess);
        // The key gets a parent of its own, since "Longer" with its six units would hide the
        // length measured here. Two characters outside the basic plane take two units each, which
        // makes four.
        RegistryHandle longName = create(u"Info2\\\U0001F511\U0001F511");
        RegistryHandle parent;
        ASSERT_EQ(regOpenKey(hklm, u"Info2", parent), regSuccess);
        ASSERT_EQ(regQueryInfoKey(parent, info), regSuccess);
        EXPECT_EQ(info.maxSubKeyNameLength, 4u);
    }

    TEST_F(RegistryTest, EnumerationOrdersSubkeysByNameAndValuesByFirstWrite)
    {
        RegistryHandle key = create(u"Enum");
        // The names are created out of order, so the sorted result below cannot simply be the
        // order of creation.
        for (const auto* name : { u"gamma", u"Alpha", u"beta" })
            create(std::u16string(u"Enum\\") + name);
        for (const auto* name : { u"Zulu", u"alpha", u"Mike" })
            ASSERT_EQ(regSetValue(key, name, regDword, dword(1)), regSuccess);
        ASSERT_EQ(regSetValue(key, u"ZULU", regDword, dword(2)), regSuccess); // rewrite keeps its place

        std::vector<std::u16string> keys;
        std::u16string name;
        std::uint32_t index = 0;
        RegResult result;
        while ((result = regEnumKey(key, index++, name)) == regSuccess)
            keys.push_back(name);
        // The loop ends on any result other than success. This check tells the end of the list
        // from a real error.
        EXPECT_EQ(result, regNoMoreItems);
        EXPECT_EQ(keys, (std::vector<std::u16string> { u"Alpha", u"beta", u"gamma" }));

        std::vector<std::u16string> values;
        index = 0;
        std::uint32_t type = 0;
        std::uint8_t data[4] = {};
        std::uint32_t size = sizeof data;
        while ((result = regEnumValue(key, index++, name, &type, data, &size)) == regSuccess) {
            values.push_back(name);
            // The call overwrites the size with the length of the value, so the full room must be
            // given again before the next round.
            size = sizeof data;
        }
        EXPECT_EQ(result, regNoMoreItems);
        EXPECT_EQ(values, (std::vector<std::u16string> { u"Zulu", u"alpha", u"Mike" }));

        // Enumeration follows the same rule as a query: a buffer that is too small is refused and
        // the needed size is reported.
        size = 2;
        EXPECT_EQ(regEnumValue(key, 0, name, &type, data, &size), regMoreData);
        EXPECT_EQ(size, 4u);
    }

    TEST_F(RegistryTest, DeletingAKeyTakesItsSubtreeAndNothingBeside)
    {
        // The siblings of B are chosen to sit next to its subtree. In character order "[" (0x5B)
        // and "]" (0x5D) lie on either side of the backslash (0x5C), so a delete by name range or
        // bare prefix with wrong bounds would take them too.
        for (const auto* path : { u"Top\\B\\C\\D", u"Top\\B2", u"Top\\B]", u"Top\\B[", u"Other\\B" })
            ASSERT_EQ(regSetValue(create(path), u"V", regDword, dword(1)), regSuccess);
        // Opened before the delete and kept, so that the checks below can use a handle whose key
        // has gone.
        RegistryHandle stale = create(u"Top\\B\\C");

        EXPECT_EQ(regDeleteKey(hklm, u"top\\b"), regSuccess);
        RegistryHandle handle;
        for (const auto* gone : { u"Top\\B", u"Top\\B\\C", u"Top\\B\\C\\D" })
            EXPECT_EQ(regOpenKey(hklm, gone, handle), regFileNotFound);
        for (const auto* kept : { u"Top", u"Top\\B2", u"Top\\B]", u"Top\\B[", u"Other\\B" }) {
            ASSERT_EQ(regOpenKey(hklm, kept, handle), regSuccess);
        }
        // The handle still holds the last key of the loop, Other\B, and its value must have
        // survived as well.
        EXPECT_EQ(regQueryValue(handle, u"V", nullptr, nullptr, nullptr), regSuccess);

        // A handle on a deleted key says so, and writes through it go nowhere.
        std::u16string name;
        RegistryKeyInfo info;
        EXPECT_EQ(regSetValue(stale, u"V", regDword, dword(2)), regKeyDeleted);
        EXPECT_EQ(regQueryValue(stale, u"V", nullptr, nullptr, nullptr), regKeyDeleted);
        EXPECT_EQ(regEnumKey(stale, 0, name), regKeyDeleted);
        EXPECT_EQ(regQueryInfoKey(stale, info), regKeyDeleted);
        EXPECT_EQ(regCreateKey(stale, u"New", handle), regKeyDeleted);

        // The same name makes a new, empty key which the old handle does not reach.
        RegistryHandle again = create(u"Top\\B\\C");
        ASSERT_EQ(regQueryInfoKey(again, info), regSuccess);
        EXPECT_EQ(info.valueCount, 0u);
        // A handle belongs to the key it was opened on and not to the path, so a new key at the
        // same path does not revive it.
        EXPECT_EQ(regQueryValue(stale, u"V", nullptr, nullptr, nullptr), regKeyDeleted);

        EXPECT_EQ(regDeleteKey(hklm, u"Top\\Missing"), regFileNotFound);
        RegistryHandle top;
        ASSERT_EQ(regOpenKey(hklm, u"Top", top), regSuccess);
        EXPECT_EQ(regDeleteKey(top, u"B2"), regSuccess);
        EXPECT_EQ(regOpenKey(hklm, u"Top\\B2", handle), regFileNotFound);
    }

    TEST_F(RegistryTest, DeletingAValue)
    {
        RegistryHandle key = create(u"Values");
        ASSERT_EQ(regSetValue(key, u"Keep", regDword, dword(1)), regSuccess);
        ASSERT_EQ(regSetValue(key, u"Drop", regDword, dword(2)), regSuccess);
        EXPECT_EQ(regDeleteValue(key, u"DROP"), regSuccess);
        // The name was already removed under another spelling, so a second delete finds nothing.
        // This is an error and not a silent success.
        EXPECT_EQ(regDeleteValue(key, u"Drop"), regFileNotFound);
        EXPECT_EQ(regQueryValue(key, u"Drop", nullptr, nullptr, nullptr), regFileNotFound);
        EXPECT_EQ(regQueryValue(key, u"Keep", nullptr, nullptr, nullptr), regSuccess);
    }

    TEST_F(RegistryTest, MalformedArgumentsAreRefused)
    {
        RegistryHandle key = create(u"Valid");
        // One unit over the limit for a single name. The name of exactly the limit is accepted
        // below.
        const std::u16string tooLong(maxKeyNameUnits + 1, u'k');
        // The length of 3 is needed. Without it the string would end at the embedded zero and be
        // just "a".
        const std::u16string withNul(u"a\0b", 3);
        // Half of a surrogate pair is not valid UTF-16 and has no UTF-8 form.
        const std::u16string loneSurrogate(1, char16_t(0xD800));
        for (const std::u16string& path : { std::u16string(u"\\Leading"), std::u16string(u"Trailing\\"),
                 std::u16string(u"Double\\\\Slash"), tooLong, withNul, loneSurrogate }) {
            RegistryHandle handle;
            EXPECT_EQ(regCreateKey(hklm, path, handle), regInvalidParameter);
            EXPECT_EQ(regOpenKey(hklm, path, handle), regInvalidParameter);
            // Open and delete give the same refusal as create, so a malformed path is told apart
            // from a well-formed one that does not exist.
            EXPECT_EQ(regDeleteKey(hklm, path), regInvalidParameter);
        }
        EXPECT_EQ(regCreateKey(hklm, std::u16string(maxKeyNameUnits, u'k'), key), regSuccess)
            << "the limit itself";
        EXPECT_EQ(regDeleteKey(hklm, u""), regInvalidParameter) << "a root is never deleted";
        EXPECT_EQ(regSetValue(key, withNul, regDword, dword(1)), regInvalidParameter);
        EXPECT_EQ(regSetValue(key, u"Big", regBinary, Bytes(maxValueDataBytes + 1)), regInvalidParameter);

        // Never opened, so calls through it must report an invalid handle and not a missing key.
        RegistryHandle closed;
        std::u16string name;
        EXPECT_EQ(regSetValue(closed, u"V", regDword, dword(1)), regInvalidHandle);
        EXPECT_EQ(regEnumKey(closed, 0, name), regInvalidHandle);
        // A root number that the registry does not know is treated like a bad handle.
        EXPECT_EQ(regOpenKey(static_cast<RegistryRoot>(0x80000009), u"X", closed), regInvalidHandle);
    }

    TEST_F(RegistryTest, HandlesCloseOnceAndMove)
    {
        RegistryHandle key = create(u"Handles");
        RegistryHandle moved = std::move(key);
        EXPECT_FALSE(key.isOpen()); // NOLINT(bugprone-use-after-move): moving must leave it closed
        EXPECT_TRUE(moved.isOpen());
        EXPECT_EQ(regCloseKey(moved), regSuccess);
        // The first close leaves the handle closed, so a second one is reported and has no key to
        // release.
        EXPECT_EQ(regCloseKey(moved), regInvalidHandle);

        // Handles belong to the database they were opened in.
        RegistryHandle before = create(u"Handles");
        // Another database becomes the registry while the handle is still open. A write through it
        // must fail and not land in either file.
        setRegistryPath((folder_ / "other.db").string());
        EXPECT_EQ(regSetValue(before, u"V", regDword, dword(1)), regInvalidHandle);
    }

    TEST_F(RegistryTest, WithoutADatabaseEveryCallSaysSo)
    {
        // An empty path removes the one set by the fixture, after which the environment variable
        // decides. It is unset too, so that no database is named at all.
        setRegistryPath("");
        const char* saved = std::getenv(registryPathVariable);
        // The text is copied because the pointer from getenv may become invalid once the
        // environment changes. Later the pointer is only tested for null, to choose between
        // restoring and unsetting.
        const std::string restore = saved ? saved : "";
        unsetenv(registryPathVariable);
        RegistryHandle handle;
        EXPECT_EQ(regCreateKey(hklm, u"Any", handle), regCantOpen);

        // SQLite creates a missing file but not a missing folder, and the registry does not make
        // the folder either.
        setRegistryPath((folder_ / "no-such-folder" / "registry.db").string());
        EXPECT_EQ(regCreateKey(hklm, u"Any", handle), regCantOpen);

        setRegistryPath("");
        // With no path set, the variable alone is enough to name the database.
        setenv(registryPathVariable, database_.c_str(), 1);
        EXPECT_EQ(regCreateKey(hklm, u"FromEnvironment", handle), regSuccess);
        if (saved)
            setenv(registryPathVariable, restore.c_str(), 1);
        else
            unsetenv(registryPathVariable);
    }

    TEST_F(RegistryTest, AFileThatIsNoDatabaseIsRefusedAndLeftAlone)
    {
        setRegistryPath((folder_ / "garbage.db").string());
        const std::string garbage(4096, 'x');
        {
            // The inner block closes the stream, so the bytes have reached the file before the
            // registry call opens it.
            std::ofstream out(folder_ / "garbage.db", std::ios::binary);
            out << garbage;
        }
        RegistryHandle handle;
        EXPECT_EQ(regCreateKey(hklm, u"Any", handle), regCantOpen);
        std::ifstream in(folder_ / "garbage.db", std::ios::binary);
        // The content must be the same as before, which shows that the refused file was neither
        // emptied nor turned into a new database.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
    }

    TEST_F(RegistryTest, SettingThePathAgainFollowsAReplacedDatabase)
    {
        ASSERT_EQ(regSetValue(create(u"Before"), u"V", regDword, dword(1)), regSuccess);
        // SQLite may keep recent changes in the "-wal" file beside the database, with "-shm" as
        // its index. All three go, so nothing of the old content can be recovered. Removing a file
        // that does not exist is no error here.
        for (const char* suffix : { "", "-wal", "-shm" })
            std::filesystem::remove(database_ + suffix);
        // The path is the same as before, yet setting it must drop the open connection. Otherwise
        // calls would go on using the deleted file, which stays readable while it is open, and
        // "Before" would still be found.
        setRegistryPath(database_);
        RegistryHandle handle;
        EXPECT_EQ(regOpenKey(hklm, u"Before", handle), regFileNotFound);
        EXPECT_TRUE(std::filesystem::exists(database_));
    }

    TEST_F(RegistryTest, HandlesWorkFromOtherThreads)
    {
        RegistryHandle key = create(u"Threads");
        std::thread writer(
            [&key] { EXPECT_EQ(regSetValue(key, u"FromThread", regDword, dword(3)), regSuccess); });
        // The join comes before the read, so the write has finished and the handle is not in use
        // by two threads.
        writer.join();
        std::uint32_t type = 0;
        Bytes data;
        ASSERT_EQ(read(key, u"FromThread", type, data), regSuccess);
        EXPECT_EQ(data, dword(3));
    }

    TEST_F(RegistryTest, ThreadsWritingAtOnceAllSucceed)
    {
        // One handle is used by all the workers at once, while each also opens a key of its own in
        // every round.
        RegistryHandle shared = create(u"Threads\\Shared");
        constexpr int threads = 4;
        constexpr std::uint32_t rounds = 100;
        std::vector<std::thread> workers;
        for (int worker = 0; worker < threads; ++worker) {
            // The worker number is captured by value because the loop goes on changing it. The
            // shared handle is captured by reference and outlives the threads, which are joined
            // below.
            workers.emplace_back([&shared, worker] {
                // The number is turned into a single digit, so the names stay distinct for at most
                // ten threads.
                const std::u16string own = u"Threads\\Worker" + std::u16string(1, char16_t(u'0' + worker));
                for (std::uint32_t round = 0; round < rounds; ++round) {
                    RegistryHandle mine;
                    // A failed ASSERT returns only from this lambda. It ends the one worker, and
                    // the test is still marked as failed.
                    ASSERT_EQ(regCreateKey(hklm, own, mine), regSuccess);
                    ASSERT_EQ(regSetValue(mine, u"Round", regDword, dword(round)), regSuccess);
                    ASSERT_EQ(regSetValue(shared, u"Last", regDword, dword(round)), regSuccess);
                    std::uint32_t size = 0;
                    ASSERT_EQ(regQueryValue(shared, u"Last", nullptr, nullptr, &size), regSuccess);
                    // Another thread may have written last, so only the size is certain here and
                    // not the value.
                    ASSERT_EQ(size, 4u);
                }
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        for (int worker = 0; worker < threads; ++worker) {
            RegistryHandle mine;
            ASSERT_EQ(regOpenKey(hklm, u"Threads\\Worker" + std::u16string(1, char16_t(u'0' + worker)), mine),
                regSuccess);
            std::uint32_t type = 0;
            Bytes data;
            ASSERT_EQ(read(mine, u"Round", type, data), regSuccess);
            // Only its own worker wrote this key, so the value is that of the last round, 99.
            EXPECT_EQ(data, dword(rounds - 1));
        }
    }

    // --- several processes at once -------------------------------------------------------------

    std::string hammerProgram()
    {
        return std::string(KV_BINARY_DIR) + "/tests/platform/kernel/registry-hammer/registry-hammer";
    }

    // Starts the program with the database, a worker number and an iteration count as arguments.
    // Returns its process id, or -1 when it could not be started. The caller must wait for the
    // process with waitForExit.
    pid_t startHammer(const std::string& database, int worker, int iterations)
    {
        // These strings are named locals because the argument list only points into them, and they
        // must live until the spawn call returns.
        const std::string program = hammerProgram();
        const std::string workerText = std::to_string(worker);
        const std::string iterationText = std::to_string(iterations);
        // The list must end with a null pointer. The casts are needed because posix_spawn takes
        // pointers to non-const characters.
        std::vector<char*> arguments { const_cast<char*>(program.c_str()),
            const_cast<char*>(database.c_str()), const_cast<char*>(workerText.c_str()),
            const_cast<char*>(iterationText.c_str()), nullptr };
        pid_t pid = -1;
        // posix_spawn returns an error number and does not set errno, so zero is the only success.
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0)
            return -1;
        return pid;
    }

    // Returns the exit code, or 128 plus the signal number when a signal ended the process, as
    // shells do. SIGKILL is 9 and gives 137. A failed wait gives -1.
    int waitForExit(pid_t pid)
    {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string integrityCheck(const std::string& database)
    {
        sqlite3* db = nullptr;
        std::string answer = "cannot open";
        // Opened read-only, so a missing file is reported and not created by the check.
        if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            // SQLite answers with a single row "ok" when it finds no damage. The text belongs to
            // the statement, so it is copied into the answer before the statement is finalized.
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK
                && sqlite3_step(statement) == SQLITE_ROW)
                answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
        }
        // The statement has to be finalized first, or SQLite refuses to close. A failed open
        // usually leaves a handle as well, so the close is outside the branch, and both calls
        // accept null.
        sqlite3_close(db);
        return answer;
    }

    TEST_F(RegistryTest, ConcurrentProcessesLeaveAConsistentRegistry)
    {
        ASSERT_TRUE(std::filesystem::exists(hammerProgram())) << hammerProgram();
        create(u"Hammer"); // the database exists before the workers race for it
        constexpr int workers = 3;
        constexpr int iterations = 150;
        std::vector<pid_t> pids;
        for (int worker = 1; worker <= workers; ++worker) {
            pids.push_back(startHammer(database_, worker, iterations));
            ASSERT_GT(pids.back(), 0);
        }
        // All the processes must have ended before the checks below, as these expect final values.
        for (const pid_t pid : pids)
            EXPECT_EQ(waitForExit(pid), 0);

        EXPECT_EQ(integrityCheck(database_), "ok");
        RegistryHandle shared;
        ASSERT_EQ(regOpenKey(hklm, u"Hammer\\Shared", shared), regSuccess);
        std::uint32_t type = 0;
        Bytes counter;
        Bytes text;
        ASSERT_EQ(read(shared, u"Counter", type, counter), regSuccess);
        ASSERT_EQ(counter.size(), 4u);
        // Puts the little-endian bytes back together, the reverse of dword. The top byte is cast
        // first because shifting a byte of 128 or more by 24 would overflow an int.
        const std::uint32_t stamp
            = counter[0] | (counter[1] << 8) | (counter[2] << 16) | (std::uint32_t(counter[3]) << 24);
        // The stamp carries the worker times 1,000,000 plus the iteration, so 2000149 means worker
        // 2 at iteration 149. Which worker wrote last is not known, so the test only asks that
        // both parts are in range.
        EXPECT_GE(stamp / 1000000, 1u);
        EXPECT_LE(stamp / 1000000, std::uint32_t(workers));
        EXPECT_LT(stamp % 1000000, std::uint32_t(iterations));
        ASSERT_EQ(read(shared, u"Text", type, text), regSuccess);
        EXPECT_EQ(type, regSz);
        // An even length means whole UTF-16 units, and the zero at the end belongs to the
        // terminator.
        EXPECT_EQ(text.size() % 2, 0u);
        EXPECT_EQ(text.back(), 0);

        for (int worker = 1; worker <= workers; ++worker) {
            for (int slot = 0; slot < 4; ++slot) {
                RegistryHandle own;
                const std::string path
                    = "Hammer\\Worker" + std::to_string(worker) + "\\Slot" + std::to_string(slot);
                // The path is plain ASCII, so copying it character by character gives correct
                // UTF-16.
                ASSERT_EQ(regOpenKey(hklm, std::u16string(path.begin(), path.end()), own), regSuccess)
                    << path;
                Bytes last;
                ASSERT_EQ(read(own, u"Last", type, last), regSuccess);
                // The last iteration below 150 whose remainder by 4 is the slot. For slot 2, (149
                // - 2) % 4 is 3 and 149 - 3 is 146. Slots 0, 1 and 3 give 148, 149 and 147.
                const int lastUse = iterations - 1 - (iterations - 1 - slot) % 4;
                EXPECT_EQ(last, dword(std::uint32_t(lastUse))) << path;
            }
        }
    }

    TEST_F(RegistryTest, AKilledWriterLeavesTheDatabaseWhole)
    {
        ASSERT_TRUE(std::filesystem::exists(hammerProgram())) << hammerProgram();
        create(u"Hammer");
        // With a count of 0 the program has to keep running until it is killed, since the check
        // below expects death by signal and not a normal exit.
        const pid_t pid = startHammer(database_, 9, 0);
        ASSERT_GT(pid, 0);
        // Gives the program time to make the shared key and write the counter, both of which are
        // read at the end.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, SIGKILL);
        EXPECT_EQ(waitForExit(pid), 128 + SIGKILL);

        EXPECT_EQ(integrityCheck(database_), "ok");
        // New writes must still succeed, so the killed process may leave neither a lock nor a
        // half-done change that blocks others.
        RegistryHandle after = create(u"Hammer\\After");
        EXPECT_EQ(regSetValue(after, u"V", regDword, dword(5)), regSuccess);
        RegistryHandle shared;
        ASSERT_EQ(regOpenKey(hklm, u"Hammer\\Shared", shared), regSuccess);
        std::uint32_t type = 0;
        Bytes counter;
        ASSERT_EQ(read(shared, u"Counter", type, counter), regSuccess);
        // The counter has its full four bytes, whichever write the kill interrupted.
        EXPECT_EQ(counter.size(), 4u);
    }

} // namespace
} // namespace kv::kernel
