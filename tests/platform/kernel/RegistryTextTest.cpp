/*
 * Converts registry key paths, value data and type names between text and their stored forms, then
 * checks the order and content of a dumped registry. The first two tests call the conversion
 * functions directly and set up no database. The dump tests work on a fixture that holds a
 * temporary database: they seed it first, then read it back as a list of records or by opening
 * single keys. The dump test leans on the conversions too, since it names its start key by parsing
 * text and reads a DWORD back by formatting it.
 */
#include "platform/kernel/RegistryText.h"
#include "platform/kernel/DefaultRegistry.h"
#include "platform/kernel/Registry.h"
#include "tests/platform/kernel/RegistryTemporaryDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kv::kernel {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    TEST(RegistryKeyPathText, RootsAndPathsParse)
    {
        struct Case {
            std::string_view text;
            std::optional<RegistryKeyPath> expected;
        };
        // Root names match in either letter case and in short or long form. A bare root gives an
        // empty subkey, but a trailing or doubled backslash is refused because it leaves an empty
        // path component. Text comes in as UTF-8 and the subkey goes out as UTF-16.
        const Case cases[] = {
            { "HKLM\\Software\\Apps\\Korvalo",
                RegistryKeyPath { RegistryRoot::localMachine, u"Software\\Apps\\Korvalo" } },
            { "hkcu\\ControlPanel\\Owner",
                RegistryKeyPath { RegistryRoot::currentUser, u"ControlPanel\\Owner" } },
            { "HKEY_CURRENT_USER\\ControlPanel",
                RegistryKeyPath { RegistryRoot::currentUser, u"ControlPanel" } },
            { "HKCR", RegistryKeyPath { RegistryRoot::classesRoot, u"" } },
            { "HKLM\\\u00C4pps", RegistryKeyPath { RegistryRoot::localMachine, u"\u00C4pps" } },
            { "HKXX\\Software", std::nullopt },
            { "Software\\Apps", std::nullopt },
            { "HKLM\\", std::nullopt },
            { "HKLM\\A\\\\B", std::nullopt },
            { "", std::nullopt },
        };
        for (const Case& c : cases) {
            const auto parsed = parseRegistryKeyPath(c.text);
            // The assertion ends the test on a mismatch, so the block below can dereference both
            // optionals once it has checked one.
            ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
            if (parsed) {
                EXPECT_EQ(parsed->root, c.expected->root) << c.text;
                EXPECT_EQ(parsed->subKey, c.expected->subKey) << c.text;
            }
        }
        // Formatting writes the short root name, and adds no backslash when the subkey is empty;
        // "HKLM\\" would not parse again.
        EXPECT_EQ(formatRegistryKeyPath({ RegistryRoot::currentUser, u"ControlPanel\\Comm" }),
            "HKCU\\ControlPanel\\Comm");
        EXPECT_EQ(formatRegistryKeyPath({ RegistryRoot::localMachine, u"" }), "HKLM");
    }

    TEST(RegistryDataText, TextAndBytesConvertBothWays)
    {
        struct Case {
            std::uint32_t type;
            std::string text;
            Bytes bytes;
        };
        // Strings are little-endian UTF-16 with a zero unit at the end, so "Hi" takes 6 bytes and
        // the empty string still takes 2. In a multi-string each line gets its own zero unit and
        // one more closes the list: "a\nbc" is 4 + 6 + 2 = 12 bytes. Empty binary data has no
        // bytes at all.
        const Case cases[] = {
            { regSz, "Hi", { 'H', 0, 'i', 0, 0, 0 } },
            { regSz, "", { 0, 0 } },
            { regSz, "\u00E9", { 0xE9, 0, 0, 0 } },
            { regExpandSz, "%X%", { '%', 0, 'X', 0, '%', 0, 0, 0 } },
            { regDword, "4294967295", { 0xFF, 0xFF, 0xFF, 0xFF } },
            { regDword, "40", { 40, 0, 0, 0 } },
            { regMultiSz, "a\nbc", { 'a', 0, 0, 0, 'b', 0, 'c', 0, 0, 0, 0, 0 } },
            { regBinary, "00ff10", { 0, 0xFF, 0x10 } },
            { regBinary, "", {} },
        };
        for (const Case& c : cases) {
            // A refused text gives an empty optional, which compares unequal to any byte vector,
            // so it shows up here as a failure.
            EXPECT_EQ(encodeRegistryData(c.type, c.text), c.bytes) << c.text;
            EXPECT_EQ(formatRegistryData(c.type, c.bytes), c.text) << c.text;
        }
        // Accepted on input only, or shown in a fallback form.
        EXPECT_EQ(encodeRegistryData(regDword, "0x7B7B00"), (Bytes { 0x00, 0x7B, 0x7B, 0x00 }));
        EXPECT_EQ(encodeRegistryData(regBinary, "0A 0b"), (Bytes { 0x0A, 0x0B }));
        // Two bytes are too few for a DWORD, so they appear as plain hex in stored order, 05 then
        // 00.
        EXPECT_EQ(formatRegistryData(regDword, Bytes { 5, 0 }), "0500");
        EXPECT_EQ(formatRegistryData(regSz, Bytes { 'a', 0, 'b' }), "a") << "odd byte is dropped";
        // Formatting a string stops at the first zero unit, so the 'b' behind it is not shown.
        EXPECT_EQ(formatRegistryData(regSz, Bytes { 'a', 0, 0, 0, 'b', 0 }), "a");
        // 4294967296 is one more than 32 bits can hold, and "abc" has half a byte left over. An
        // empty line inside a multi-string is refused because its lone zero unit would read as the
        // end of the list.
        for (const auto& [type, text] :
            { std::pair { regDword, "4294967296" }, { regDword, "-1" }, { regDword, "" },
                { regDword, "12abc" }, { regBinary, "abc" }, { regBinary, "zz" }, { regMultiSz, "a\n\nb" } })
            EXPECT_FALSE(encodeRegistryData(type, text).has_value()) << text;

        EXPECT_EQ(registryTypeName(regMultiSz), "REG_MULTI_SZ");
        // A type without a name is shown by its number in hex.
        EXPECT_EQ(registryTypeName(0x1234), "REG_0x1234");
        EXPECT_EQ(parseRegistryTypeName("reg_dword"), regDword);
        EXPECT_FALSE(parseRegistryTypeName("REG_QWORD").has_value());
    }

    class RegistryDumpTest : public ::testing::Test {
    protected:
        // GoogleTest builds a new fixture object for each test, so this member exists before the
        // body runs and is destroyed after it.
        RegistryTemporaryDatabase registry_;
    };

    TEST_F(RegistryDumpTest, TheFactoryRegistryDumpsDepthFirst)
    {
        ASSERT_EQ(seedDefaultRegistry(5), regSuccess);
        // The exact list of paths below also shows that the second seeding added no keys under
        // ControlPanel.
        ASSERT_EQ(seedDefaultRegistry(5), regSuccess) << "seeding twice is harmless";

        std::vector<RegistryKeyRecord> records;
        // The start key is itself the first record, at index 0.
        ASSERT_EQ(dumpRegistryTree(*parseRegistryKeyPath("HKCU\\ControlPanel"), records), regSuccess);
        std::vector<std::string> paths;
        for (const auto& record : records)
            paths.push_back(record.path);
        // Each key comes before its subkeys, and a whole subtree before the next sibling, which is
        // why everything under Notifications precedes Owner. The checks further down index into
        // this order.
        const std::vector<std::string> expected {
            "HKCU\\ControlPanel",
            "HKCU\\ControlPanel\\Comm",
            "HKCU\\ControlPanel\\Notifications",
            "HKCU\\ControlPanel\\Notifications\\ShellOverrides", // 's' sorts before '{'
            "HKCU\\ControlPanel\\Notifications\\{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}",
            "HKCU\\ControlPanel\\Notifications\\{A877D65A-239C-47a7-9304-0D347F580408}",
            "HKCU\\ControlPanel\\Notifications\\{A877D65B-239C-47A7-9304-0D347F580408}",
            "HKCU\\ControlPanel\\Notifications\\{A877D660-239C-47A7-9304-0D347F580408}",
            "HKCU\\ControlPanel\\Owner",
        };
        EXPECT_EQ(paths, expected);

        ASSERT_EQ(records[1].values.size(), 1u);
        EXPECT_EQ(records[1].values[0].name, "AutoCnct");
        EXPECT_EQ(records[1].values[0].type, regDword);
        EXPECT_EQ(formatRegistryData(regDword, records[1].values[0].data), "1");
        // Records 4 to 7 are the four keys with names in braces; record 3, ShellOverrides, is left
        // out.
        for (std::size_t i = 4; i <= 7; ++i) {
            ASSERT_EQ(records[i].values.size(), 1u) << paths[i];
            EXPECT_EQ(records[i].values[0].name, "Options");
            EXPECT_EQ(records[i].values[0].data.size(), 4u);
        }
        ASSERT_EQ(records[8].values.size(), 1u);
        EXPECT_EQ(records[8].values[0].name, "Notes");
        // Two zero bytes are a lone terminator, the stored form of an empty string.
        EXPECT_EQ(records[8].values[0].data, (Bytes { 0, 0 }));

        RegistryHandle policy;
        EXPECT_EQ(regOpenKey(RegistryRoot::localMachine, u"Security\\Policies\\Shell", policy), regSuccess);
        EXPECT_EQ(regOpenKey(RegistryRoot::localMachine, u"Software\\Apps\\Korvalo", policy), regFileNotFound)
            << "the suite creates its own key";
        // The path itself is well formed, so the error comes from the absent key and not from
        // parsing.
        EXPECT_EQ(dumpRegistryTree(*parseRegistryKeyPath("HKLM\\Missing"), records), regFileNotFound);
    }

    TEST_F(RegistryDumpTest, TheOlderGenerationNamesItsRemindersClassPlainly)
    {
        // Seeding with 4 instead of 5 changes the key's name: the reminders class is called
        // Reminders here, and the braced name expected in the test above must be absent.
        ASSERT_EQ(seedDefaultRegistry(4), regSuccess);
        RegistryHandle reminders;
        EXPECT_EQ(regOpenKey(RegistryRoot::currentUser, u"ControlPanel\\Notifications\\Reminders", reminders),
            regSuccess);
        EXPECT_EQ(regOpenKey(RegistryRoot::currentUser,
                      u"ControlPanel\\Notifications\\{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}", reminders),
            regFileNotFound);
    }

} // namespace
} // namespace kv::kernel
