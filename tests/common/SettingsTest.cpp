/*
 * Checks that typed settings are read from and written to a registry key with the expected names,
 * encodings, limits and defaults. The helpers store() and stored() go straight to the registry
 * functions, so a test can plant raw bytes and read them through Settings, or write through
 * Settings and inspect the raw result. Checking each direction against raw bytes shows an error
 * that a getter and its setter share, which a plain round trip would hide. Most tests run a table
 * of cases in which a lambda picks the getter or setter. The last two use RegistryKey directly, on
 * keys under the current user root.
 */
#include "common/Settings.h"

#include "platform/kernel/Registry.h"
#include "tests/platform/kernel/RegistryTemporaryDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kv {
namespace {

    using namespace kernel;
    using Bytes = std::vector<std::uint8_t>;
    using namespace std::literals;

    // The default path for store() and stored(), which has to be the key that Settings opens. If
    // the two differed, planted values would go unread and the getters would just give their
    // defaults.
    constexpr std::u16string_view settingsPath = u"Software\\Apps\\Korvalo";

    // Lays the value out in little-endian order whatever the host's byte order, because each cast
    // keeps only the low eight bits of its shift. For example 0x00010005 becomes the bytes 5, 0,
    // 1, 0.
    Bytes dword(std::uint32_t value)
    {
        return { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
    }

    // UTF-16LE bytes of ASCII text, with or without the terminator.
    Bytes utf16(std::string_view text, bool terminated = true)
    {
        Bytes bytes;
        // A zero high byte is right for ASCII only. The view carries its own length, so an
        // embedded null is kept when the caller uses the sv suffix: "ab\0cd"sv gives five
        // characters, or 12 bytes with the terminator, where a plain literal would stop after
        // "ab".
        for (const char character : text)
            bytes.insert(bytes.end(), { static_cast<std::uint8_t>(character), 0 });
        if (terminated)
            bytes.insert(bytes.end(), { 0, 0 });
        return bytes;
    }

    // Type and bytes are compared together, so the right bytes under the wrong registry type still
    // fail a test. A default-constructed value, regNone with no data, stands for a missing value.
    struct Stored {
        std::uint32_t type = regNone;
        Bytes data;
        bool operator==(const Stored&) const = default;
    };

    // GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to
    // stay in the same namespace as Stored.
    void PrintTo(const Stored& stored, std::ostream* out)
    {
        *out << "type " << stored.type << " bytes";
        // The conversion to int makes the stream print a number; a std::uint8_t would come out as
        // a character.
        for (const auto byte : stored.data)
            *out << ' ' << int(byte);
    }

    // GoogleTest builds a new fixture object for each test, so registry_ is set up before the test
    // body runs and destroyed after it.
    class SettingsTest : public ::testing::Test {
    protected:
        // The ASSERT macros need a void function and return from this helper alone, so the calling
        // test goes on after a failure here. Table tests call it again and again for the same key,
        // so creating a key that already exists has to succeed too.
        static void store(std::u16string_view name, std::uint32_t type, const Bytes& data,
            RegistryRoot root = RegistryRoot::localMachine, std::u16string_view path = settingsPath)
        {
            RegistryHandle key;
            ASSERT_EQ(regCreateKey(root, path, key), regSuccess);
            ASSERT_EQ(regSetValue(key, name, type, data), regSuccess);
        }

        // The value as the registry holds it; type regNone when it is missing.
        static Stored stored(std::u16string_view name, RegistryRoot root = RegistryRoot::localMachine,
            std::u16string_view path = settingsPath)
        {
            Stored result;
            RegistryHandle key;
            std::uint32_t size = 0;
            // This first query passes no buffer and only learns the type and the size. On failure
            // a fresh Stored is returned instead of result, so nothing a failed call may have put
            // in result.type gets out.
            if (regOpenKey(root, path, key) != regSuccess
                || regQueryValue(key, name, &result.type, nullptr, &size) != regSuccess)
                return {};
            // The buffer must have the reported size before the second query copies the bytes into
            // it.
            result.data.resize(size);
            regQueryValue(key, name, &result.type, result.data.data(), &size);
            return result;
        }

        // Members are initialised in the order they are declared, and folder_ is bound to what
        // registry_ returns, so registry_ has to come first.
        RegistryTemporaryDatabase registry_;
        const std::filesystem::path& folder_ = registry_.folder();
    };

    // Shows that reading creates the key but leaves it empty: the default is handed to the caller
    // and not saved.
    TEST_F(SettingsTest, AGetterCreatesTheMissingKeyEmptyAndGivesDefaults)
    {
        RegistryHandle key;
        // Proves the starting point. If the key were already there, opening it after the getter
        // would say nothing about who created it.
        ASSERT_EQ(regOpenKey(RegistryRoot::localMachine, settingsPath, key), regFileNotFound);

        // The temporary Settings is gone at the end of this statement, so the key found next has
        // outlived the object that made it.
        EXPECT_TRUE(Settings().ShowTime());
        ASSERT_EQ(regOpenKey(RegistryRoot::localMachine, settingsPath, key), regSuccess);
        RegistryKeyInfo info;
        ASSERT_EQ(regQueryInfoKey(key, info), regSuccess);
        EXPECT_EQ(info.valueCount, 0u);
        EXPECT_EQ(info.subKeyCount, 0u);

        // This second object meets a key that already exists, so both ways of opening it are
        // covered. The handle opened above stays valid and is used to count the values once more.
        Settings settings;
        EXPECT_EQ(settings.AutoOffDelay(), 40u);
        EXPECT_EQ(settings.StartAfterInactivityDelay(), 4);
        EXPECT_EQ(regQueryInfoKey(key, info), regSuccess);
        EXPECT_EQ(info.valueCount, 0u) << "getters never write";
    }

    TEST_F(SettingsTest, EveryValueHasItsDefault)
    {
        // Results are widened to 64 bits so that flags, unsigned dwords and signed shorts fit one
        // table. A flag compares as 0 or 1, a large dword stays positive and a negative short
        // stays negative.
        struct Case {
            const char* name;
            std::function<std::int64_t(Settings&)> get;
            std::int64_t expected;
        };
        const Case numbers[] = {
            { "StartUp", [](Settings& s) { return s.StartUp(); }, false },
            { "StartUpDelay", [](Settings& s) { return s.StartUpDelay(); }, 5 },
            { "UseBackground", [](Settings& s) { return s.UseBackground(); }, false },
            { "StartUpAtPower", [](Settings& s) { return s.StartUpAtPower(); }, false },
            { "UseSkin", [](Settings& s) { return s.UseSkin(); }, false },
            { "ShowInfo", [](Settings& s) { return s.ShowInfo(); }, true },
            { "ShowTime", [](Settings& s) { return s.ShowTime(); }, true },
            { "ShowDate", [](Settings& s) { return s.ShowDate(); }, true },
            { "ShowBatt", [](Settings& s) { return s.ShowBatt(); }, true },
            { "ShowMem", [](Settings& s) { return s.ShowMem(); }, true },
            { "ShowMessage", [](Settings& s) { return s.ShowMessage(); }, false },
            { "ShowEmail", [](Settings& s) { return s.ShowEmail(); }, false },
            { "ShowCallInf", [](Settings& s) { return s.ShowCallInf(); }, false },
            { "ShowAlarm", [](Settings& s) { return s.ShowAlarm(); }, false },
            { "TextColor", [](Settings& s) { return s.TextColor(); }, 0 },
            { "InfoPlace", [](Settings& s) { return s.InfoPlace(); }, 1 },
            { "PowerOnDelay", [](Settings& s) { return s.PowerOnDelay(); }, 5 },
            { "AutoOff", [](Settings& s) { return s.AutoOff(); }, false },
            { "AutoOffDelay", [](Settings& s) { return s.AutoOffDelay(); }, 40 },
            { "SoundAutoOff", [](Settings& s) { return s.SoundAutoOff(); }, false },
            { "SoundLock", [](Settings& s) { return s.SoundLock(); }, true },
            { "UseNumericPad", [](Settings& s) { return s.UseNumericPad(); }, false },
            { "ButtonSound", [](Settings& s) { return s.ButtonSound(); }, false },
            { "DisableActiveSync", [](Settings& s) { return s.DisableActiveSync(); }, false },
            { "StartAfterInactivity", [](Settings& s) { return s.StartAfterInactivity(); }, false },
            { "InactivityShut", [](Settings& s) { return s.InactivityShut(); }, false },
            { "StartAfterInactivityDelay", [](Settings& s) { return s.StartAfterInactivityDelay(); }, 4 },
            { "HardReset", [](Settings& s) { return s.HardReset(); }, false },
            { "HardReset_Count", [](Settings& s) { return s.HardReset_Count(); }, 8 },
            { "FillScreen", [](Settings& s) { return s.FillScreen(); }, false },
            { "SoundNum", [](Settings& s) { return s.SoundNum(); }, 0 },
            { "OffBluetooth", [](Settings& s) { return s.OffBluetooth(); }, false },
            { "PasswordProtectOptions", [](Settings& s) { return s.PasswordProtectOptions(); }, false },
            { "PasswordScreenNote", [](Settings& s) { return s.PasswordScreenNote(); }, false },
            { "ShowShadow", [](Settings& s) { return s.ShowShadow(); }, false },
            { "ShowNotifySound", [](Settings& s) { return s.ShowNotifySound(); }, false },
            { "ShowRepeatSound", [](Settings& s) { return s.ShowRepeatSound(); }, false },
            { "MainDlgBackColor", [](Settings& s) { return s.MainDlgBackColor(); }, 0x007B7B00 },
            { "DisablePw", [](Settings& s) { return s.DisablePw(); }, false },
        };
        // There is no column for the expected value, because each of these strings defaults to the
        // empty string.
        const std::pair<const char*, std::function<std::u16string(Settings&)>> strings[] = {
            { "NotifyFile", [](Settings& s) { return s.NotifyFile(); } },
            { "CallFile", [](Settings& s) { return s.CallFile(); } },
            { "SmsFile", [](Settings& s) { return s.SmsFile(); } },
            { "OffFile", [](Settings& s) { return s.OffFile(); } },
            { "LockFile", [](Settings& s) { return s.LockFile(); } },
            { "KeypadFile", [](Settings& s) { return s.KeypadFile(); } },
            { "MailFile", [](Settings& s) { return s.MailFile(); } },
            { "SkinFile", [](Settings& s) { return s.SkinFile(); } },
            { "Path_Skin", [](Settings& s) { return s.Path_Skin(); } },
            { "Path_Background", [](Settings& s) { return s.Path_Background(); } },
            { "Path_Security", [](Settings& s) { return s.Path_Security(); } },
            { "Path_Over", [](Settings& s) { return s.Path_Over(); } },
        };
        // A key full of other values must not change any default: each getter reads its own name.
        store(u"Unrelated", regSz, utf16("a value longer than any other in the key"));
        // Made after the unrelated value is stored, and used for both loops, so the getters also
        // run one after another on one object without disturbing each other.
        Settings settings;
        for (const Case& c : numbers)
            EXPECT_EQ(c.get(settings), c.expected) << c.name;
        for (const auto& [name, get] : strings)
            EXPECT_EQ(get(settings), u"") << name;
    }

    TEST_F(SettingsTest, StoredValuesReadThroughTypesAndLimits)
    {
        // The stored name is separate from the getter, which lets a case store under another
        // spelling, such as "useskin", and read through UseSkin().
        struct Case {
            const char* what;
            std::u16string_view name;
            std::uint32_t type;
            Bytes data;
            std::function<std::int64_t(Settings&)> get;
            std::int64_t expected;
        };
        const auto showTime = [](Settings& s) -> std::int64_t { return s.ShowTime(); };
        const auto useSkin = [](Settings& s) -> std::int64_t { return s.UseSkin(); };
        const auto startUpDelay = [](Settings& s) -> std::int64_t { return s.StartUpDelay(); };
        const auto hardResetCount = [](Settings& s) -> std::int64_t { return s.HardReset_Count(); };
        // Where text decides a flag, several cases expect the opposite of the default, so falling
        // back to it would be noticed: UseSkin defaults to false and "true" must give true. The
        // dword flag cases expect the default whatever number is stored. A delay of 0xFFFFFFFF
        // counts as a huge unsigned number and is cut to 99 or 999. A short keeps the low half of
        // the dword, so 0x00010005 reads as 5, and 0xFFFF as -1.
        const Case cases[] = {
            { "flag true", u"UseSkin", regSz, utf16("true"), useSkin, true },
            { "flag false", u"ShowTime", regSz, utf16("false"), showTime, false },
            { "flag with a capital", u"UseSkin", regSz, utf16("True"), useSkin, false },
            { "flag as a digit", u"UseSkin", regSz, utf16("1"), useSkin, false },
            { "any other text is false", u"ShowTime", regSz, utf16(""), showTime, false },
            { "flag stored as a dword", u"UseSkin", regDword, dword(1), useSkin, false },
            { "dword flag gives its default", u"ShowTime", regDword, dword(0), showTime, true },
            { "flag text ends at the terminator", u"UseSkin", regSz, utf16("true\0x"sv), useSkin, true },
            { "flag without terminator", u"UseSkin", regSz, utf16("true", false), useSkin, true },
            { "value name case does not matter", u"useskin", regSz, utf16("true"), useSkin, true },
            { "delay under the limit", u"StartUpDelay", regDword, dword(99), startUpDelay, 99 },
            { "delay over the limit", u"StartUpDelay", regDword, dword(150), startUpDelay, 99 },
            { "zero passes", u"StartUpDelay", regDword, dword(0), startUpDelay, 0 },
            { "delay as text gives the default", u"StartUpDelay", regSz, utf16("7"), startUpDelay, 5 },
            { "negative power-on delay", u"PowerOnDelay", regDword, dword(0xFFFFFFFF),
                [](Settings& s) -> std::int64_t { return s.PowerOnDelay(); }, 99 },
            { "negative auto-off delay", u"AutoOffDelay", regDword, dword(0xFFFFFFFF),
                [](Settings& s) -> std::int64_t { return s.AutoOffDelay(); }, 999 },
            { "no limit on the colour", u"TextColor", regDword, dword(0x00FFFFFF),
                [](Settings& s) -> std::int64_t { return s.TextColor(); }, 0x00FFFFFF },
            { "short takes the low 16 bits", u"HardReset_Count", regDword, dword(0x00010005), hardResetCount,
                5 },
            { "short is sign-extended", u"HardReset_Count", regDword, dword(0x0000FFFF), hardResetCount, -1 },
            { "short stored as text", u"InfoPlace", regSz, utf16("2"),
                [](Settings& s) -> std::int64_t { return s.InfoPlace(); }, 1 },
            { "a dword shorter than four bytes", u"SoundNum", regDword, Bytes { 6 },
                [](Settings& s) -> std::int64_t { return s.SoundNum(); }, 6 },
            { "read-only colour", u"MainDlgBackColor", regDword, dword(0x00102030),
                [](Settings& s) -> std::int64_t { return s.MainDlgBackColor(); }, 0x00102030 },
        };
        for (const Case& c : cases) {
            store(c.name, c.type, c.data);
            // A new object for each case, so that nothing an earlier case read can be carried
            // over.
            Settings settings;
            EXPECT_EQ(c.get(settings), c.expected) << c.what;
            RegistryHandle key;
            ASSERT_EQ(regOpenKey(RegistryRoot::localMachine, settingsPath, key), regSuccess);
            // Cases share names and differ in type, so each one removes its value before the next.
            // An assertion that fails here ends the whole test, not just this case.
            ASSERT_EQ(regDeleteValue(key, c.name), regSuccess);
        }
    }

    TEST_F(SettingsTest, StringsReadUpToTheirTerminatorAndNeverPastTheData)
    {
        struct Case {
            const char* what;
            Bytes data;
            std::u16string expected;
        };
        // The length of the data and the terminator both bound the text, whichever comes first.
        // Five bytes hold two whole UTF-16 units and a stray byte, so the result is "ab"; with no
        // bytes at all there is not even a terminator to find.
        const Case cases[] = {
            { "plain", utf16("\\Sounds\\lock.wav"), u"\\Sounds\\lock.wav" },
            { "empty string", utf16(""), u"" },
            { "no bytes at all", {}, u"" },
            { "no terminator", utf16("ab", false), u"ab" },
            { "odd byte count", { 'a', 0, 'b', 0, 'c' }, u"ab" },
            { "text after the terminator", utf16("ab\0cd"sv), u"ab" },
        };
        for (const Case& c : cases) {
            // Alone in its key, the value is the longest one, so the read buffer is exactly its size.
            RegistryHandle root;
            ASSERT_EQ(regOpenKey(RegistryRoot::localMachine, u"", root), regSuccess);
            // Nothing has been stored on the first pass, so a failure to delete is no error and
            // the result is not checked. On later passes this removes the value of the case
            // before, along with its key.
            regDeleteKey(root, u"Software");
            store(u"LockFile", regSz, c.data);
            EXPECT_EQ(Settings().LockFile(), c.expected) << c.what;
        }
        // The bytes are the same as a valid string would have, so the registry type alone can
        // account for the empty result.
        store(u"LockFile", regBinary, utf16("binary"));
        EXPECT_EQ(Settings().LockFile(), u"");
    }

    TEST_F(SettingsTest, SettersStoreTheReadEncodingAndTheLimits)
    {
        struct Case {
            const char* what;
            std::function<bool(Settings&)> set;
            std::u16string_view name;
            Stored expected;
        };
        // Expected data is spelled out as raw bytes. The setters apply the limits before writing,
        // so 150 is stored as 99 and 5000 as 999. The short 40000 is 0x9C40, which is negative in
        // 16 bits and is stored sign-extended as 0xFFFF9C40. An empty string still writes its two
        // terminator bytes, so its data is not empty.
        const Case cases[] = {
            { "flag on", [](Settings& s) { return s.SetStartUp(true); }, u"StartUp",
                { regSz, utf16("true") } },
            { "flag off", [](Settings& s) { return s.SetShowTime(false); }, u"ShowTime",
                { regSz, utf16("false") } },
            { "limited dword", [](Settings& s) { return s.SetStartUpDelay(150); }, u"StartUpDelay",
                { regDword, dword(99) } },
            { "limited at 999", [](Settings& s) { return s.SetAutoOffDelay(5000); }, u"AutoOffDelay",
                { regDword, dword(999) } },
            { "unlimited dword", [](Settings& s) { return s.SetTextColor(0x00ABCDEF); }, u"TextColor",
                { regDword, dword(0x00ABCDEF) } },
            { "short cut to 16 bits and sign-extended",
                [](Settings& s) { return s.SetHardReset_Count(40000); }, u"HardReset_Count",
                { regDword, dword(0xFFFF9C40) } },
            { "negative short", [](Settings& s) { return s.SetInfoPlace(-1); }, u"InfoPlace",
                { regDword, dword(0xFFFFFFFF) } },
            { "empty string is its terminator", [](Settings& s) { return s.SetSkinFile(u""); }, u"SkinFile",
                { regSz, { 0, 0 } } },
            { "write-only string", [](Settings& s) { return s.SetBackgroundFile(u"\\My.jpg"); },
                u"BackgroundFile", { regSz, utf16("\\My.jpg") } },
        };
        for (const Case& c : cases) {
            Settings settings;
            EXPECT_TRUE(c.set(settings)) << c.what;
            // Reads the registry directly and not through the getter, which also makes it possible
            // to check BackgroundFile, the write-only value.
            EXPECT_EQ(stored(c.name), c.expected) << c.what;
        }
        Settings settings;
        // 40000 does not fit in a signed 16-bit number and comes back as 40000 - 65536 = -25536.
        EXPECT_EQ(settings.HardReset_Count(), -25536);
        EXPECT_EQ(settings.StartUpDelay(), 99u);
        // The table left StartUp as true, so the next read on this same object has to see the new
        // value and not the old one.
        ASSERT_TRUE(settings.SetStartUp(false));
        EXPECT_FALSE(settings.StartUp());
        ASSERT_TRUE(settings.SetCallFile(u"\\Program Files\\Korvalo\\Sounds\\call.wav"));
        // A second object does the reading, which shows that the text reached the registry and was
        // not merely kept in the object that wrote it.
        EXPECT_EQ(Settings().CallFile(), u"\\Program Files\\Korvalo\\Sounds\\call.wav");
    }

    TEST_F(SettingsTest, WithoutARegistryGettersGiveDefaultsAndSettersFail)
    {
        // The parent folder does not exist, so no database can be opened or created at this path.
        // The switch is made before Settings is constructed, so that the object never works with
        // the fixture's registry.
        setRegistryPath((folder_ / "missing-folder" / "registry.db").string());
        Settings settings;
        EXPECT_TRUE(settings.ShowTime());
        EXPECT_EQ(settings.AutoOffDelay(), 40u);
        EXPECT_EQ(settings.SkinFile(), u"");
        // Getters hide the missing registry behind their defaults, so a caller learns that nothing
        // was saved from the result of the setter.
        EXPECT_FALSE(settings.SetShowTime(false));
    }

    // RegistryKey on keys other than the settings key.
    TEST_F(SettingsTest, RegistryKeyUsesTheCurrentUserRootWhenAsked)
    {
        // Root and path are both chosen before the first access. Nothing has stored this key
        // beforehand, so the write has to create it.
        RegistryKey key;
        key.UseCurrentUser();
        key.SetPath(u"ControlPanel\\Comm");
        ASSERT_TRUE(key.WriteDword(u"AutoCnct", 0));
        // The extra parentheses are needed because the preprocessor does not treat braces as
        // grouping and would split the macro argument at the comma.
        EXPECT_EQ(stored(u"AutoCnct", RegistryRoot::currentUser, u"ControlPanel\\Comm"),
            (Stored { regDword, dword(0) }));
        // stored() opens keys without creating them, so this check cannot itself bring the local
        // machine key into being.
        EXPECT_EQ(stored(u"AutoCnct", RegistryRoot::localMachine, u"ControlPanel\\Comm").type, regNone);

        // Starts at 7 so that a stored 0 can be told from a variable the call never touched.
        std::uint32_t value = 7;
        EXPECT_TRUE(key.ReadDword(u"AutoCnct", value));
        EXPECT_EQ(value, 0u);
        // A failed read must also clear the output, so that a caller who ignores the result does
        // not go on with old text.
        std::u16string text = u"stale";
        EXPECT_FALSE(key.ReadString(u"AutoCnct", text)) << "wrong type";
        EXPECT_EQ(text, u"");
        std::int16_t number = 0;
        EXPECT_FALSE(key.ReadShort(u"Missing", number));
    }

    TEST_F(SettingsTest, RegistryKeyReadBinaryFollowsTheRegistrysCount)
    {
        store(u"Notes", regSz, utf16("call me"), RegistryRoot::currentUser, u"ControlPanel\\Owner");
        RegistryKey key;
        key.UseCurrentUser();
        key.SetPath(u"ControlPanel\\Owner");

        std::uint8_t buffer[1024] = {};
        // The count goes in as the capacity of the buffer and comes back as the number of bytes of
        // the value. Here that is 16: seven characters and a terminator, two bytes each.
        std::uint32_t count = sizeof buffer;
        ASSERT_TRUE(key.ReadBinary(u"Notes", buffer, count));
        EXPECT_EQ(Bytes(buffer, buffer + count), utf16("call me"));

        // Four bytes are too few for the 16 stored, so the call fails and reports the needed size
        // through count, with which a caller can try again.
        count = 4;
        EXPECT_FALSE(key.ReadBinary(u"Notes", buffer, count));
        EXPECT_EQ(count, 16u) << "the size needed";
        // The failed call changed count to 16, so the full capacity has to be set again before the
        // buffer is reused.
        count = sizeof buffer;
        EXPECT_FALSE(key.ReadBinary(u"Missing", buffer, count));
    }

} // namespace
} // namespace kv
