// The edit control's rules for typed text, without a device: styles, the limit, keys and what the
// parent hears.

#include "platform/ui/Edit.h"
#include "platform/ui/MessageNumbers.h"
#include "tests/platform/ui/ControlTestParent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv::test {

namespace {

    namespace style = ui::style;

    // The line the parent records for a notification; 10 is the control number that make() gives
    // the edit.
    std::string commandOf(std::uint32_t code)
    {
        return "command 10 " + std::to_string(code);
    }

    class EditTest : public ::testing::Test {
    protected:
        // May be called again after destroyWindow, which lets one test go through several styles.
        bool make(std::uint32_t editStyle, int width = 400)
        {
            return edit.create(
                parent, u"EDIT", u"", gfx::Rect::fromSize(0, 0, width, 20), style::visible | editStyle, 10);
        }
        // Sends single character messages rather than using setText, so the rules for typed text
        // apply.
        void type(std::u16string_view text)
        {
            for (char16_t character : text)
                edit.send(ui::message::character, character, 1);
        }
        long count(const std::string& line) const
        {
            return std::count(parent.heard.begin(), parent.heard.end(), line);
        }

        // The parent is declared first and so destroyed last, after the edit that belongs to it.
        ControlTestParent parent;
        ui::Edit edit;
    };

    TEST_F(EditTest, StylesDecideWhichTypedCharactersStay)
    {
        // A limit of 0 means no limit. With a limit of 4, six typed characters leave "1234" and
        // two refusals, and the parent hears of both. Characters refused by digits-only or
        // read-only, and control characters, are dropped without that notification.
        const struct {
            const char* name;
            std::uint32_t style;
            std::size_t limit;
            std::u16string typed;
            std::u16string text;
            long refusedAtLimit;
        } cases[] = {
            { "plain", style::editAutoHorizontalScroll, 0, u"Ab 1!", u"Ab 1!", 0 },
            { "digits only", style::editNumber | style::editAutoHorizontalScroll, 0, u"1a2-3", u"123", 0 },
            { "limit of 4", style::editAutoHorizontalScroll, 4, u"123456", u"1234", 2 },
            { "read-only", style::editReadOnly, 0, u"abc", u"", 0 },
            { "control characters are the dialog's", style::editAutoHorizontalScroll, 0, u"a\r\tb\x1b", u"ab",
                0 },
            { "without auto-scroll only what fits", 0, 0, std::u16string(200, u'W'), u"", 0 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The rows share one parent and one edit, so the record is cleared here and the edit
            // destroyed at the end of the row.
            parent.heard.clear();
            ASSERT_TRUE(make(c.style, 60));
            edit.setLimit(c.limit);
            type(c.typed);
            // How many W fit depends on the font, so this row checks bounds only and its expected
            // text is not used.
            if (c.style == 0) {
                EXPECT_FALSE(edit.text().empty());
                EXPECT_LT(edit.text().size(), c.typed.size()) << "a 60-pixel edit holds fewer than 200 W";
                EXPECT_GT(count(commandOf(ui::notification::editMaxText)), 0);
            } else {
                EXPECT_EQ(edit.text(), c.text);
                EXPECT_EQ(count(commandOf(ui::notification::editMaxText)), c.refusedAtLimit);
            }
            // Refused characters must not report a change, so the count equals the length of the
            // text.
            EXPECT_EQ(count(commandOf(ui::notification::editChange)), static_cast<long>(edit.text().size()))
                << "one change per character that stayed";
            edit.destroyWindow();
        }
    }

    // Masking affects only what is shown: text() keeps the real characters while shownText() gives
    // one mask character for each.
    TEST_F(EditTest, APasswordIsMaskedWhereverItIsShown)
    {
        ASSERT_TRUE(make(style::editPassword | style::editAutoHorizontalScroll));
        type(u"s3cret");
        EXPECT_EQ(edit.text(), u"s3cret");
        EXPECT_EQ(edit.shownText(), u"******");
        ipc::TreeNode node;
        edit.describe(node);
        EXPECT_EQ(node.text, u"******") << "the window tree shows the mask";
        edit.send(ui::message::setPasswordChar, u'#', 0);
        EXPECT_EQ(edit.shownText(), u"######");
        // A mask character of 0 turns masking off, and the typed text shows again.
        edit.send(ui::message::setPasswordChar, 0, 0);
        EXPECT_EQ(edit.shownText(), u"s3cret");
    }

    TEST_F(EditTest, KeysMoveTheCaretAndDeleteAroundIt)
    {
        ASSERT_TRUE(make(style::editAutoHorizontalScroll));
        type(u"abcd");
        // The steps build on one another. From "abcd" with the caret at 4, left moves it to 3, and
        // back removes the c before it and leaves 2. Left at the start and right at the end change
        // nothing.
        const struct {
            std::uint8_t key;
            std::u16string text;
            std::size_t caret;
        } steps[] = {
            { ui::key::left, u"abcd", 3 },
            { ui::key::back, u"abd", 2 },
            { ui::key::home, u"abd", 0 },
            { ui::key::deleteKey, u"bd", 0 },
            { ui::key::left, u"bd", 0 },
            { ui::key::lineEnd, u"bd", 2 },
            { ui::key::right, u"bd", 2 },
        };
        for (const auto& step : steps) {
            edit.send(ui::message::keyDown, step.key, 1);
            EXPECT_EQ(edit.text(), step.text) << int { step.key };
            EXPECT_EQ(edit.caret(), step.caret) << int { step.key };
        }
        type(u"X");
        EXPECT_EQ(edit.text(), u"bdX");
        // Unlike typing, which leaves the caret behind the new character.
        edit.setText(u"new");
        EXPECT_EQ(edit.caret(), 0u) << "new text puts the caret at the start";
    }

    TEST_F(EditTest, AutoScrollKeepsTheCaretInSight)
    {
        ASSERT_TRUE(make(style::editAutoHorizontalScroll, 60));
        // Far more than 60 pixels can show, yet the auto-scroll style keeps all 100 where an edit
        // without it refuses what does not fit.
        type(std::u16string(100, u'W'));
        EXPECT_EQ(edit.text().size(), 100u);
        // The view has moved right to follow the caret, so the first characters are out of sight
        // until the home key brings the caret back.
        EXPECT_GT(edit.firstVisible(), 0u);
        edit.send(ui::message::keyDown, ui::key::home, 1);
        EXPECT_EQ(edit.firstVisible(), 0u);
    }

} // namespace

} // namespace kv::test
