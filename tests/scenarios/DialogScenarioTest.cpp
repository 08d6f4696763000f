// Dialogs and controls of the class library on a running device: a probe program shows them and
// journals what its dialog hears; the tests drive it with taps by control id, keys and typed text,
// and read the window list and the control tree.

#include "tests/harness/DeviceTest.h"

#include "platform/kernel/TextConversion.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace kv::test {

namespace {

    // Virtual-key codes, which for these three keys equal the ASCII control characters. Letters
    // are passed as their capital, so 'Q' is 0x51.
    constexpr std::uint8_t enterKey = 0x0D, escapeKey = 0x1B, tabKey = 0x09;

    // Drives one probe program whose first argument selects what it does and whose second names,
    // for a dialog or a notice, the journal file it writes on the device. Tests act on the device
    // and then compare what the journal gained.
    class DialogScenarioTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            // A fatal failure in the base SetUp returns only from that function, so it has to be
            // asked for here before the device is used.
            DeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(pushProgram(
                std::filesystem::path(KV_SCENARIO_PROGRAMS) / "DialogProbe", u"\\DialogProbe.exe"));
        }

        // Starts the probe and then syncs, so that its windows and first journal lines can be read
        // when this returns. Gives nothing if either step fails. Also used to start a second copy
        // that posts to, or destroys, a window of the first.
        std::optional<std::uint32_t> probe(const std::string& arguments)
        {
            auto pid = run(u"\\DialogProbe.exe", kernel::toUtf16(arguments));
            if (pid && !sync())
                return std::nullopt;
            return pid;
        }

        // Reads the whole file anew on each call; the name F stands for \F.log in the device's
        // root.
        std::vector<std::string> journal(const std::string& name)
        {
            return deviceFileLines(kernel::toUtf16("\\" + name + ".log"));
        }

        // What the journal gained since the last call, without the owner-draw requests, which come
        // with every repaint.
        std::vector<std::string> news(const std::string& name)
        {
            auto lines = journal(name);
            std::size_t& seen = seen_[name];
            std::vector<std::string> fresh;
            for (std::size_t i = std::min(seen, lines.size()); i < lines.size(); ++i)
                if (!lines[i].starts_with("draw "))
                    fresh.push_back(lines[i]);
            // Counts the skipped draw lines too, so that the number stays an index into the file.
            seen = lines.size();
            return fresh;
        }

        // Gives nothing both when no control has the focus and when the tree is empty.
        std::optional<std::uint32_t> focusedControl(std::u16string_view title)
        {
            for (const auto& node : controlTree(title))
                if (node.focused)
                    return node.controlId;
            return std::nullopt;
        }

    private:
        // Lines already reported, by journal name. googletest makes a new fixture object for each
        // test, so the counts start empty there, but they carry over between rounds of a loop
        // within one test.
        std::map<std::string, std::size_t> seen_;
    };

    // Edit notifications in a command's high word.
    const std::string editFocus10 = "111 100000A", editBlur10 = "111 200000A", editFocus11 = "111 100000B";

    // Journal lines give the message and its parameter in hex. In "111 100000A" the command's high
    // word is 0100, the notification, and the low word is 000A, control 10.
    TEST_F(DialogScenarioTest, ADialogStartsWithTheFocusOnTheFirstTabStopAndEndsByItsDefaultKeys)
    {
        // The ending holds the last three lines: the command with the id of the button (1 or 2),
        // the destroy message, and the result the dialog returned. The same number then comes back
        // as the program's exit code.
        const struct {
            const char* name;
            std::uint8_t key;
            std::vector<std::string> ending;
            std::int32_t result;
        } cases[] = {
            { "enter presses the default button", enterKey, { "111 1", "2 0", "exec 1" }, 1 },
            { "the cancel key cancels", escapeKey, { "111 2", "2 0", "exec 2" }, 2 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto pid = probe("form F");
            ASSERT_TRUE(pid);
            EXPECT_EQ(news("F"), (std::vector<std::string> { "110 0", editFocus10 }));
            EXPECT_EQ(focusedControl(u"Form"), std::optional<std::uint32_t>(10));
            // The key appears once, as hex 51, and no edit notification follows, so it did not
            // reach the edit control that has the focus.
            ASSERT_TRUE(pressKey('Q'));
            EXPECT_EQ(news("F"), (std::vector<std::string> { "pretranslate 51" }))
                << "kept before the controls";
            ASSERT_TRUE(pressKey(tabKey));
            // The control that loses the focus reports before the one that gains it.
            EXPECT_EQ(news("F"), (std::vector<std::string> { editBlur10, editFocus11 }));
            EXPECT_EQ(focusedControl(u"Form"), std::optional<std::uint32_t>(11));
            ASSERT_TRUE(pressKey(c.key));
            EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(c.result));
            const auto ending = news("F");
            // Guards the iterator arithmetic after it. Only the last three lines are compared,
            // because a focus change may be reported before them.
            ASSERT_GE(ending.size(), 3u);
            EXPECT_EQ(std::vector<std::string>(ending.end() - 3, ending.end()), c.ending);
            EXPECT_FALSE(findWindow(u"Form"));
        }
    }

    TEST_F(DialogScenarioTest, ClosingADialogFromAnotherProgramCancelsIt)
    {
        auto pid = probe("form F");
        ASSERT_TRUE(pid);
        // The number is decimal 16, which the journal shows as hex 10. The dialog then ends with
        // 2, as after the cancel key, but without a button command before it.
        ASSERT_TRUE(probe("post Form 16")); // the close message
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(2));
        const auto lines = journal("F");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string> { "10 0", "2 0", "exec 2" }));
    }

    TEST_F(DialogScenarioTest, SimpleControlsAnswerTapsAndTypedText)
    {
        ASSERT_TRUE(probe("form F"));
        // Drops the start-up lines, so that the later count covers the typing alone.
        news("F");
        ASSERT_TRUE(typeText(u"ab1"));
        auto password = findControl(u"Form", 10);
        ASSERT_TRUE(password);
        EXPECT_EQ(password->text, u"***") << "the tree shows what the screen shows";
        EXPECT_EQ(password->value, 3) << "caret";
        // Each character: update, then change.
        EXPECT_EQ(news("F").size(), 6u);

        ASSERT_TRUE(tapControl(u"Form", 11));
        ASSERT_TRUE(typeText(u"12a345"));
        // Of "12a345" the letter is refused, 1, 2, 3 and 4 are taken, and the 5 exceeds the length
        // limit.
        EXPECT_EQ(findControl(u"Form", 11)->text, u"1234") << "digits only, at most 4";
        ASSERT_TRUE(tapControl(u"Form", 20));
        ASSERT_TRUE(typeText(u"x"));
        EXPECT_EQ(findControl(u"Form", 20)->text, u"fixed") << "read-only";
        // A read-only field rejects the text but still takes the focus.
        EXPECT_EQ(focusedControl(u"Form"), std::optional<std::uint32_t>(20));

        // The rows build on each other in one open dialog: the second tap on 12 clears what the
        // first one set, and 13 and 14 switch each other off.
        const struct {
            std::uint32_t tapped;
            std::vector<std::pair<std::uint32_t, std::int32_t>> checks;
        } clicks[] = {
            { 12, { { 12, 1 } } },
            { 12, { { 12, 0 } } },
            { 13, { { 13, 1 }, { 14, 0 } } },
            { 14, { { 13, 0 }, { 14, 1 } } },
        };
        for (const auto& click : clicks) {
            // Discards what came before, so that a command found after the tap belongs to this
            // tap.
            news("F");
            ASSERT_TRUE(tapControl(u"Form", click.tapped));
            for (const auto& [id, state] : click.checks)
                EXPECT_EQ(findControl(u"Form", id)->checked, state) << "after tapping " << click.tapped;
            const auto heard = news("F");
            // Builds the id as one hex digit: 12 - 10 = 2 gives 'C', so "111 C". This works for
            // ids 10 to 15, which covers the table.
            const std::string command = "111 " + std::string(1, static_cast<char>('A' + click.tapped - 10));
            EXPECT_NE(std::find(heard.begin(), heard.end(), command), heard.end())
                << "the parent hears the click of " << click.tapped;
        }
        news("F");
        ASSERT_TRUE(tapControl(u"Form", 15));
        EXPECT_EQ(news("F"), (std::vector<std::string> { "111 F" })) << "a notify-style label sends a click";
        EXPECT_EQ(findControl(u"Form", 1)->checked, -1) << "a push button has no check state";
    }

    TEST_F(DialogScenarioTest, ModalDialogsNestSeveralDeepAndEndInnermostFirst)
    {
        auto pid = probe("form F");
        ASSERT_TRUE(pid);
        // Control 17 opens the first inner dialog, and control 30 in each inner dialog opens the
        // next one. Every level stays open beneath its successor.
        ASSERT_TRUE(tapControl(u"Form", 17));
        ASSERT_TRUE(tapControl(u"Inner 1", 30));
        ASSERT_TRUE(tapControl(u"Inner 2", 30));
        auto top = device().windows();
        ASSERT_TRUE(top);
        EXPECT_EQ(top.value().front().title, u"Inner 3");
        EXPECT_TRUE(top.value().front().foreground);
        // Calls the device directly instead of the fixture's helper, because the text of the
        // refusal is needed.
        auto refused = device().tapControl(findWindow(u"Inner 2")->id, 1);
        EXPECT_NE(refused.error().find("window"), std::string::npos)
            << "an owner is disabled while the dialog runs";
        // The three levels are ended in three ways, so that each result can be told apart in the
        // journal: control 31 gives -1, the cancel key 2, and button 1 gives 1.
        ASSERT_TRUE(tapControl(u"Inner 3", 31));
        ASSERT_TRUE(pressKey(escapeKey));
        EXPECT_EQ(findWindow(u"Inner 1")->foreground, true) << "the owner is active again";
        // Enter would press the focused "Deeper" again, as on the handheld.
        ASSERT_TRUE(tapControl(u"Inner 1", 1));
        EXPECT_TRUE(findWindow(u"Form")->foreground);
        const auto lines = journal("F");
        const std::vector<std::string> expected = { "inner 1 init", "inner 2 init", "inner 3 init",
            "inner 3 ended -1", "inner 2 ended 2", "inner 1 ended 1" };
        // Keeps the lines of the inner dialogs, so that the form's own messages between them do
        // not affect the comparison.
        std::vector<std::string> nesting;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(nesting),
            [](const std::string& line) { return line.starts_with("inner"); });
        EXPECT_EQ(nesting, expected);
        ASSERT_TRUE(tapControl(u"Form", 1)) << "the form takes taps again";
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(1));
    }

    TEST_F(DialogScenarioTest, AMessageBoxIsATopLevelDialogThatATapOrAKeyAnswers)
    {
        ASSERT_TRUE(probe("form F"));
        ASSERT_TRUE(tapControl(u"Form", 18));
        const auto box = findWindow(u"Question");
        ASSERT_TRUE(box);
        EXPECT_EQ(box->className, u"Dialog");
        EXPECT_TRUE(box->foreground);
        const auto tree = controlTree(u"Question");
        std::vector<std::pair<std::uint32_t, std::u16string>> controls;
        // Starts at 1 because the first node of the tree is the box itself.
        for (std::size_t i = 1; i < tree.size(); ++i)
            controls.emplace_back(tree[i].controlId, tree[i].text);
        EXPECT_EQ(controls,
            (std::vector<std::pair<std::uint32_t, std::u16string>> {
                { 0xFFFF, u"Save changes?" }, { 6, u"Yes" }, { 7, u"No" } }));
        ASSERT_TRUE(tapControl(u"Question", 7));
        EXPECT_FALSE(findWindow(u"Question"));

        // The rows run in order and share state. The second one leaves its box open, and the
        // third, whose opener 0 means no tap, answers that same box.
        const struct {
            std::uint32_t opener;
            std::uint8_t key;
            std::vector<std::string> logged;
            const char* why;
        } answers[] = {
            { 18, enterKey, { "asked 6" }, "Yes is the default button" },
            { 18, escapeKey, {}, "without a Cancel button the cancel key does nothing" },
            { 0, enterKey, { "asked 6" }, "the box was still there" },
            { 21, escapeKey, { "informed 1" }, "with OK alone the cancel key gives OK" },
        };
        for (const auto& answer : answers) {
            SCOPED_TRACE(answer.why);
            if (answer.opener != 0) {
                ASSERT_TRUE(tapControl(u"Form", answer.opener));
            }
            // Read after the box has opened and before the key, so the lines compared are those
            // the key caused.
            news("F");
            ASSERT_TRUE(pressKey(answer.key));
            EXPECT_EQ(news("F"), answer.logged);
        }
        EXPECT_FALSE(findWindow(u"Question"));
        EXPECT_FALSE(findWindow(u"Note"));
    }

    TEST_F(DialogScenarioTest, RelayoutMovesEveryControlOrNone)
    {
        ASSERT_TRUE(probe("form F"));
        const auto before = findControl(u"Form", 1);
        ASSERT_TRUE(before);
        news("F");
        ASSERT_TRUE(tapControl(u"Form", 22));
        // The tap takes the focus from edit control 10, which reports first; the button's id 22 is
        // hex 16.
        EXPECT_EQ(news("F"), (std::vector<std::string> { editBlur10, "111 16", "relayout 0 0 1" }));
        const auto after = findControl(u"Form", 1);
        ASSERT_TRUE(after);
        // Only the position may change: the control moves up and keeps its width and text.
        EXPECT_LT(after->y, before->y);
        EXPECT_EQ(after->width, before->width);
        EXPECT_EQ(after->text, u"Done");
        // The z-order (and so the Tab order) stays as it was made.
        const auto tree = controlTree(u"Form");
        EXPECT_EQ(tree.back().controlId, 2u);
    }

    TEST_F(DialogScenarioTest, ANoticeFreesItselfOnlyWhenDevdSaysItsWindowIsGone)
    {
        auto pid = probe("notice N");
        ASSERT_TRUE(pid);
        ASSERT_TRUE(findWindow(u"N"));
        // A destroy message posted by another program is heard, and the window stays.
        ASSERT_TRUE(probe("post N 2"));
        // The message is heard, but no "freed" line follows it: a posted message alone must not
        // make the object delete itself while its window exists.
        EXPECT_EQ(news("N"), (std::vector<std::string> { "destroy alive=1" }));
        EXPECT_TRUE(findWindow(u"N"));
        EXPECT_EQ(controlTree(u"N").size(), 2u) << "the object still answers for its window";

        ASSERT_TRUE(tapControl(u"N", 40));
        EXPECT_EQ(news("N"), (std::vector<std::string> { "control post 7" }));
        // The timer's line is expected only after the test moves the device's clock by 100 ms.
        ASSERT_TRUE(advance(std::chrono::milliseconds(100)));
        EXPECT_EQ(news("N"), (std::vector<std::string> { "control timer 3" }));

        // This time the window really is destroyed. The exit is awaited before the journal is
        // read, so that the closing "freed" line is in it.
        ASSERT_TRUE(probe("destroy N"));
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        EXPECT_EQ(news("N"), (std::vector<std::string> { "destroy alive=1", "freed" }));
    }

} // namespace

} // namespace kv::test
