/*
 * Checks the text and byte forms of class ids and the registry-backed choice of the current input
 * method. The first two tests are pure conversions. The fixture points the kernel registry at a
 * file in its own temporary folder and then registers the factory methods, in that order, so that
 * selection starts from known entries.
 */
#include "platform/shell/InputMethods.h"

#include "platform/kernel/Registry.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kv::shell {
namespace {

    TEST(InputMethodsTest, RegistryFormTextBecomesTheHandheldsByteLayout)
    {
        const auto id = classIdFromString(u"{42429667-ae04-11d0-a4f8-00aa00a749b9}");
        ASSERT_TRUE(id);
        // The first three groups are stored low byte first and the last eight bytes in text order:
        // 42429667 becomes 67 96 42 42 and ae04 becomes 04 AE, while a4f8 stays A4 F8.
        const ClassId expected = { 0x67, 0x96, 0x42, 0x42, 0x04, 0xAE, 0xD0, 0x11, 0xA4, 0xF8, 0x00, 0xAA,
            0x00, 0xA7, 0x49, 0xB9 };
        EXPECT_EQ(*id, expected);
        EXPECT_EQ(classIdToString(*id), u"{42429667-AE04-11D0-A4F8-00AA00A749B9}");
        EXPECT_EQ(classIdFromString(classIdToString(*id)), id);
    }

    TEST(InputMethodsTest, MalformedTextIsNoClassId)
    {
        // After the empty text, each form breaks one rule: no braces, a digit short, a dash out of
        // place, a letter beyond f, underscores for dashes, a digit too many.
        for (std::u16string_view text :
            { u"", u"42429667-ae04-11d0-a4f8-00aa00a749b9", u"{42429667-ae04-11d0-a4f8-00aa00a749b}",
                u"{42429667-ae04-11d0-a4f800-aa00a749b9}", u"{42429667-ae04-11d0-a4f8-00aa00a749bg}",
                u"{42429667_ae04_11d0_a4f8_00aa00a749b9}", u"{42429667-ae04-11d0-a4f8-00aa00a749b99}" })
            EXPECT_FALSE(classIdFromString(text)) << std::string(text.begin(), text.end());
    }

    class InputMethodSelectionTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            kernel::setRegistryPath((folder_.path() / "registry.db").string());
            ASSERT_TRUE(registerFactoryInputMethods());
        }
        // Runs before folder_ is destroyed, so the registry path stops naming a file there while
        // the folder still exists.
        void TearDown() override { kernel::setRegistryPath({}); }

        test::TemporaryFolder folder_ { "kv-input-methods" };
    };

    TEST_F(InputMethodSelectionTest, OnlyInstalledMethodsCanBeSelected)
    {
        const auto keyboard = classIdFromString(keyboardInputMethod);
        const auto letterPad = classIdFromString(letterPadInputMethod);
        ASSERT_TRUE(keyboard && letterPad);
        EXPECT_EQ(currentInputMethod(), keyboard);
        EXPECT_EQ(inputMethodName(*letterPad), u"Letter Pad");

        EXPECT_TRUE(selectInputMethod(*letterPad));
        EXPECT_EQ(currentInputMethod(), letterPad);

        // Well formed but never registered, so the refusal must come from the selection and not
        // from the parser.
        const auto unknown = classIdFromString(u"{00000000-0000-0000-0000-000000000001}");
        EXPECT_FALSE(selectInputMethod(*unknown));
        EXPECT_EQ(currentInputMethod(), letterPad) << "a refused selection changes nothing";
        EXPECT_EQ(inputMethodName(*unknown), u"");
    }

} // namespace
} // namespace kv::shell
