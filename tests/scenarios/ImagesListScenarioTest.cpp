// The "Images List" dialog on a running device, shown by a probe program as the options show it:
// what it shows of the background list, the slideshow switch and the delay, Remove and Done, and
// the same controls laid out again when the screen turns.

#include "app/res/ImagesListTemplates.h"
#include "common/Settings.h"
#include "platform/ui/CommandBar.h"
#include "tests/scenarios/BackgroundListFile.h"
#include "tests/scenarios/LockScreenFixture.h"

#include <algorithm>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;
    using namespace res::control;
    using Orientation = emu::DeviceControl::Orientation;

    constexpr std::u16string_view dialogTitle = res::imagesListTitle;
    constexpr std::u16string_view messageBoxTitle = u"Korvalo";
    constexpr std::uint8_t returnKey = 0x0D, backKey = 0x08, endKey = 0x23, homeKey = 0x24, downKey = 0x28;
    constexpr std::u16string_view pickerTitle = u"Select file";
    constexpr std::uint32_t pickerListId = 1002, pickerOkCommand = 32779;

    // The three differ in folder and extension, so a test can tell from the text alone which entry
    // was removed or kept.
    const std::vector<std::u16string> threeImages { u"\\My Documents\\a.png", u"\\My Documents\\b.jpg",
        u"\\Storage Card\\c.gif" };

    // A test writes the background list and the settings first, then calls open, works the dialog,
    // and calls done before it reads the saved list back. The values given to writeBackgroundList
    // are the paths, the current index, the slideshow switch and the delay in seconds.
    class ImagesListTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            DeviceTest::SetUp();
            // An ASSERT that fails in the base SetUp does not end this one, so the probe would
            // otherwise be pushed to a device that did not start.
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(
                pushProgram(programs / "ImagesListProbe", u"\\Program Files\\Korvalo\\ImagesListProbe.exe"));
        }

        // Keeps the probe's process id for done. The dialog must be in the foreground because
        // pressKey and typeText name no window.
        void open()
        {
            probe_ = run(u"\\Program Files\\Korvalo\\ImagesListProbe.exe");
            ASSERT_TRUE(probe_);
            ASSERT_TRUE(sync());
            const auto dialog = findWindow(dialogTitle);
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(dialog->foreground);
        }

        // Done: the dialog ends with OK.
        void done()
        {
            ASSERT_TRUE(tapControl(dialogTitle, ui::idOk));
            ASSERT_TRUE(sync());
            // Needs the id from open. Once the probe has exited, what the dialog saved can be read
            // without racing it.
            EXPECT_EQ(waitForExit(*probe_), std::optional<std::int32_t>(0));
            EXPECT_EQ(deviceFileLines(u"\\ImagesListProbe.log"), std::vector<std::string> { "images 1" });
        }

        // Records a missing control as a failure and hands back an empty node, so the calling test
        // goes on to its other checks.
        emu::WindowNode control(std::uint32_t controlId)
        {
            const auto found = findControl(dialogTitle, controlId);
            EXPECT_TRUE(found) << controlId;
            return found.value_or(emu::WindowNode {});
        }

        // The message the dialog shows, dismissed; empty when none came.
        std::u16string takeMessage()
        {
            std::u16string text;
            // The window list is searched first because having no message is a valid outcome,
            // which RemoveTakesTheSelectedImageOut expects.
            const auto windows = device().windows();
            if (!windows
                || std::none_of(windows.value().begin(), windows.value().end(),
                    [](const emu::WindowSummary& window) { return window.title == messageBoxTitle; }))
                return text;
            // The message box window itself has no parent and is passed over; of the static
            // controls below it, the last one with text gives the message.
            for (const emu::WindowNode& node : controlTree(messageBoxTitle))
                if (node.parent != 0 && node.className == u"STATIC" && !node.text.empty())
                    text = node.text;
            if (!text.empty()) {
                // Return closes the box, so the next tap reaches the dialog again.
                EXPECT_TRUE(pressKey(returnKey));
                EXPECT_TRUE(sync());
            }
            return text;
        }

        std::optional<std::uint32_t> probe_;
    };

    // Only the resolution comes from the profile; the test turns the screen itself for the
    // landscape cases.
    class ImagesListScreenTest : public ImagesListTest, public ::testing::WithParamInterface<GoldenCase> {
    protected:
        std::string profileName() const override { return GetParam().profile; }
    };

    TEST_P(ImagesListScreenTest, ShowsTheListAndItsSettingsInEitherOrientation)
    {
        ASSERT_TRUE(writeBackgroundList({ threeImages, 1, true, 15 }));
        ASSERT_TRUE(Settings().SetFillScreen(true));
        // Turned before the dialog exists, so these cases check that it opens in the landscape
        // layout and not only that it can change to it.
        if (GetParam().landscape) {
            ASSERT_TRUE(device().rotate(Orientation::landscape));
        }
        open();
        const auto list = control(imagesListBox);
        EXPECT_EQ(list.items, threeImages);
        EXPECT_EQ(list.selection, std::vector<std::int32_t> { 1 });
        EXPECT_EQ(control(imagesSlideshow).checked, 1);
        EXPECT_EQ(control(imagesDelay).text, u"15");
        for (const std::uint32_t delayControl : { imagesDelayLabel, imagesDelay, imagesDelayUnit })
            EXPECT_TRUE(control(delayControl).enabled) << delayControl;
        EXPECT_EQ(control(imagesAdd).text, u"Add...");
        EXPECT_EQ(control(imagesRemove).text, u"Remove");
        EXPECT_EQ(control(ui::idOk).text, u"Done");

        // Turning the screen moves the controls to the other layout and keeps what they hold.
        struct Layout {
            Orientation orientation;
            std::u16string fillText;
        };
        const Layout portrait { Orientation::portrait, u"Stretch Image to Fill Screen" };
        const Layout landscape { Orientation::landscape, u"Fill Screen" };
        // The list begins with the orientation already shown, so the first pass checks the layout
        // the dialog opened with and the second checks the one after a real turn. The rest of the
        // test then runs in the turned orientation.
        for (const Layout& layout : GetParam().landscape ? std::vector { landscape, portrait }
                                                         : std::vector { portrait, landscape }) {
            ASSERT_TRUE(device().rotate(layout.orientation));
            ASSERT_TRUE(sync());
            const auto fill = control(imagesFillScreen);
            // The caption differs between the two layouts and so tells which one is in use.
            EXPECT_EQ(fill.text, layout.fillText);
            EXPECT_EQ(fill.checked, 1);
            const auto dialog = findWindow(dialogTitle);
            ASSERT_TRUE(dialog);
            // Every control lies on the screen.
            for (const std::uint32_t id :
                { imagesListBox, imagesAdd, imagesRemove, imagesFillScreen, std::uint32_t { ui::idOk } }) {
                // Compares the right and bottom edges with the dialog's size, which would expose a
                // control left at its place from the other orientation.
                const auto node = control(id);
                EXPECT_LE(node.x + node.width, dialog->width) << id;
                EXPECT_LE(node.y + node.height, dialog->height) << id;
            }
            EXPECT_EQ(control(imagesListBox).selection, std::vector<std::int32_t> { 1 });
        }

        // Without a slideshow the delay cannot be edited.
        ASSERT_TRUE(tapControl(dialogTitle, imagesSlideshow));
        ASSERT_TRUE(sync());
        for (const std::uint32_t delayControl : { imagesDelayLabel, imagesDelay, imagesDelayUnit })
            EXPECT_FALSE(control(delayControl).enabled) << delayControl;
        // The box was checked through SetFillScreen, so this tap clears it, and the setting must
        // read false after Done.
        ASSERT_TRUE(tapControl(dialogTitle, imagesFillScreen));
        done();
        const PathList saved = savedBackgroundList();
        EXPECT_EQ(saved.flag(), 0);
        // The delay is saved although its field is disabled, so switching the slideshow off does
        // not lose the 15 seconds.
        EXPECT_EQ(saved.number(), 15);
        EXPECT_EQ(saved.index(), 1);
        EXPECT_FALSE(Settings().FillScreen());
    }

    // Each resolution is opened once in each orientation, and the last member of a case becomes
    // its test name.
    INSTANTIATE_TEST_SUITE_P(Screens, ImagesListScreenTest,
        ::testing::Values(GoldenCase { "vga", false, "vga-portrait", "VgaPortrait" },
            GoldenCase { "vga", true, "vga-landscape", "VgaLandscape" },
            GoldenCase { "qvga", false, "qvga-portrait", "QvgaPortrait" },
            GoldenCase { "qvga", true, "qvga-landscape", "QvgaLandscape" }),
        [](const auto& param) { return param.param.testName; });

    TEST_F(ImagesListTest, RemoveWithoutASelectionSaysSoAndDoneWithoutOneStoresTheFirst)
    {
        // Index 4 points past the end of an empty list. The dialog must show no selection for it
        // and save 0 in its place.
        ASSERT_TRUE(writeBackgroundList({ {}, 4, false, 30 }));
        open();
        EXPECT_EQ(control(imagesListBox).selection, std::vector<std::int32_t> {});
        ASSERT_TRUE(tapControl(dialogTitle, imagesRemove));
        ASSERT_TRUE(sync());
        EXPECT_EQ(takeMessage(), u"File must be selected to perform this operation.");
        EXPECT_TRUE(findWindow(dialogTitle));
        done();
        const PathList saved = savedBackgroundList();
        EXPECT_EQ(saved.count(), 0);
        EXPECT_EQ(saved.index(), 0);
    }

    // Removing index 1 of three moves the third image up to index 1. The selection stays at 1 and
    // so now means c.gif, both in the box and in the saved list.
    TEST_F(ImagesListTest, RemoveTakesTheSelectedImageOut)
    {
        ASSERT_TRUE(writeBackgroundList({ threeImages, 1, false, 30 }));
        open();
        ASSERT_TRUE(tapControl(dialogTitle, imagesRemove));
        ASSERT_TRUE(sync());
        EXPECT_EQ(takeMessage(), u"");
        const auto list = control(imagesListBox);
        EXPECT_EQ(list.items, (std::vector<std::u16string> { threeImages[0], threeImages[2] }));
        // The current place stays; it is the image after the removed one now.
        EXPECT_EQ(list.selection, std::vector<std::int32_t> { 1 });
        done();
        const PathList saved = savedBackgroundList();
        EXPECT_EQ(saved.count(), 2);
        EXPECT_EQ(saved.at(1), threeImages[2]);
        EXPECT_EQ(saved.index(), 1);
    }

    // Starts with one image and adds two in separate picker runs, so each addition has to go to
    // the end: the indexes become 1 and 2, and the last one is selected and saved.
    TEST_F(ImagesListTest, AddAppendsThePickedImagesAndSelectsTheLast)
    {
        ASSERT_TRUE(writeBackgroundList({ { threeImages[0] }, 0, false, 30 }));
        ASSERT_TRUE(Settings().SetPath_Background(u"\\My Pictures"));
        std::filesystem::create_directory(emu::devicePaths::root(deviceDir()) / "My Pictures");
        // The text file is there to be filtered out; the picker must offer two of the three files.
        for (const std::string name : { "x.png", "y.jpg", "notes.txt" })
            ASSERT_TRUE(writeDeviceFile(u"\\My Pictures\\" + kernel::toUtf16(name), "data"));
        open();
        // The picker lists the images of the last folder; the keys choose the first, then the second.
        for (const int row : { 0, 1 }) {
            ASSERT_TRUE(tapControl(dialogTitle, imagesAdd));
            ASSERT_TRUE(sync());
            const auto list = findControl(pickerTitle, pickerListId);
            ASSERT_TRUE(list);
            EXPECT_EQ(list->items.size(), 2u) << "only images are offered";
            // The tap near the bottom edge only directs the keys to the list. Home then goes to
            // the first row and each Down one further, so row 0 picks x.png and row 1 picks y.jpg.
            ASSERT_TRUE(device().tap(list->x + 20, list->y + list->height - 4));
            ASSERT_TRUE(pressKey(homeKey));
            for (int down = 0; down < row; ++down)
                ASSERT_TRUE(pressKey(downKey));
            ASSERT_TRUE(sync());
            const auto bar = findShownWindowOfClass(ui::commandBarClass);
            ASSERT_TRUE(bar);
            ASSERT_TRUE(device().tapControl(bar->id, pickerOkCommand));
            ASSERT_TRUE(sync());
        }
        const auto list = control(imagesListBox);
        EXPECT_EQ(list.items,
            (std::vector<std::u16string> {
                threeImages[0], u"\\My Pictures\\x.png", u"\\My Pictures\\y.jpg" }));
        EXPECT_EQ(list.selection, std::vector<std::int32_t> { 2 });
        done();
        EXPECT_EQ(savedBackgroundList().index(), 2);
        // The folder was set without a trailing backslash and is stored with one after the picks.
        EXPECT_EQ(Settings().Path_Background(), u"\\My Pictures\\");
    }

    // An empty field and a zero are both refused: the message appears, the dialog stays, and the
    // saved delay is still 20. A valid number afterwards must be accepted in the same dialog.
    TEST_F(ImagesListTest, ADelayThatIsNoNumberOfSecondsKeepsTheDialogOpenAndTheListUnchanged)
    {
        ASSERT_TRUE(writeBackgroundList({ threeImages, 2, true, 20 }));
        open();
        ASSERT_TRUE(tapControl(dialogTitle, imagesDelay));
        for (const std::u16string_view typed : { u"", u"0" }) {
            // End puts the caret behind the text, and four backspaces are more than enough to
            // clear the two digits of "20". On an empty field they do nothing.
            ASSERT_TRUE(pressKey(endKey));
            for (int i = 0; i < 4; ++i)
                ASSERT_TRUE(pressKey(backKey));
            ASSERT_TRUE(typeText(typed));
            ASSERT_TRUE(tapControl(dialogTitle, ui::idOk));
            ASSERT_TRUE(sync());
            EXPECT_EQ(takeMessage(), u"Delay must be a number of seconds from 1 to 99999.");
            EXPECT_TRUE(findWindow(dialogTitle));
        }
        EXPECT_EQ(savedBackgroundList().number(), 20);
        // No backspaces come first this time, although 0 was the last text typed; the delay saved
        // must still be 45.
        ASSERT_TRUE(typeText(u"45"));
        done();
        EXPECT_EQ(savedBackgroundList().number(), 45);
    }

} // namespace
} // namespace kv::test
