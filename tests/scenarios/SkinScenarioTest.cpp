// The skinned screens on a running device: a probe program shows a skinned dialog with image
// buttons, the about box and the wait notice with the program's resources and the built-in skin;
// the tests tap, hold and turn the screen and compare key screens with their golden images.

#include "platform/gfx/Color.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/ShellWindows.h"
#include "platform/ui/CommandBar.h"
#include "tests/harness/DeviceTest.h"
#include "tests/harness/GoldenImage.h"

#include <algorithm>
#include <map>

namespace kv::test {
namespace {

    namespace fs = std::filesystem;
    using Phase = emu::DeviceControl::StylusPhase;
    using Orientation = emu::DeviceControl::Orientation;

    const fs::path programs = KV_SCENARIO_PROGRAMS;
    constexpr std::u16string_view probeTitle = u"Skin Probe";
    // These ids must agree with the probe's dialog. They also appear in its journal, where a click
    // on okId is logged as "command 1007".
    constexpr std::uint32_t okId = 1007, cancelId = 1009, blankId = 1011, sevenId = 1012, eightId = 1013,
                            labelId = 1020;

    class SkinScreenTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            DeviceTest::SetUp();
            // An ASSERT that fails in the base SetUp leaves that function alone, so without this
            // check the push would go on with a device that is not ready.
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(pushProgram(programs / "SkinProbe", u"\\SkinProbe.exe"));
        }

        // The sync lets the probe put its window up before the test looks for it. The program
        // keeps running afterwards, and a nullopt means that either the start or the sync failed.
        std::optional<std::uint32_t> probe(std::u16string_view arguments)
        {
            auto pid = run(u"\\SkinProbe.exe", arguments);
            if (pid && !sync())
                return std::nullopt;
            return pid;
        }

        std::vector<std::string> journal() { return deviceFileLines(u"\\SkinProbe.log"); }

        // The file is read back at once, so the bitmap keeps the state of the screen at this
        // moment and can be compared with later ones.
        gfx::Bitmap screen(const std::string& name)
        {
            const fs::path file = deviceDir() / (name + ".png");
            auto taken = device().screenshot(file);
            EXPECT_TRUE(taken) << taken.error();
            return gfx::loadImageFile(file);
        }

        // The control's rectangle on the screen (the probe's dialog covers it from (0, 0)).
        gfx::Rect onScreen(std::uint32_t controlId)
        {
            const auto control = findControl(probeTitle, controlId);
            // A missing control is recorded as a failure and gives an empty rectangle. A test that
            // derives a point to tap from it should check for that first, as the image button test
            // does.
            EXPECT_TRUE(control) << controlId;
            return control ? gfx::Rect::fromSize(control->x, control->y, control->width, control->height)
                           : gfx::Rect {};
        }

        // The mask removes the bits that are not colour, so that pixels can be compared with each
        // other and with plain numbers such as 0xFFFFFF.
        static gfx::Pixel at(const gfx::Bitmap& image, gfx::Point point)
        {
            return image.surface().at(point.x, point.y) & gfx::kPixelMask;
        }
    };

    // The bars and the shell's input button exist on a device that boots with the shell. The other
    // tests here need none of them and run without it.
    class SkinShellTest : public SkinScreenTest {
    protected:
        bool bootsWithShell() const override { return true; }
    };

    TEST_F(SkinShellTest, FullScreenDialogHidesTheBarsAndCoversTheScreen)
    {
        ASSERT_TRUE(probe(u"dialog"));
        const auto dialog = findWindow(probeTitle);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->x, 0);
        EXPECT_EQ(dialog->y, 0);
        EXPECT_EQ(dialog->width, 480);
        EXPECT_EQ(dialog->height, 640);
        EXPECT_TRUE(dialog->topMost);
        EXPECT_TRUE(dialog->foreground);
        const auto taskBar = findWindowOfClass(shell::taskBarClass);
        ASSERT_TRUE(taskBar);
        EXPECT_FALSE(taskBar->visible);
        const auto inputButton = findWindowOfClass(shell::inputButtonClass);
        ASSERT_TRUE(inputButton);
        EXPECT_TRUE(inputButton->visible) << "asked to keep the input-panel button";

        ASSERT_TRUE(tapControl(probeTitle, cancelId));
        // The earlier result is a copy from the time when the dialog was up and would still say
        // hidden, so the task bar is looked up again.
        const auto afterwards = findWindowOfClass(shell::taskBarClass);
        ASSERT_TRUE(afterwards);
        EXPECT_TRUE(afterwards->visible) << "the bars come back with the dialog gone";
    }

    TEST_F(SkinShellTest, CommandBarSitsBelowTheDialogAndItsInputButtonTogglesThePanel)
    {
        ASSERT_TRUE(probe(u"bar"));
        const auto bar = findWindowOfClass(ui::commandBarClass);
        const auto dialog = findWindow(probeTitle);
        ASSERT_TRUE(bar && dialog);
        EXPECT_TRUE(bar->visible);
        EXPECT_EQ(bar->y + bar->height, 640);
        EXPECT_EQ(dialog->height, bar->y) << "the dialog ends where the bar begins";
        const auto shellButton = findWindowOfClass(shell::inputButtonClass);
        ASSERT_TRUE(shellButton);
        EXPECT_FALSE(shellButton->visible) << "the bar's own input-panel button replaces the shell's";
        // At 192 dpi: Save and Cancel 124 wide, the input-panel button 42, the spacer the rest
        // of the width less 6 and 52.
        auto tree = device().windowTree(bar->id);
        ASSERT_TRUE(tree) << tree.error();
        // An id that is not in the tree reads as width 0 from the map, so a missing control fails
        // its comparison below instead of stopping the test.
        std::map<std::uint32_t, int> widths;
        for (const auto& node : tree.value())
            widths[node.controlId] = node.width;
        EXPECT_EQ(widths[1007], 124);
        EXPECT_EQ(widths[2], 124);
        EXPECT_EQ(widths[32771], 42);
        // What the fixed widths leave over: 480 - 6 - 52 - 248 = 174.
        EXPECT_EQ(widths[65], 480 - 6 - 52 - 2 * 124);

        // The button belongs to the command bar and not to the dialog, so it is addressed by the
        // bar's window id and not by the dialog's title.
        ASSERT_TRUE(device().tapControl(bar->id, 32771) && sync());
        const auto panel = findWindowOfClass(shell::inputPanelClass);
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->visible);
        auto lines = journal();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "input panel up"), 1);

        ASSERT_TRUE(device().tapControl(bar->id, 32771) && sync());
        EXPECT_FALSE(findWindowOfClass(shell::inputPanelClass)->visible);
        ASSERT_TRUE(device().tapControl(bar->id, 1007) && sync());
        // The journal is read again because the earlier lines are a copy. The panel went up once
        // and down once, and a count that is still 1 shows that lowering it is not logged as
        // coming up.
        lines = journal();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "input panel up"), 1) << "only when it came up";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "command 1007"), 1);
    }

    TEST_F(SkinScreenTest, ImageButtonSendsItsCommandAndShowsItsPressedImageWhileHeld)
    {
        ASSERT_TRUE(probe(u"dialog"));
        const gfx::Rect ok = onScreen(okId);
        ASSERT_FALSE(ok.empty());
        // Half way between the centre and the left edge: the ring of the button, which lights up.
        const gfx::Point probePoint { ok.left + ok.width() / 2, ok.top + ok.height() / 2 };
        // This shot is the reference for two comparisons: the held button must differ from it, and
        // the released one must match it again.
        const gfx::Bitmap before = screen("before");

        // Down and up are sent one at a time. A tap would do both at once and leave no moment at
        // which the pressed image could be seen.
        ASSERT_TRUE(device().stylus(Phase::down, probePoint.x, probePoint.y) && sync());
        const gfx::Bitmap held = screen("held");
        EXPECT_EQ(findControl(probeTitle, okId)->value, 1) << "pressed while the stylus is down";
        EXPECT_NE(at(held, probePoint), at(before, probePoint)) << "the pressed image shows";
        const auto early = journal();
        EXPECT_EQ(std::count(early.begin(), early.end(), "command 1007"), 0) << "no click before up";

        ASSERT_TRUE(device().stylus(Phase::up, probePoint.x, probePoint.y) && sync());
        EXPECT_EQ(at(screen("after"), probePoint), at(before, probePoint));
        const auto lines = journal();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "command 1007"), 1);
    }

    TEST_F(SkinScreenTest, ButtonsWithoutImagesStayBlankAndControlsShowTheBackgroundBehindThem)
    {
        ASSERT_TRUE(probe(u"dialog"));
        const gfx::Bitmap shot = screen("dialog");
        const gfx::Rect blank = onScreen(blankId);
        const gfx::Rect label = onScreen(labelId);
        // The blank button shows nothing of its own: no frame, no template text, only the background,
        // which varies smoothly, so a pixel in it matches its neighbour just outside.
        for (const gfx::Point inside : { gfx::Point { blank.left + 2, blank.top + 2 },
                 gfx::Point { blank.left + blank.width() / 2, blank.top + blank.height() / 2 } }) {
            const gfx::Pixel pixel = at(shot, inside);
            // The lowest byte of the colour has to stay below 0x60, which is 96 of 255; a white
            // button face would have 255 there.
            EXPECT_LT(gfx::toColorRef(pixel) & 0xFF, 0x60u) << "dark background, not a white face";
        }
        // The button keeps its caption as window text although nothing of it is drawn, so the text
        // alone does not tell whether a caption shows.
        EXPECT_EQ(findControl(probeTitle, blankId)->text, u"Blank");
        // The label's corner is the dialog's background, not the system's white.
        EXPECT_NE(at(shot, { label.left + 1, label.top + 1 }), 0xFFFFFFu);
    }

    TEST_F(SkinScreenTest, CaptionsTakeTheTextColourAndTheDisabledColourWhenDisabled)
    {
        ASSERT_TRUE(probe(u"dialog"));
        const gfx::Bitmap shot = screen("captions");
        // Counts exact matches alone. Pixels at the edges of glyphs can be blended with the
        // background and are then left out, which is why the checks ask for more than 10 and not
        // for an exact number.
        const auto countOf = [&shot](const gfx::Rect& area, gfx::Pixel colour) {
            int count = 0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    count += at(shot, { x, y }) == colour ? 1 : 0;
            return count;
        };
        const gfx::Rect enabled = onScreen(sevenId);
        const gfx::Rect disabled = onScreen(eightId);
        EXPECT_GT(countOf(enabled, 0xFFFFFF), 10) << "the skin's text colour, white";
        // Each caption must also be free of the other's colour, so a button that draws its text in
        // both colours or in the wrong one fails.
        EXPECT_EQ(countOf(enabled, 0x808080), 0);
        EXPECT_GT(countOf(disabled, 0x808080), 10) << "the disabled text colour";
        EXPECT_EQ(countOf(disabled, 0xFFFFFF), 0);
        EXPECT_FALSE(findControl(probeTitle, eightId)->enabled);
    }

    TEST_F(SkinScreenTest, TurningTheScreenLaysTheDialogOutAgain)
    {
        ASSERT_TRUE(probe(u"dialog"));
        // Taken before the turn, because onScreen asks the device each time and would give the new
        // place afterwards.
        const gfx::Rect portraitOk = onScreen(okId);
        auto turned = device().rotate(Orientation::landscape);
        ASSERT_TRUE(turned) << turned.error();
        ASSERT_TRUE(sync());
        const auto dialog = findWindow(probeTitle);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->width, 640);
        EXPECT_EQ(dialog->height, 480);
        // At 192 dpi the landscape table puts OK at (240, 40) logical: (480, 80) pixels, 90 wide.
        EXPECT_EQ(onScreen(okId), gfx::Rect::fromSize(480, 80, 90, 90));
        EXPECT_NE(onScreen(okId), portraitOk);
        // The line shows that the program itself was told of the new orientation and chose its
        // landscape layout, beyond the window having changed its size.
        const auto lines = journal();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "layout landscape"), lines.end());
    }

    // Two names are needed: the one with hyphens goes into the file names of the golden images,
    // while testName follows GoogleTest's rule for test names, which allows no hyphens.
    struct GoldenCase {
        std::string profile;
        Orientation orientation;
        std::string name; // of the golden images
        std::string testName;
    };

    // GoogleTest finds this function through the namespace of the type. Without it a failing test
    // would print the parameter as raw bytes.
    void PrintTo(const GoldenCase& cell, std::ostream* out)
    {
        *out << cell.name;
    }

    class SkinGoldenTest : public SkinScreenTest, public ::testing::WithParamInterface<GoldenCase> {
    protected:
        std::string profileName() const override { return GetParam().profile; }

        // The device starts upright, so portrait needs no turn. A failed ASSERT in here returns to
        // the test, which then goes on with the failure already recorded.
        void turn()
        {
            if (GetParam().orientation == Orientation::portrait)
                return;
            auto turned = device().rotate(GetParam().orientation);
            ASSERT_TRUE(turned) << turned.error();
            ASSERT_TRUE(sync());
        }
    };

    TEST_P(SkinGoldenTest, AboutBox)
    {
        turn();
        ASSERT_TRUE(probe(u"about"));
        EXPECT_TRUE(findWindow(u"About"));
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "about-" + GetParam().name));
    }

    // Opened in the other orientation and turned while open, the box looks as if opened this way.
    TEST_P(SkinGoldenTest, AboutBoxTurnedWhileOpen)
    {
        const Orientation opened = GetParam().orientation == Orientation::portrait ? Orientation::landscape
                                                                                   : Orientation::portrait;
        // For vga-portrait the screen is first turned to landscape, the box is opened there, and
        // the screen is turned back to portrait. The result is compared with the same golden image
        // as in the AboutBox test, so both ways have to give the same picture.
        for (const Orientation orientation : { opened, GetParam().orientation }) {
            auto turned = device().rotate(orientation);
            ASSERT_TRUE(turned) << turned.error();
            ASSERT_TRUE(sync());
            if (orientation == opened) {
                ASSERT_TRUE(probe(u"about"));
            }
        }
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "about-" + GetParam().name));
    }

    TEST_P(SkinGoldenTest, WaitNotice)
    {
        turn();
        // The program is left running, so the notice is still up when the screen is captured
        // below.
        ASSERT_TRUE(probe(u"wait Encrypting_files..."));
        EXPECT_TRUE(findWindowOfClass(u"WaitCursor")) << "the wait cursor shows with the notice";
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "wait-notice-" + GetParam().name));
    }

    TEST_P(SkinGoldenTest, SkinnedDialog)
    {
        // The turn comes before the dialog is opened, so this checks the layout as first built;
        // turning an open dialog is covered by its own test above.
        turn();
        ASSERT_TRUE(probe(u"dialog"));
        EXPECT_TRUE(screenMatchesGolden(device(), deviceDir(), "skinned-dialog-" + GetParam().name));
    }

    // Each profile is paired with both orientations, and each row needs one golden image for every
    // kind of screen tested above.
    INSTANTIATE_TEST_SUITE_P(Screens, SkinGoldenTest,
        ::testing::Values(GoldenCase { "vga", Orientation::portrait, "vga-portrait", "VgaPortrait" },
            GoldenCase { "vga", Orientation::landscape, "vga-landscape", "VgaLandscape" },
            GoldenCase { "qvga", Orientation::portrait, "qvga-portrait", "QvgaPortrait" },
            GoldenCase { "qvga", Orientation::landscape, "qvga-landscape", "QvgaLandscape" }),
        [](const ::testing::TestParamInfo<GoldenCase>& cell) { return cell.param.testName; });

} // namespace
} // namespace kv::test
