// The file picker on a running device, driven through its controls: a probe program opens it with
// options from its command line over a small folder tree and reports what it delivered. Every case
// runs at 192 dpi (VGA) and at 96 dpi (QVGA).
//
//   \Docs            apple.txt (newest, 5000 bytes), banana.jpg (10 bytes),
//                    apple.txt.kvenc (oldest, 300000 bytes), README (no dot),
//                    secret.txt (hidden)
//   \Docs\Sub1       x.txt, x.kvenc, Deep\y.kvenc
//   \Docs\Sub2       z.kvenc
//   \Docs\Private    hidden folder with p.kvenc

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/ControlNumbers.h"
#include "tests/harness/DeviceTest.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kv::test {
namespace {

    namespace fs = std::filesystem;
    using Lines = std::vector<std::string>;
    using Phase = emu::DeviceControl::StylusPhase;
    using Orientation = emu::DeviceControl::Orientation;

    // KV_SCENARIO_PROGRAMS is supplied by the build; SetUp takes the probe's host path from this
    // folder.
    const fs::path programs = KV_SCENARIO_PROGRAMS;
    constexpr std::u16string_view pickerTitle = u"Select file";
    constexpr std::u16string_view questionTitle = u"MessageBoxInformation";
    constexpr std::uint32_t treeId = 1000, listId = 1002;
    constexpr std::uint8_t enterKey = 0x0D;
    // Button ids on the menu bar. barButton compares them with a node's controlId, and command
    // taps the button that carries one.
    constexpr std::uint32_t bothPanes = 32774, treeOnly = 32776, listOnly = 59410, okCommand = 32779,
                            cancelCommand = 32780;

    // Heights in pixels as the probe reports them for the running resolution. Every tap on a row
    // or a column title is computed from these, so a position is right only after open has filled
    // them.
    struct Metrics {
        int treeRow = 0;
        int listRow = 0;
        int header = 0;
    };

    // A case calls open, works the controls through the tap, drag and command helpers, and then
    // compares either the controls' own state or the lines the probe wrote to its log. The
    // parameter is the profile name: it selects the device and also the expected pixel scale in
    // tapColumn and the divider case. A case that opens the picker more than once empties the log
    // in between, because the log readers take the first matching line.
    class FilePickerTest : public DeviceTest, public ::testing::WithParamInterface<std::string> {
    protected:
        std::string profileName() const override { return GetParam(); }

        void SetUp() override
        {
            DeviceTest::SetUp();
            // A failed ASSERT in the base SetUp returns only from that function, so this check is
            // what stops the set-up from going on without a device.
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(pushProgram(programs / "PickerProbe", u"\\PickerProbe.exe"));
            // Points the device path functions at this device's root folder on the host. It has to
            // come before the first call of file, which turns its device path into a host path
            // with them.
            kernel::setDeviceRoots({ deviceDir() / "root", {}, false });
            // One reading of the clock serves all files, so their ages differ by exact hours. By
            // date the listed files run apple.txt.kvenc (48 hours old), banana.jpg (24), apple.txt
            // (1), an order that neither name nor size gives.
            const auto now = fs::file_time_type::clock::now();
            file(u"\\Docs\\apple.txt", 5000, now - std::chrono::hours(1));
            file(u"\\Docs\\banana.jpg", 10, now - std::chrono::hours(24));
            file(u"\\Docs\\apple.txt.kvenc", 300000, now - std::chrono::hours(48));
            file(u"\\Docs\\README", 1, now);
            file(u"\\Docs\\secret.txt", 1, now);
            file(u"\\Docs\\Sub1\\x.txt", 1, now);
            file(u"\\Docs\\Sub1\\x.kvenc", 1, now);
            file(u"\\Docs\\Sub1\\Deep\\y.kvenc", 1, now);
            file(u"\\Docs\\Sub2\\z.kvenc", 1, now);
            file(u"\\Docs\\Private\\p.kvenc", 1, now);
            // The attributes go on last because both targets must exist. Private holds a .kvenc
            // file on purpose: a folder walk that entered hidden folders would show up as an extra
            // result in the folder cases.
            ASSERT_TRUE(kernel::setFileAttributes(u"\\Docs\\secret.txt", kernel::attributeHidden));
            ASSERT_TRUE(kernel::setFileAttributes(u"\\Docs\\Private", kernel::attributeHidden));
        }

        // Writes a file of exactly the given size and creates the folders above it, so the deep
        // paths in SetUp need no separate step for Sub1 or Deep.
        void file(std::u16string_view devicePath, std::size_t size, fs::file_time_type written)
        {
            const auto host = kernel::resolveDevicePath(devicePath);
            ASSERT_TRUE(host);
            fs::create_directories(host->parent_path());
            // The stream is a temporary and closes at the end of this statement. The time can only
            // be set after that, since a later flush would stamp the file with the current time
            // again.
            std::ofstream(*host, std::ios::binary) << std::string(size, 'k');
            fs::last_write_time(*host, written);
        }

        // Opens the picker with the probe's options; false when it did not show.
        bool open(std::u16string_view options)
        {
            if (!run(u"\\PickerProbe.exe", options) || !sync())
                return false;
            // The text after the prefix holds three numbers in a fixed order. From "rows 20 18 22"
            // the tree row becomes 20, the list row 18 and the header 22.
            const auto rows = lineStartingWith("rows ");
            std::istringstream words(rows.substr(5));
            words >> metrics_.treeRow >> metrics_.listRow >> metrics_.header;
            return findWindow(pickerTitle).has_value() && metrics_.treeRow > 0;
        }

        // Reads the log anew on each call, so a call after a tap sees the lines that tap caused,
        // with the newest at the back.
        Lines journal() { return deviceFileLines(u"\\PickerProbe.log"); }

        // Gives the first match, or an empty string when there is none. With two runs in one log
        // it would return the older run's line.
        std::string lineStartingWith(std::string_view prefix)
        {
            for (const std::string& line : journal())
                if (line.starts_with(prefix))
                    return line;
            return {};
        }

        // What the picker delivered once it ended: the lines from "end".
        Lines outcome()
        {
            const Lines lines = journal();
            // Without an "end" line the search stops at lines.end() and the result is empty, which
            // is the case while the picker is still open.
            const auto end = std::find_if(
                lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("end "); });
            return Lines(end, lines.end());
        }

        // A missing control is recorded as a failure and replaced by an empty node. ASSERT is no
        // option here, as it can only be used in functions that return void.
        emu::WindowNode control(std::uint32_t id)
        {
            const auto node = findControl(pickerTitle, id);
            EXPECT_TRUE(node) << id;
            return node.value_or(emu::WindowNode {});
        }

        std::vector<std::string> listed()
        {
            std::vector<std::string> names;
            for (const auto& item : control(listId).items)
                names.push_back(kernel::toUtf8(item));
            return names;
        }

        // The rows are those of the opened folders, from top to bottom; a closed folder
        // contributes its own row but none of its children. tapTreeRow relies on this to turn an
        // index into a height.
        std::vector<std::string> treeRows()
        {
            std::vector<std::string> rows;
            for (const auto& item : control(treeId).items)
                rows.push_back(kernel::toUtf8(item));
            return rows;
        }

        // Taps the first row with this name, in the middle of its height. With 20-pixel rows,
        // "Docs" at index 1 is hit 1 + 20 + 10 = 31 pixels below the tree's top. The sum takes no
        // account of scrolling, so the row has to be in view with the tree at its top.
        void tapTreeRow(const std::string& name)
        {
            const auto rows = treeRows();
            const auto row = std::find(rows.begin(), rows.end(), name);
            ASSERT_NE(row, rows.end()) << name;
            const auto tree = control(treeId);
            const int index = static_cast<int>(row - rows.begin());
            tap(tree.x + tree.width * 3 / 4, tree.y + 1 + index * metrics_.treeRow + metrics_.treeRow / 2);
        }

        // The screen height of the middle of a list row, counted from 0 below the header. With a
        // header of 20 and rows of 18, row 2 lies 1 + 20 + 36 + 9 = 66 pixels below the list's
        // top. The list must not be scrolled.
        int listRowY(int index)
        {
            const auto list = control(listId);
            return list.y + 1 + metrics_.header + index * metrics_.listRow + metrics_.listRow / 2;
        }

        // The middle of a column title: Name 135, Size 50 and Date 40 logical units wide.
        void tapColumn(int column)
        {
            const int scale = GetParam() == "vga" ? 2 : 1;
            // The left edges are the running sums of the widths, with the last title's right edge
            // at the end. Column 1 has its middle at (135 + 185) / 2 = 160, which is pixel 320 at
            // VGA. Columns count from 0 here, while the probe's "sort" lines count from 1.
            const int lefts[] = { 0, 135, 185, 225 };
            const auto list = control(listId);
            tap(list.x + 1 + scale * (lefts[column] + lefts[column + 1]) / 2,
                list.y + 1 + metrics_.header / 2);
        }

        void tap(int x, int y)
        {
            auto tapped = device().tap(x, y);
            ASSERT_TRUE(tapped) << tapped.error();
            ASSERT_TRUE(sync());
        }

        // The stylus goes down at the first point, then moves and lifts at the second. Over list
        // rows this selects the range between them; over the gap between the panes it moves the
        // divider.
        void drag(gfx::Point from, gfx::Point to)
        {
            for (auto [phase, at] : { std::pair { Phase::down, from }, std::pair { Phase::move, to },
                     std::pair { Phase::up, to } }) {
                auto moved = device().stylus(phase, at.x, at.y);
                ASSERT_TRUE(moved) << moved.error();
            }
            ASSERT_TRUE(sync());
        }

        // The bar is a window of its own and not a child of the picker, so its buttons cannot be
        // found through control.
        std::optional<emu::WindowSummary> menuBar() { return findShownWindowOfClass(ui::commandBarClass); }

        emu::WindowNode barButton(std::uint32_t command)
        {
            const auto bar = menuBar();
            EXPECT_TRUE(bar);
            if (!bar)
                return {};
            auto tree = device().windowTree(bar->id);
            EXPECT_TRUE(tree) << tree.error();
            for (const auto& node : tree.value())
                if (node.controlId == command)
                    return node;
            ADD_FAILURE() << "no button " << command;
            return {};
        }

        void command(std::uint32_t id)
        {
            const auto bar = menuBar();
            ASSERT_TRUE(bar);
            ASSERT_TRUE(device().tapControl(bar->id, id));
            ASSERT_TRUE(sync());
        }

        // The first static control that has text supplies the question; static controls without
        // text are passed over. Empty when no control qualifies.
        std::string question()
        {
            for (const auto& node : controlTree(questionTitle))
                if (node.className == u"STATIC" && !node.text.empty())
                    return kernel::toUtf8(node.text);
            return {};
        }

        void answer(int button)
        {
            ASSERT_TRUE(tapControl(questionTitle, static_cast<std::uint32_t>(button)));
            ASSERT_TRUE(sync());
        }

        // Filled by open and all zero before it.
        Metrics metrics_;
    };

    // The picker stays open through all three columns, so each case also starts from the previous
    // column's descending order. A first tap on a title has to sort ascending whatever was sorted
    // before, and the second tap reverses it.
    TEST_P(FilePickerTest, SortsByEachColumnBothWaysWithTheArrowOnTheSortedColumn)
    {
        ASSERT_TRUE(open(u"start=\\Docs"));
        EXPECT_EQ(listed(), (Lines { "apple.txt", "apple.txt.kvenc", "banana.jpg" })) << "no sort at first";
        struct Case {
            int column;
            Lines ascending;
        };
        // Sizes ascend as 10, 5000, 300000 and dates from oldest to newest. No two files tie in
        // any column, so the descending order is exactly the reverse.
        const Case cases[] = {
            { 1, { "apple.txt", "apple.txt.kvenc", "banana.jpg" } },
            { 2, { "banana.jpg", "apple.txt", "apple.txt.kvenc" } },
            { 3, { "apple.txt.kvenc", "banana.jpg", "apple.txt" } },
        };
        for (const Case& sorted : cases) {
            SCOPED_TRACE(sorted.column);
            // Starting again from -1 for each case checks that the previously sorted column loses
            // its arrow. For column 2 the first tap must log "sort 2 -1 1 -1" and the second "sort
            // -2 -1 2 -1".
            std::string arrows[] = { "-1", "-1", "-1" };
            tapColumn(sorted.column - 1);
            arrows[sorted.column - 1] = "1";
            EXPECT_EQ(listed(), sorted.ascending);
            EXPECT_EQ(journal().back(),
                "sort " + std::to_string(sorted.column) + " " + arrows[0] + " " + arrows[1] + " "
                    + arrows[2]);
            tapColumn(sorted.column - 1);
            arrows[sorted.column - 1] = "2";
            EXPECT_EQ(listed(), Lines(sorted.ascending.rbegin(), sorted.ascending.rend()));
            EXPECT_EQ(journal().back(),
                "sort -" + std::to_string(sorted.column) + " " + arrows[0] + " " + arrows[1] + " "
                    + arrows[2]);
        }
    }

    // README and secret.txt appear in none of the expected lists, the first for having no
    // extension and the second for being hidden. The name apple.txt.kvenc counts by its last
    // extension: "only" keeps it and "exclude" drops it.
    TEST_P(FilePickerTest, FiltersListOnlyVisibleFilesWithAnExtensionThatPass)
    {
        struct Case {
            std::u16string options;
            Lines listed;
        };
        const Case cases[] = {
            { u"start=\\Docs", { "apple.txt", "apple.txt.kvenc", "banana.jpg" } },
            { u"start=\\Docs|only=.kvenc", { "apple.txt.kvenc" } },
            { u"start=\\Docs|exclude=.kvenc", { "apple.txt", "banana.jpg" } },
            { u"start=\\Docs|include=bmp,jpg,gif,png,BMP,JPG,GIF,PNG", { "banana.jpg" } },
        };
        for (const Case& filter : cases) {
            SCOPED_TRACE(kernel::toUtf8(filter.options));
            ASSERT_TRUE(open(filter.options));
            EXPECT_EQ(listed(), filter.listed);
            const Lines rows = treeRows();
            // The next check takes four rows from the front, which would run past the end of a
            // shorter list.
            ASSERT_GE(rows.size(), 4u);
            EXPECT_EQ(Lines(rows.begin(), rows.begin() + 4), (Lines { "\\", "Docs", "Sub1", "Sub2" }))
                << "the hidden folder never shows";
            EXPECT_EQ(std::count(rows.begin(), rows.end(), "Private"), 0);
            command(cancelCommand);
            EXPECT_EQ(outcome().front(), "end 2");
            // The next case reads its "rows" and "end" lines from the same log, so this run's
            // lines have to go first.
            ASSERT_TRUE(writeDeviceFile(u"\\PickerProbe.log", ""));
        }
    }

    TEST_P(FilePickerTest, PickedFilesComeInListOrder)
    {
        ASSERT_TRUE(open(u"start=\\Docs"));
        // Column 1 is the size, and two taps leave it descending: 300000, 5000, 10 bytes. This
        // differs from the order at the start, so the results prove that the list's current order
        // is followed.
        tapColumn(1);
        tapColumn(1);
        drag({ control(listId).x + 20, listRowY(0) }, { control(listId).x + 20, listRowY(2) });
        EXPECT_EQ(control(listId).selection, (std::vector<std::int32_t> { 0, 1, 2 }));
        command(okCommand);
        EXPECT_EQ(outcome(),
            (Lines { "end 1", "mode file", "folder \\Docs\\", "result \\Docs\\apple.txt.kvenc",
                "result \\Docs\\apple.txt", "result \\Docs\\banana.jpg" }));
    }

    // A row is tapped first, so a selection exists when the picker is cancelled. The mode and
    // folder lines still come, but no result line may follow.
    TEST_P(FilePickerTest, CancelDeliversNothing)
    {
        ASSERT_TRUE(open(u"start=\\Docs"));
        tap(control(listId).x + 20, listRowY(0));
        command(cancelCommand);
        EXPECT_EQ(outcome(), (Lines { "end 2", "mode file", "folder \\Docs\\" }));
    }

    // With no file selected, OK picks the folder itself. On Yes each folder comes before its own
    // children, so Deep precedes Sub2, and the hidden Private is left out; on No the folder comes
    // alone.
    TEST_P(FilePickerTest, PickedFolderComesWithItsSubfoldersDepthFirstOnYes)
    {
        struct Case {
            int answer;
            Lines results;
        };
        const Case cases[] = {
            { ui::idYes,
                { "result \\Docs\\", "result \\Docs\\Sub1\\", "result \\Docs\\Sub1\\Deep\\",
                    "result \\Docs\\Sub2\\" } },
            { ui::idNo, { "result \\Docs\\" } },
        };
        for (const Case& reply : cases) {
            SCOPED_TRACE(reply.answer);
            ASSERT_TRUE(open(u""));
            tapTreeRow("Docs");
            command(okCommand);
            EXPECT_EQ(question(), "Do you want to add its subfolders to the list?");
            answer(reply.answer);
            Lines expected { "end 1", "mode folder", "folder \\Docs\\" };
            expected.insert(expected.end(), reply.results.begin(), reply.results.end());
            EXPECT_EQ(outcome(), expected);
            ASSERT_TRUE(writeDeviceFile(u"\\PickerProbe.log", ""));
        }
    }

    // With "contents" a picked folder stands for the files in it that pass the filter. A folder's
    // own files come before those of its sub-folders, and p.kvenc is missing from the Yes case
    // because its folder is hidden.
    TEST_P(FilePickerTest, FolderContentsSwitchDeliversFilesDepthFirst)
    {
        struct Case {
            std::u16string options;
            int answer; // 0: no question expected
            Lines results;
        };
        const Case cases[] = {
            { u"start=\\Docs|only=.kvenc|contents", ui::idYes,
                { "result \\Docs\\apple.txt.kvenc", "result \\Docs\\Sub1\\x.kvenc",
                    "result \\Docs\\Sub1\\Deep\\y.kvenc", "result \\Docs\\Sub2\\z.kvenc" } },
            { u"start=\\Docs|only=.kvenc|contents", ui::idNo, { "result \\Docs\\apple.txt.kvenc" } },
            { u"start=\\Docs\\Sub1\\Deep|contents", 0, { "result \\Docs\\Sub1\\Deep\\y.kvenc" } },
        };
        for (const Case& pick : cases) {
            SCOPED_TRACE(kernel::toUtf8(pick.options) + " " + std::to_string(pick.answer));
            ASSERT_TRUE(open(pick.options));
            command(okCommand);
            if (pick.answer != 0) {
                EXPECT_EQ(question(), "Would you like to add files also from subfolders to the list?");
                answer(pick.answer);
            } else {
                EXPECT_FALSE(findWindow(questionTitle).has_value())
                    << "a folder without sub-folders asks nothing";
            }
            const Lines got = outcome();
            ASSERT_GE(got.size(), 3u);
            EXPECT_EQ(got[1], "mode folder");
            // The first three lines are the end, the mode and the folder; whatever follows is a
            // result.
            EXPECT_EQ(Lines(got.begin() + 3, got.end()), pick.results);
            ASSERT_TRUE(writeDeviceFile(u"\\PickerProbe.log", ""));
        }
    }

    // The picker goes down the path as long as the next folder can be shown. A missing leading
    // backslash and different letter case do not matter, and the folder is reported as it is
    // spelled on disk. A hidden folder counts as absent, so \Docs\Private stops at \Docs.
    TEST_P(FilePickerTest, StartFolderOpensAsFarAsItExists)
    {
        struct Case {
            std::u16string start;
            std::string folder;
        };
        const Case cases[] = {
            { u"\\Docs\\Sub1\\Deep", "folder \\Docs\\Sub1\\Deep\\" },
            { u"docs\\SUB1", "folder \\Docs\\Sub1\\" },
            { u"\\Docs\\Sub1\\Missing\\Deep", "folder \\Docs\\Sub1\\" },
            { u"\\Docs\\Private", "folder \\Docs\\" },
            { u"\\Missing", "folder \\" },
        };
        for (const Case& start : cases) {
            SCOPED_TRACE(kernel::toUtf8(start.start));
            ASSERT_TRUE(open(u"start=" + start.start));
            command(cancelCommand);
            const Lines got = outcome();
            ASSERT_GE(got.size(), 3u);
            EXPECT_EQ(got[2], start.folder);
            ASSERT_TRUE(writeDeviceFile(u"\\PickerProbe.log", ""));
        }
    }

    // Goes through the button's states in one run: disabled with nothing chosen, still disabled
    // after a tap on the empty list, enabled by a folder and still enabled with a file selected.
    // Enter has to follow the button in both states.
    TEST_P(FilePickerTest, OkIsEnabledOnceAFolderIsChosen)
    {
        ASSERT_TRUE(open(u""));
        const Lines rows = treeRows();
        EXPECT_EQ(rows.front(), "\\");
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "Windows"), 1) << "the root is open";
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "Sub1"), 0) << "its folders are not";
        EXPECT_FALSE(barButton(okCommand).enabled) << "nothing chosen yet";
        ASSERT_TRUE(pressKey(enterKey));
        EXPECT_TRUE(findWindow(pickerTitle)) << "Enter picks nothing while OK is disabled";
        tap(control(listId).x + 20, listRowY(0));
        EXPECT_FALSE(barButton(okCommand).enabled) << "an empty list gives nothing to choose";
        tapTreeRow("Docs");
        EXPECT_TRUE(barButton(okCommand).enabled);
        EXPECT_EQ(listed(), (Lines { "apple.txt", "apple.txt.kvenc", "banana.jpg" }));
        // Row 2 is banana.jpg in the order just checked, which is why the result line below names
        // it.
        tap(control(listId).x + 20, listRowY(2));
        EXPECT_TRUE(barButton(okCommand).enabled) << "a file is selected";
        ASSERT_TRUE(pressKey(enterKey));
        EXPECT_EQ(outcome(), (Lines { "end 1", "mode file", "folder \\Docs\\", "result \\Docs\\banana.jpg" }))
            << "Enter picks as OK does";
    }

    TEST_P(FilePickerTest, ViewModesShowTheirPanesWithTheirButtonPressed)
    {
        ASSERT_TRUE(open(u"start=\\Docs"));
        // Both nodes are taken while both panes show, as the single-pane checks at the end compare
        // against these positions.
        const auto both = std::pair { control(treeId), control(listId) };
        struct Case {
            std::uint32_t command;
            bool treeShown;
            bool listShown;
        };
        // Both panes are already shown at the start, so that mode comes last, where the command
        // has something to change.
        const Case cases[] = {
            { treeOnly, true, false },
            { listOnly, false, true },
            { bothPanes, true, true },
        };
        for (const Case& mode : cases) {
            SCOPED_TRACE(mode.command);
            command(mode.command);
            EXPECT_EQ(control(treeId).visible, mode.treeShown);
            EXPECT_EQ(control(listId).visible, mode.listShown);
            for (std::uint32_t button : { bothPanes, treeOnly, listOnly })
                EXPECT_EQ(barButton(button).checked, button == mode.command ? 1 : 0) << button;
        }
        // Tree only: the tree fills both panes' place.
        command(treeOnly);
        EXPECT_EQ(control(treeId).y, both.first.y);
        EXPECT_EQ(control(treeId).y + control(treeId).height, both.second.y + both.second.height);
        // A folder chosen while the list was hidden is listed when it shows again.
        tapTreeRow("Sub1");
        command(listOnly);
        EXPECT_EQ(control(listId).y, both.first.y);
        EXPECT_EQ(listed(), (Lines { "x.kvenc", "x.txt" }));
    }

    TEST_P(FilePickerTest, DividerDragMovesTheTreeBottomAndTheListTop)
    {
        ASSERT_TRUE(open(u"start=\\Docs"));
        const auto tree = control(treeId);
        const auto list = control(listId);
        // In whole numbers, (152 x 192 + 48) / 96 gives 304 and (152 x 96 + 48) / 96 gives 152;
        // the half that remains is cut off.
        EXPECT_EQ(tree.height, GetParam() == "vga" ? 304 : 152) << "(152 x dpi + 48) / 96";
        EXPECT_EQ(list.y, tree.y + tree.height + 7);
        // The gap is 7 pixels at both resolutions, and offset 3 is its middle one.
        const int gapMiddle = tree.y + tree.height + 3;
        drag({ 40, gapMiddle }, { 40, gapMiddle - 50 });
        const auto movedTree = control(treeId);
        const auto movedList = control(listId);
        // Dragging up by 50 takes 50 pixels from the tree and, as the list's bottom stays, gives
        // them to the list.
        EXPECT_EQ(movedTree.height, tree.height - 50);
        EXPECT_EQ(movedList.y, movedTree.y + movedTree.height + 7);
        EXPECT_EQ(movedList.y + movedList.height, list.y + list.height) << "the list keeps its bottom";
    }

    TEST_P(FilePickerTest, FollowsTheTurnedScreen)
    {
        ASSERT_TRUE(open(u"start=\\Docs"));
        tapColumn(1);
        const std::string name = GetParam();
        auto shot = device().screenshot(deviceDir() / ("picker-" + name + "-portrait.png"));
        ASSERT_TRUE(shot) << shot.error();
        // The call returns the size of the turned screen, and the window widths below are checked
        // against that.
        auto turned = device().rotate(Orientation::landscape);
        ASSERT_TRUE(turned) << turned.error();
        ASSERT_TRUE(sync());
        const auto dialog = findWindow(pickerTitle);
        const auto bar = menuBar();
        ASSERT_TRUE(dialog && bar);
        EXPECT_EQ(dialog->width, static_cast<int>(turned.value().width));
        // The dialog ends where the menu bar begins, so its height equals the bar's top edge.
        EXPECT_EQ(dialog->height, bar->y);
        EXPECT_EQ(bar->width, static_cast<int>(turned.value().width));
        const auto list = control(listId);
        EXPECT_EQ(list.y + list.height, dialog->height) << "the list reaches the menu bar";
        EXPECT_EQ(list.width, dialog->width);
        shot = device().screenshot(deviceDir() / ("picker-" + name + "-landscape.png"));
        ASSERT_TRUE(shot) << shot.error();
        // When the variable is set it names an existing folder that receives both pictures. The
        // profile is part of each file name, so the two resolutions do not overwrite each other,
        // but a later run replaces them.
        if (const char* keep = std::getenv("KV_KEEP_SCREENSHOTS"))
            for (const char* turn : { "portrait", "landscape" })
                fs::copy_file(deviceDir() / ("picker-" + name + "-" + turn + ".png"),
                    fs::path(keep) / ("picker-" + name + "-" + turn + ".png"),
                    fs::copy_options::overwrite_existing);
    }

    // The values serve both as profile names and as test names, so a new one must be a known
    // profile and hold only characters that a test name allows.
    INSTANTIATE_TEST_SUITE_P(Screens, FilePickerTest, ::testing::Values("vga", "qvga"),
        [](const ::testing::TestParamInfo<std::string>& cell) { return cell.param; });

} // namespace
} // namespace kv::test
