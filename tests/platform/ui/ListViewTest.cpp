// List views without a device: selection by taps, drags, keys and calls with what the parent hears,
// check boxes, column clicks, sorting by callback, scrolling, and painting of the rows in sight
// with custom-drawn cells and header images, into a memory bitmap.

#include "platform/ui/ListView.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/ListViewNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SystemMetrics.h"
#include "tests/platform/ui/ControlTestParent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::test {

namespace {

    namespace state = ui::listItemState;

    // Records what the list tells it; tints column `tintColumn` through custom drawing.
    class ListParent : public ControlTestParent {
    public:
        // One line for each state change, click or column click, in the order they arrive, so
        // tests can compare both content and order.
        std::vector<std::string> notices;
        // The item indices announced for painting, in drawing order; a test reads from it which
        // rows were painted.
        std::vector<int> itemsDrawn;
        // With -1 the parent does not ask for cell-by-cell calls, so nothing is tinted.
        int tintColumn = -1;
        gfx::ColorRef tint = gfx::rgb(0xE0, 0xE0, 0xFF);

    protected:
        // Painting is a dialogue in stages, where each answer decides whether the list asks about
        // the next finer level: list, then item, then cell. Other notices become text, and their
        // fields are read just for the three codes handled below.
        std::uint32_t onNotify(ui::NotifyHeader& header) override
        {
            if (header.code == ui::notification::customDraw) {
                auto& draw = static_cast<ui::ListViewCustomDraw&>(header);
                // Without this answer at the list stage the item stage would not be requested, and
                // itemsDrawn would stay empty.
                if (draw.stage == ui::customDraw::prePaint)
                    return ui::customDraw::notifyItemDraw;
                if (draw.stage == ui::customDraw::itemPrePaint) {
                    itemsDrawn.push_back(draw.item);
                    // Cells are asked about only when a column is to be tinted; otherwise the item
                    // is drawn in its default way.
                    return tintColumn >= 0 ? ui::customDraw::notifySubItemDraw : ui::customDraw::doDefault;
                }
                // This is reached at the cell stage. The colour is written into the notice itself,
                // which is how it gets back to the list.
                if (draw.subItem == tintColumn)
                    draw.textBackground = tint;
                return ui::customDraw::doDefault;
            }
            const auto& notice = static_cast<ui::ListViewNotify&>(header);
            if (header.code == ui::notification::listViewItemChanged)
                notices.push_back("changed " + std::to_string(notice.item) + " "
                    + std::to_string(notice.oldState) + ">" + std::to_string(notice.newState));
            else if (header.code == ui::notification::click)
                notices.push_back("click " + std::to_string(notice.item));
            else if (header.code == ui::notification::listViewColumnClick)
                notices.push_back("column " + std::to_string(notice.subItem));
            return 0;
        }
    };

    // A report list 200 pixels wide under a recording parent, filled with predictable rows, plus
    // helpers that turn item indices into stylus messages.
    struct Fixture {
        explicit Fixture(int items, std::uint32_t style = ui::style::listViewReport, int height = 200)
            : listHeight(height)
        {
            EXPECT_TRUE(list.create(parent, std::u16string(ui::controlClass::listView), u"",
                gfx::Rect::fromSize(0, 0, 200, height), style, 1002));
            // The widths place Name at x 0 to 99, Size at 100 to 149 and Date at 150 to 189. The
            // header taps and the pixel checks in the tests rely on these edges.
            list.insertColumn(0, { u"Name", 100, ui::columnFormat::left });
            list.insertColumn(1, { u"Size", 50, ui::columnFormat::right });
            list.insertColumn(2, { u"Date", 40, ui::columnFormat::left });
            for (int i = 0; i < items; ++i) {
                // The text ends in a letter that repeats after 26 items, while the item's value is
                // its original index and stays unique. Item 27 reads "itemb" but carries 27.
                list.insertItem(i, u"item" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)), -1,
                    static_cast<std::uint32_t>(i));
                list.setItemText(i, 1, std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
            }
            // Setting up may already have produced notices; dropping them lets a test compare the
            // whole list with what its own actions caused.
            parent.notices.clear();
        }

        // The middle of an item's row, for taps.
        gfx::Point rowPoint(int item, int x = 60) const
        {
            // Rows start below the header and count from the top index. With top index 2, item 3
            // is one row down, so y is the header height plus one and a half rows. The item has to
            // be in sight for the point to hit it.
            const int y
                = list.headerHeight() + (item - list.topIndex()) * list.rowHeight() + list.rowHeight() / 2;
            return { x, y };
        }
        // Inside the list, below every item (the rows' height follows the stock font).
        gfx::Point belowTheItems() const { return { 60, listHeight - 2 }; }
        // The position travels packed into one long value, x first and then y, in the list's own
        // coordinates, with the header included.
        void down(gfx::Point p) { list.send(ui::message::stylusDown, 1, ui::makeLong(p.x, p.y)); }
        void move(gfx::Point p) { list.send(ui::message::stylusMove, 1, ui::makeLong(p.x, p.y)); }
        void up(gfx::Point p) { list.send(ui::message::stylusUp, 0, ui::makeLong(p.x, p.y)); }
        void tap(gfx::Point p)
        {
            down(p);
            up(p);
        }
        void key(std::uint32_t k) { list.send(ui::message::keyDown, k, 0); }

        int listHeight;
        // Declared before the list so that it is destroyed after it and can still take notices
        // while the list goes away.
        ListParent parent;
        ui::ListView list;
    };

    TEST(ListViewTest, TapsDragsAndKeysSelectAsTheSelectionStyleAllows)
    {
        // The number paired with an act is an item index for tap and dragTo; the other acts ignore
        // it.
        enum class Act { tap, tapBelowTheItems, dragTo, down, end };
        const struct {
            const char* name;
            std::uint32_t style;
            std::vector<std::pair<Act, int>> acts;
            std::vector<int> selected;
        } cases[] = {
            { "a tap selects the item alone", 0, { { Act::tap, 1 }, { Act::tap, 3 } }, { 3 } },
            { "a drag selects the run it covers", 0, { { Act::tap, 4 }, { Act::dragTo, 2 } }, { 2, 3, 4 } },
            { "a drag back shrinks the run", 0, { { Act::tap, 1 }, { Act::dragTo, 4 }, { Act::dragTo, 2 } },
                { 1, 2 } },
            { "a single-selection list keeps one", ui::style::listViewSingleSelection,
                { { Act::tap, 1 }, { Act::dragTo, 3 } }, { 3 } },
            { "the down key moves from the focused item", 0, { { Act::tap, 2 }, { Act::down, 0 } }, { 3 } },
            { "a tap below the items clears the selection", 0,
                { { Act::tap, 2 }, { Act::tapBelowTheItems, 0 } }, {} },
            { "End selects the last item", 0, { { Act::end, 0 } }, { 5 } },
        };
        for (const auto& c : cases) {
            // The list is built anew for each case so no selection carries over. The height of 300
            // leaves free space under six rows, which the tap below the items needs.
            Fixture f(6, ui::style::listViewReport | c.style, 300);
            for (const auto& [act, item] : c.acts)
                switch (act) {
                case Act::tap:
                    f.tap(f.rowPoint(item));
                    break;
                case Act::tapBelowTheItems:
                    f.tap(f.belowTheItems());
                    break;
                case Act::dragTo:
                    // A drag starts from the item of the case's first act, not from where the last
                    // drag ended. In the shrinking case the stylus goes down on 1 again and moves
                    // to 2, leaving 1 and 2 selected instead of 1 to 4.
                    f.down(f.rowPoint(c.acts.front().second));
                    f.move(f.rowPoint(item));
                    f.up(f.rowPoint(item));
                    break;
                case Act::down:
                    f.key(ui::key::down);
                    break;
                case Act::end:
                    f.key(ui::key::lineEnd);
                    break;
                }
            EXPECT_EQ(f.list.selectedItems(), c.selected) << c.name;
            EXPECT_EQ(f.list.selectedCount(), static_cast<int>(c.selected.size())) << c.name;
            // The count is also asked for by message, which has to agree with the direct call.
            EXPECT_EQ(f.list.send(ui::message::listViewGetSelectedCount, 0, 0), c.selected.size()) << c.name;
        }
    }

    TEST(ListViewTest, TheParentHearsEachStateChangeThenTheClick)
    {
        Fixture f(4);
        f.tap(f.rowPoint(1));
        f.tap(f.rowPoint(2));
        // Each entry reads item, old state > new state. The states are bits, 1 for focused and 2
        // for selected, so 3 is both. Moving the selection takes two notices for the old item, 3>1
        // and then 1>0, before the new item gets both bits in one.
        const std::vector<std::string> expected {
            "changed 1 0>3", // selected and focused
            "click 1",
            "changed 1 3>1", // the selection leaves: unselected, still focused
            "changed 1 1>0", // the focus moves to the new item
            "changed 2 0>3",
            "click 2",
        };
        EXPECT_EQ(f.parent.notices, expected);
        // Cleared so that the second tap on item 2 is compared on its own.
        f.parent.notices.clear();
        f.tap(f.rowPoint(2));
        EXPECT_EQ(f.parent.notices, std::vector<std::string> { "click 2" })
            << "nothing changed, nothing heard";
    }

    TEST(ListViewTest, CallsChangeStatesAndSingleSelectionStaysSingle)
    {
        Fixture f(5, ui::style::listViewReport | ui::style::listViewSingleSelection);
        EXPECT_TRUE(f.list.setItemState(1, state::selected, state::selected));
        // The arguments are the new bits and the mask of bits to change. Selecting 3 has to drop
        // 1, since this style allows one selected item even when the change comes from a call.
        EXPECT_TRUE(f.list.setItemState(3, state::selected, state::selected));
        EXPECT_EQ(f.list.selectedItems(), std::vector<int> { 3 });
        // Five items end at index 4, so 9 is refused.
        EXPECT_FALSE(f.list.setItemState(9, state::selected, state::selected));
        // The search begins after the index given: -1 starts at the first item, and starting at 3
        // leaves item 4, which is not selected.
        EXPECT_EQ(f.list.nextItem(-1, ui::nextItem::selected), 3);
        EXPECT_EQ(f.list.nextItem(3, ui::nextItem::selected), -1);

        Fixture multi(5);
        EXPECT_TRUE(multi.list.setItemState(-1, state::selected, state::selected)) << "-1 is every item";
        EXPECT_EQ(multi.list.selectedItems(), (std::vector<int> { 0, 1, 2, 3, 4 }));
        // A change to every item is reported item by item, five notices for five items, not as one
        // notice for the whole list.
        EXPECT_EQ(multi.parent.notices.size(), 5u);
    }

    TEST(ListViewTest, CheckBoxesToggleByTapOnTheBoxAndBySpace)
    {
        Fixture f(3);
        f.list.setExtendedStyle(ui::listViewExtendedStyle::checkBoxes);
        EXPECT_EQ(f.list.itemState(0, state::stateImageMask), state::unchecked) << "boxes start unchecked";
        // An x of 6 falls on the check box at the row's left edge, while the default of 60 falls
        // on the text.
        const gfx::Point box = f.rowPoint(1, 6);
        f.tap(box);
        EXPECT_TRUE(f.list.isChecked(1));
        EXPECT_EQ(f.list.selectedCount(), 0) << "a tap on the box only checks";
        // The check state is kept in higher bits of the item state: 4096 is 1 << 12, unchecked,
        // and 8192 is 2 << 12, checked. The focus and selection bits are 0 on both sides, so the
        // tap changed nothing else.
        EXPECT_EQ(f.parent.notices.front(), "changed 1 4096>8192");
        // The space key acts on the focused item, so item 2 has to get the focus by a tap on its
        // text first. That tap leaves its box unchecked.
        f.tap(f.rowPoint(2));
        f.key(ui::key::space);
        EXPECT_TRUE(f.list.isChecked(2));
        f.key(ui::key::space);
        EXPECT_FALSE(f.list.isChecked(2));
        EXPECT_TRUE(f.list.isChecked(1));
        // Inserting at 0 shifts the rest by one: the checked item 1 becomes 2, and the new item
        // starts unchecked instead of taking over a neighbour's state.
        const int inserted = f.list.insertItem(0, u"new");
        EXPECT_EQ(f.list.itemState(inserted, state::stateImageMask), state::unchecked);
        EXPECT_TRUE(f.list.isChecked(2)) << "the checked item moved down with the insertion";
    }

    TEST(ListViewTest, ColumnTitlesClickWhenReleasedOnTheSameTitle)
    {
        // The stylus goes down at x = 120, inside the Size column (100 to 149). A release at 120
        // stays on that title, while one at 40 is on Name. With the no-sort style even the
        // matching release is silent.
        const struct {
            std::uint32_t style;
            int releaseX;
            std::vector<std::string> heard;
        } cases[] = {
            { 0, 120, { "column 1" } },
            { 0, 40, {} }, // slid onto another title
            { ui::style::listViewNoSortHeader, 120, {} },
        };
        for (const auto& c : cases) {
            Fixture f(2, ui::style::listViewReport | c.style);
            const int y = f.list.headerHeight() / 2;
            f.down({ 120, y });
            f.up({ c.releaseX, y });
            EXPECT_EQ(f.parent.notices, c.heard) << c.style << " " << c.releaseX;
        }
    }

    TEST(ListViewTest, SortingByValuesKeepsSelectionAndFocusWithTheirItems)
    {
        Fixture f(5);
        f.tap(f.rowPoint(1));
        // The call adds item 3 to the selection and leaves the focus on item 1, so the two states
        // can be followed separately through the sort.
        f.list.setItemState(3, state::selected, state::selected);
        // Descending by value: 4 3 2 1 0.
        ASSERT_TRUE(f.list.sortItems([](std::uint32_t a, std::uint32_t b) {
            // The callback gets the items' values, not their indices; a negative result puts the
            // first one ahead. Here 4 against 1 gives -1, so the larger value comes first.
            return a > b ? -1 : a < b ? 1 : 0;
        }));
        EXPECT_EQ(f.list.itemParam(0), 4u);
        EXPECT_EQ(f.list.itemText(0), u"iteme");
        EXPECT_EQ(f.list.itemText(0, 1), u"4") << "cells move with their item";
        // With five items reversed, index i moves to 4 - i: the selected 1 and 3 become 3 and 1,
        // and the result is listed in ascending order.
        EXPECT_EQ(f.list.selectedItems(), (std::vector<int> { 1, 3 }));
        // The focus was on value 1, which now sits at index 3.
        EXPECT_EQ(f.list.nextItem(-1, ui::nextItem::focused), 3);
        // An empty callback gives no order to sort by, so the call reports failure.
        EXPECT_FALSE(f.list.sortItems({}));
    }

    TEST(ListViewTest, DeletingItemsTellsTheParentAndKeepsTheRestInOrder)
    {
        Fixture f(4);
        f.list.setItemState(2, state::selected, state::selected);
        EXPECT_TRUE(f.list.deleteItem(0));
        EXPECT_FALSE(f.list.deleteItem(7));
        // The selected item moves from index 2 to 1 once item 0 is gone; the selection follows the
        // item, not the position.
        EXPECT_EQ(f.list.selectedItems(), std::vector<int> { 1 });
        EXPECT_EQ(f.list.itemText(0), u"itemb");
        f.list.deleteAllItems();
        EXPECT_EQ(f.list.itemCount(), 0);
        EXPECT_EQ(f.list.selectedCount(), 0);
        // Even the search for any item finds nothing in an empty list and gives -1 rather than an
        // index.
        EXPECT_EQ(f.list.nextItem(-1, ui::nextItem::all), -1);
    }

    TEST(ListViewTest, KeysAndTheScrollBarScrollTheRows)
    {
        Fixture f(100, ui::style::listViewReport, 120);
        const int page = f.list.countPerPage();
        // The row height depends on the stock font, so the page size is checked first: the
        // scrolling sums below need more than one row in sight and more rows than fit.
        ASSERT_GT(page, 1);
        ASSERT_LT(page, 100);
        f.key(ui::key::lineEnd);
        EXPECT_EQ(f.list.topIndex(), 100 - page) << "the last page stays full";
        f.key(ui::key::home);
        EXPECT_EQ(f.list.topIndex(), 0);
        EXPECT_TRUE(f.list.ensureVisible(50));
        // The list scrolls no further than needed, so item 50 becomes the last full row. With a
        // page of 6 the top index would be 50 - 6 + 1 = 45.
        EXPECT_EQ(f.list.topIndex(), 50 - page + 1);
        // A tap on the bar's track below the thumb pages down.
        const int barX = 200 - ui::systemMetric(ui::metric::verticalScrollWidth) / 2;
        // The End and Home keys selected items on the way. This clears the selected bit on every
        // item so that the last check sees the effect of the tap alone.
        f.list.setItemState(-1, 0, state::selected);
        // The lower arrow is as tall as the bar is wide, so this point lies 2 pixels above it, at
        // the bottom end of the track and below the thumb.
        f.tap({ barX, 120 - ui::systemMetric(ui::metric::verticalScrollWidth) - 2 });
        // Paging down adds one page to the top index, 50 - page + 1 + page = 51, but no further
        // than the last full page at 100 - page.
        EXPECT_EQ(f.list.topIndex(), std::min(100 - page, 50 - page + 1 + page));
        EXPECT_EQ(f.list.selectedCount(), 0) << "a tap on the bar selects nothing";
    }

    TEST(ListViewTest, OnlyTheRowsInSightAreDrawnAndCellsTakeTheirColours)
    {
        Fixture f(5000);
        f.parent.tintColumn = 1;
        // Scrolling down from the top puts item 2500 in the last full row, so it is also expected
        // as the last item drawn.
        f.list.ensureVisible(2500);
        gfx::Bitmap bitmap = gfx::Bitmap::create(200, 200);
        gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
        context.selectBitmap(bitmap);
        f.list.paintInto(context);
        const int page = f.list.countPerPage();
        // Checked with ASSERT because front() and back() below need a list that is not empty.
        ASSERT_EQ(static_cast<int>(f.parent.itemsDrawn.size()), page);
        EXPECT_EQ(f.parent.itemsDrawn.front(), f.list.topIndex());
        EXPECT_EQ(f.parent.itemsDrawn.back(), 2500);
        const int y = f.rowPoint(2500).y;
        // Both probes are 2 pixels inside a column's left edge, Size at 100 and Date at 150. The
        // digit in Size is right-aligned and Date has no text, so background is read, not a glyph.
        EXPECT_EQ(context.getPixel(102, y), f.parent.tint) << "the tinted column";
        EXPECT_EQ(context.getPixel(152, y), gfx::rgb(0xFF, 0xFF, 0xFF)) << "the others on white";
    }

    TEST(ListViewTest, TheHeaderShowsAColumnImageAfterItsTitle)
    {
        Fixture f(1);
        gfx::Bitmap arrows = gfx::Bitmap::create(16, 8);
        {
            // The inner scope ends the context before the image list reads the bitmap it was
            // drawing into.
            gfx::DeviceContext paint = gfx::DeviceContext::createCompatible(nullptr);
            paint.selectBitmap(arrows);
            // Two 8 × 8 cells: image 0 is red and image 1 blue. Neither uses the magenta key
            // colour, so an image is drawn with all of its 64 pixels.
            paint.fillRect(gfx::Rect::fromSize(0, 0, 8, 8), gfx::Brush::solid(gfx::rgb(0xFF, 0, 0)));
            paint.fillRect(gfx::Rect::fromSize(8, 0, 8, 8), gfx::Brush::solid(gfx::rgb(0, 0, 0xFF)));
        }
        ui::ImageList images({ 8, 8 }, gfx::rgb(0xFF, 0, 0xFF));
        ASSERT_EQ(images.addStrip(arrows), 0);
        f.list.setHeaderImageList(&images);
        // Column 0 gets image 1, the blue one, which is why the checks below look for blue. Column
        // 5 does not exist among the three and is refused.
        EXPECT_TRUE(f.list.setColumnImage(0, 1));
        EXPECT_FALSE(f.list.setColumnImage(5, 1));
        gfx::Bitmap bitmap = gfx::Bitmap::create(200, 100);
        gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
        context.selectBitmap(bitmap);
        f.list.paintInto(context);
        int blue = 0;
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < f.list.headerHeight(); ++y)
                blue += context.getPixel(x, y) == gfx::rgb(0, 0, 0xFF);
        // 8 × 8 = 64 pixels: a clipped image would give fewer, one repeated in another column
        // more.
        EXPECT_EQ(blue, 64) << "image 1, once, whole";
        // The scan runs from the left along the middle of the header and stops at the first blue
        // pixel, the image's left side. Name covers x 0 to 99, so it has to lie below 100.
        for (int x = 0; x < 200; ++x)
            if (context.getPixel(x, f.list.headerHeight() / 2) == gfx::rgb(0, 0, 0xFF)) {
                EXPECT_LT(x, 100) << "in the first column's title";
                break;
            }
    }

} // namespace

} // namespace kv::test
