// The list controls of the class library on a running device: list box, drop-down list, progress
// bar and trackbar in one dialog of a probe program, driven by taps and keys and read back from the
// control tree and from what the dialog heard.

#include "tests/harness/DeviceTest.h"
#include "tests/harness/GoldenImage.h"

#include "platform/kernel/TextConversion.h"

#include <sstream>

namespace kv::test {

namespace {

    // Virtual-key codes of the down and right arrow keys, as pressKey takes them.
    constexpr std::uint8_t downKey = 0x28, rightKey = 0x27;
    constexpr std::u16string_view title = u"Lists";
    // These ids also open the probe's log lines, so "command 1051 1" is the list box speaking.
    // Changing an id means changing the expected lines too.
    constexpr std::uint32_t listBox = 1051, combo = 1045, progress = 1145, slider = 1005;

    class ListControlsScenarioTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            // A fatal failure in the base only returns from the base's own SetUp, so it has to be
            // asked for here before the device is used.
            DeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(
                pushProgram(std::filesystem::path(KV_SCENARIO_PROGRAMS) / "ListProbe", u"\\ListProbe.exe"));
            ASSERT_TRUE(run(u"\\ListProbe.exe"));
            ASSERT_TRUE(sync());
            // The first call also drains the start-up lines, so each test's own first news() holds
            // just what that test caused.
            const auto first = news();
            ASSERT_EQ(first.size(), 2u) << (first.empty() ? "" : first[0] + " / " + first.back());
            // Skips a five-character prefix and reads two numbers. A failed read leaves the row
            // height at 0, which the last check here catches.
            std::istringstream(first[0].substr(5)) >> rowHeight_ >> fieldHeight_;
            EXPECT_EQ(first[1], "command 1051 4")
                << "the list box, first in Tab order, is told it has the focus";
            // The tap positions are multiples of this height and the page check divides by it, so
            // zero must stop the test here.
            ASSERT_GT(rowHeight_, 0);
        }

        // What the dialog heard since the last call.
        std::vector<std::string> news()
        {
            // Reads the whole log anew each time and returns the lines past the count kept in
            // seen_. A log that can't be read counts as empty. Each call uses the lines up, so a
            // test must call it after every step whose lines it wants to tell apart.
            std::vector<std::string> lines;
            std::istringstream text(readDeviceFile(u"\\lists.log").value_or(""));
            for (std::string line; std::getline(text, line);)
                lines.push_back(line);
            // The clamp keeps the start within the vector should the log hold fewer lines than
            // were already seen.
            std::vector<std::string> fresh(
                lines.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, lines.size())), lines.end());
            seen_ = lines.size();
            return fresh;
        }

        // Taps a point of a control, in the control's own coordinates.
        void tapIn(std::uint32_t controlId, int x, int y)
        {
            // The dialog's screen position plus the control's offset in it turn the point into
            // screen coordinates. Both are looked up on each call, so taps still land after the
            // screen was rotated. A failed check returns from this helper only, and the test runs
            // on.
            const auto window = findWindow(title);
            const auto node = findControl(title, controlId);
            ASSERT_TRUE(window && node);
            ASSERT_TRUE(device().tap(window->x + node->x + x, window->y + node->y + y));
            ASSERT_TRUE(sync());
        }

        // The top-level window of a class, when there is one.
        emu::WindowNode node(std::uint32_t controlId)
        {
            // Looks a control of the dialog up by id and returns a snapshot, so it must be called
            // again after a tap or key. A missing control gives a default node, which lets the
            // caller's comparisons fail instead of reading an empty optional.
            return findControl(title, controlId).value_or(emu::WindowNode {});
        }

        // Both heights are in pixels and come from the probe, since they differ between device
        // profiles.
        int rowHeight_ = 0;
        int fieldHeight_ = 0;

    private:
        std::size_t seen_ = 0;
    };

    using Lines = std::vector<std::string>;
    using Indexes = std::vector<std::int32_t>;

    TEST_F(ListControlsScenarioTest, AListBoxSelectsByTapAndKeyAndScrollsByItsBar)
    {
        emu::WindowNode list = node(listBox);
        ASSERT_EQ(list.items.size(), 12u);
        EXPECT_EQ(kernel::toUtf8(list.items[11]), "Row 12");
        EXPECT_EQ(list.selection, Indexes { 0 });
        EXPECT_EQ(list.value, 0) << "the top row";

        // One pixel of border, two whole rows, then half a row: the middle of the third row, index
        // 2. With rows of 32 pixels that is 1 + 64 + 16 = 81.
        tapIn(listBox, 10, 1 + rowHeight_ * 2 + rowHeight_ / 2);
        EXPECT_EQ(node(listBox).selection, Indexes { 2 });
        EXPECT_EQ(news(), Lines { "command 1051 1" }) << "a selection change, told once";
        tapIn(listBox, 10, 1 + rowHeight_ * 2 + rowHeight_ / 2);
        EXPECT_EQ(news(), Lines {}) << "the same row again changes nothing";

        // The key goes to the list box because it still has the focus, and moves the selection
        // from 2 to 3.
        ASSERT_TRUE(pressKey(downKey));
        EXPECT_EQ(node(listBox).selection, Indexes { 3 });
        EXPECT_EQ(news(), Lines { "command 1051 1" });

        // The scroll bar's lower arrow: one row down, the selection stays.
        list = node(listBox);
        tapIn(listBox, list.width - 4, list.height - 4);
        list = node(listBox);
        EXPECT_EQ(list.value, 1);
        EXPECT_EQ(list.selection, Indexes { 3 });
        EXPECT_EQ(news(), Lines {});
        // Its track just above that arrow (26 pixels at 192 dpi), below the thumb: a page down, up
        // to the last page and no further.
        const int arrow = 26;
        // Five taps are meant to be more than the pages left, so the last ones also test that the
        // list stops at its end.
        for (int page = 0; page < 5; ++page)
            tapIn(listBox, list.width - 4, list.height - 4 - arrow);
        list = node(listBox);
        // Takes off the border pixel at top and bottom; the division drops a row that shows only
        // in part. A height of 162 with rows of 32 gives 5 visible rows, so the last top row is 12
        // - 5 = 7.
        const int visibleRows = (list.height - 2) / rowHeight_;
        EXPECT_EQ(list.value, 12 - visibleRows);
    }

    TEST_F(ListControlsScenarioTest, ADropDownListOpensOverItsNeighboursAndClosesWithTheChoice)
    {
        emu::WindowNode field = node(combo);
        EXPECT_EQ(field.height, fieldHeight_) << "closed, only the field";
        EXPECT_EQ(field.selection, Indexes { 1 });
        ASSERT_EQ(field.items.size(), 3u);

        tapIn(combo, 5, fieldHeight_ / 2);
        emu::WindowNode open = node(combo);
        EXPECT_EQ(open.value, 1) << "open";
        EXPECT_GT(open.height, fieldHeight_ + 2 * rowHeight_) << "three rows below the field";
        // The last number is the notification: 5 for the lost focus, 7 for the list opening. The
        // extra parentheses keep the macro from splitting its arguments at the comma inside the
        // braces.
        EXPECT_EQ(news(), (Lines { "command 1051 5", "command 1045 7" }))
            << "the focus moved from the list box";

        // The third row lies over the progress bar: the open list takes the tap.
        tapIn(combo, 5, fieldHeight_ + 1 + rowHeight_ * 2 + rowHeight_ / 2);
        emu::WindowNode chosen = node(combo);
        EXPECT_EQ(chosen.value, 0);
        EXPECT_EQ(chosen.height, fieldHeight_);
        EXPECT_EQ(chosen.selection, Indexes { 2 });
        // The closing (8) is told before the new selection (1), and the order is part of the
        // check.
        EXPECT_EQ(news(), (Lines { "command 1045 8", "command 1045 1" }));

        // Opened and closed by the field alone: nothing chosen.
        tapIn(combo, 5, fieldHeight_ / 2);
        tapIn(combo, 5, fieldHeight_ / 2);
        EXPECT_EQ(node(combo).value, 0);
        EXPECT_EQ(node(combo).selection, Indexes { 2 });
        // No line ending in 1 here: closing without a choice must not report a selection change.
        EXPECT_EQ(news(), (Lines { "command 1045 7", "command 1045 8" }));

        // Keys change the selection without opening it.
        ASSERT_TRUE(pressKey(0x26));
        EXPECT_EQ(node(combo).selection, Indexes { 1 });
        // Neither 7 nor 8 is logged, which shows that the list stayed closed.
        EXPECT_EQ(news(), Lines { "command 1045 1" });
    }

    TEST_F(ListControlsScenarioTest, ATrackbarMovesByPagesAndLinesAndTellsEachMove)
    {
        EXPECT_EQ(node(progress).value, 40);
        emu::WindowNode bar = node(slider);
        EXPECT_EQ(bar.value, 128);

        // Three pixels from the right end lies in the track beyond the thumb, so the tap moves a
        // page of 64: 128 + 64 = 192.
        tapIn(slider, bar.width - 3, bar.height / 2);
        EXPECT_EQ(node(slider).value, 192);
        EXPECT_EQ(news(), (Lines { "command 1051 5", "scroll 3 192", "scroll 8 192" }))
            << "the list box lost the focus; a page down, then the end";
        tapIn(slider, 3, bar.height / 2);
        EXPECT_EQ(node(slider).value, 128);
        // Code 2 is the page back, 192 - 64 = 128, and 8 again ends the move.
        EXPECT_EQ(news(), (Lines { "scroll 2 128", "scroll 8 128" }));

        ASSERT_TRUE(node(slider).focused) << "a tap gives it the focus";
        ASSERT_TRUE(pressKey(rightKey));
        // An arrow key moves by a line of 16: 128 + 16 = 144.
        EXPECT_EQ(node(slider).value, 144);
        EXPECT_EQ(news(), (Lines { "scroll 1 144", "scroll 8 144" }));

        // From 144 the pages lead to 208, then to 272, which is cut to 255, and the third tap
        // changes nothing.
        for (int page = 0; page < 3; ++page)
            tapIn(slider, bar.width - 3, bar.height / 2);
        EXPECT_EQ(node(slider).value, 255) << "held at the end of the range";
        EXPECT_EQ(node(progress).value, 40) << "the progress bar takes no taps";
    }

    TEST_F(ListControlsScenarioTest, AMenuBarSendsItsCommandsAndAWaitCursorShowsUntilItsLastEnd)
    {
        // The bar is a top-level window of its own, not a child of the dialog, so it is found by
        // its class.
        const auto bar = findShownWindowOfClass(u"menu_worker");
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->y + bar->height, 640) << "along the bottom of the screen";
        EXPECT_EQ(bar->width, 480);
        auto tree = device().windowTree(bar->id);
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree.value().size(), 5u) << "the bar and its four buttons";
        // Entry 0 is the bar itself and the buttons start at 1. The reference points into tree,
        // which has to outlive the lambda below.
        const auto& buttons = tree.value();
        EXPECT_EQ(buttons[1].controlId, 1007u);
        EXPECT_EQ(kernel::toUtf8(buttons[1].text), "Save");
        EXPECT_FALSE(buttons[2].enabled) << "Cancel";
        EXPECT_EQ(buttons[3].controlId, 65u) << "the spacer, before the input-panel button";
        EXPECT_EQ(buttons[3].width, 40);
        EXPECT_EQ(buttons[4].controlId, 32771u);
        EXPECT_EQ(buttons[4].checked, 1) << "shown pressed";

        // A tap in the middle of a button, found in the bar's tree.
        const auto tapButton = [&](std::size_t index) {
            // Button positions are relative to the bar, so the bar's screen position is added.
            const emu::WindowNode& button = buttons[index];
            ASSERT_TRUE(
                device().tap(bar->x + button.x + button.width / 2, bar->y + button.y + button.height / 2));
            ASSERT_TRUE(sync());
        };
        tapButton(1);
        EXPECT_EQ(news(), Lines { "command 1007 0" });
        const auto wait = findShownWindowOfClass(u"WaitCursor");
        ASSERT_TRUE(wait) << "Save began a wait cursor";
        EXPECT_TRUE(wait->topMost);
        EXPECT_FALSE(wait->foreground) << "it takes no activation";
        EXPECT_EQ(wait->x + wait->width / 2, 240) << "in the middle of the screen";
        EXPECT_EQ(wait->y + wait->height / 2, 320);

        tapButton(2);
        EXPECT_EQ(news(), Lines {}) << "Cancel is disabled";
        tapButton(3);
        EXPECT_EQ(news(), Lines {}) << "the spacer is no button";

        // The second Save makes two begins outstanding, and button 4 ends one of them. The cursor
        // must stay until the tap on control 32771 further down ends the other.
        tapButton(1);
        tapButton(4);
        EXPECT_EQ(news(), (Lines { "command 1007 0", "command 32771 0" }));
        EXPECT_TRUE(findShownWindowOfClass(u"WaitCursor")) << "two begins, one end";
        ASSERT_TRUE(device().tapControl(bar->id, 32771));
        ASSERT_TRUE(sync());
        EXPECT_FALSE(findShownWindowOfClass(u"WaitCursor"));
    }

    // The look of the list controls, closed and open, in both orientations.
    TEST_F(ListControlsScenarioTest, LooksAsItsGoldenImagesAtHighResolution)
    {
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "list-controls-vga-portrait"));
        tapIn(combo, 5, fieldHeight_ / 2);
        // The list was opened in portrait and must still be open after the turn, as the second
        // image shows it.
        ASSERT_TRUE(device().rotate(emu::DeviceControl::Orientation::landscape));
        ASSERT_TRUE(sync());
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "list-controls-vga-landscape-open"));
    }

    // Runs the same fixture under the low-resolution profile. This works without other changes
    // because SetUp reads the heights from the probe.
    class ListControlsAt96DpiTest : public ListControlsScenarioTest {
    protected:
        std::string profileName() const override { return "qvga"; }
    };

    TEST_F(ListControlsAt96DpiTest, LooksAsItsGoldenImageAtLowResolution)
    {
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "list-controls-qvga-portrait"));
    }

} // namespace
} // namespace kv::test
