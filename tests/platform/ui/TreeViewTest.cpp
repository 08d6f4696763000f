// Tree views without a device: a folder tree filled on first expansion, selection by taps, keys
// and calls with what the parent hears (and refuses), walking the items, deletion and collapse
// moving the selection, and rows painted only in sight.

#include "platform/ui/TreeView.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/ListViewNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SystemMetrics.h"
#include "tests/platform/ui/ControlTestParent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kv::test {

namespace {

    using ui::TreeItem;

    class TreeParent : public ControlTestParent {
    public:
        // What the parent heard, in order. Item handles and actions are written as plain numbers,
        // so the expected texts depend on handles counting up from 1 within each tree.
        std::vector<std::string> notices;
        // Fills an item the first time it expands.
        std::function<void(TreeItem)> fill;
        // While set, the parent answers the question before a selection change with a refusal.
        bool refuseSelection = false;

    protected:
        // Turns each tree notice into one line of text, and fills folders or refuses selections
        // where a test asks for it. The return value matters for the selection question, where
        // anything but 0 refuses.
        std::uint32_t onNotify(ui::NotifyHeader& header) override
        {
            // Taps and focus come with a bare header.
            if (header.code == ui::notification::click || header.code == ui::notification::setFocus
                || header.code == ui::notification::killFocus)
                return 0;
            // Valid only after the bare headers were turned away above: reading tree fields from
            // one of those would run past its end.
            const auto& notice = static_cast<ui::TreeViewNotify&>(header);
            const std::string items = std::to_string(notice.oldItem) + ">" + std::to_string(notice.newItem);
            const std::string action = " " + std::to_string(notice.action);
            switch (header.code) {
            case ui::notification::treeItemExpanding:
                notices.push_back("expanding " + std::to_string(notice.newItem) + action);
                // Filling happens in the notice before the expansion, so the children are there
                // when the tree opens the item. The expandedOnce bit keeps a second opening from
                // adding them again.
                if (fill && notice.action == ui::treeExpand::expand
                    && !(notice.newState & ui::treeItemState::expandedOnce))
                    fill(notice.newItem);
                return 0;
            case ui::notification::treeItemExpanded:
                notices.push_back("expanded " + std::to_string(notice.newItem) + action);
                return 0;
            case ui::notification::treeSelectionChanging:
                notices.push_back("changing " + items + action);
                return refuseSelection ? 1 : 0;
            case ui::notification::treeSelectionChanged:
                notices.push_back("changed " + items + action);
                return 0;
            case ui::notification::treeDeleteItem:
                // A deleted item is named in the old-item field; the expansion notices use the
                // new-item field.
                notices.push_back("deleted " + std::to_string(notice.oldItem));
                return 0;
            default:
                return 0;
            }
        }
    };

    struct Fixture {
        // A tree with buttons and lines, also at the root level. The height decides how many rows
        // fit and matters to the scrolling test.
        explicit Fixture(int height = 200)
        {
            EXPECT_TRUE(tree.create(parent, std::u16string(ui::controlClass::treeView), u"",
                gfx::Rect::fromSize(0, 0, 200, height),
                ui::style::treeHasButtons | ui::style::treeHasLines | ui::style::treeLinesAtRoot, 1000));
        }

        // Inserts one item and passes on its handle, or 0 when the tree refuses the parent or the
        // sibling. By default the item goes last among its siblings.
        TreeItem add(
            TreeItem under, std::u16string text, bool button = false, TreeItem after = ui::treeItem::last)
        {
            ui::TreeInsert insert;
            insert.parent = under;
            insert.after = after;
            insert.text = std::move(text);
            insert.hasButton = button;
            return tree.insertItem(insert);
        }

        // Finds an item's row through hit testing, as a tap would, by probing one pixel below the
        // top of each row. An item under a closed parent has no row and gives -1.
        int rowOf(TreeItem item) const
        {
            for (int row = 0; row < tree.rowCount(); ++row)
                if (tree.hitTest({ 100, (row - tree.topIndex()) * tree.rowHeight() + 1 }) == item)
                    return row;
            return -1;
        }
        gfx::Point labelPoint(TreeItem item, int depth) const
        {
            const int y = (rowOf(item) - tree.topIndex()) * tree.rowHeight() + tree.rowHeight() / 2;
            // A label starts after one indent for each level plus one for the button column: at
            // depth 1 that is 2 * indent, and 6 more pixels reach into the text.
            return { (depth + 1) * tree.indent() + 6, y };
        }
        gfx::Point buttonPoint(TreeItem item, int depth) const
        {
            const int y = (rowOf(item) - tree.topIndex()) * tree.rowHeight() + tree.rowHeight() / 2;
            // The button sits in the middle of the indent column at the item's own depth, so for
            // the root at depth 0 this is half an indent.
            return { depth * tree.indent() + tree.indent() / 2, y };
        }
        void tap(gfx::Point p)
        {
            tree.send(ui::message::stylusDown, 1, ui::makeLong(p.x, p.y));
            tree.send(ui::message::stylusUp, 0, ui::makeLong(p.x, p.y));
        }
        // The texts of the rows as the tree describes itself; children of a closed item are not
        // among them.
        std::vector<std::u16string> rows()
        {
            ipc::TreeNode node;
            tree.describe(node);
            return node.items;
        }

        // Declared before the tree so that it outlives it and can take notices to the end.
        TreeParent parent;
        ui::TreeView tree;
    };

    TEST(TreeViewTest, AFolderIsFilledOnItsFirstExpansionAndLosesItsButtonWhenEmpty)
    {
        Fixture f;
        int fills = 0;
        // Runs inside the expanding notice and changes the tree while it is about to open the
        // item. The root gets two children, and any other item loses its button.
        f.parent.fill = [&](TreeItem item) {
            ++fills;
            if (f.tree.itemText(item) == u"\\") {
                f.add(item, u"Windows", true);
                f.add(item, u"My Documents", true);
            } else {
                f.tree.setHasButton(item, false); // an empty folder
            }
        };
        const TreeItem root = f.add(ui::treeItem::root, u"\\", true);
        EXPECT_TRUE(f.tree.hasButton(root));
        f.tap(f.buttonPoint(root, 0));
        EXPECT_EQ(f.rows(), (std::vector<std::u16string> { u"\\", u"Windows", u"My Documents" }));
        const TreeItem windows = f.tree.childOf(root);
        // The root has handle 1, and action 2 is an expansion. The notice before and the one after
        // both name the same item.
        EXPECT_EQ(f.parent.notices, (std::vector<std::string> { "expanding 1 2", "expanded 1 2" }));
        EXPECT_EQ(f.tree.selection(), 0u) << "a tap on the button only expands";

        // The call succeeds although the fill adds no children: the item had a button, so it could
        // be asked to open. The fill then takes the button away.
        EXPECT_TRUE(f.tree.expand(windows, ui::treeExpand::expand));
        EXPECT_FALSE(f.tree.hasButton(windows));
        const TreeItem plain = f.add(root, u"plain");
        f.parent.notices.clear();
        // An item with neither children nor a button is turned down before the parent is asked,
        // which is why no notice is expected.
        EXPECT_FALSE(f.tree.expand(plain, ui::treeExpand::expand)) << "nothing to expand";
        EXPECT_TRUE(f.parent.notices.empty());

        // This tap closes the root and the next one opens it again. The expandedOnce bit survives
        // the closing, so the root is not filled twice.
        f.tap(f.buttonPoint(root, 0));
        EXPECT_EQ(f.rows(), std::vector<std::u16string> { u"\\" });
        f.tap(f.buttonPoint(root, 0));
        // One fill for the root and one for Windows; the item named plain was refused before any
        // notice.
        EXPECT_EQ(fills, 2) << "the root is filled once, however often it opens";
        EXPECT_EQ(f.tree.itemState(root, ui::treeItemState::expandedOnce), ui::treeItemState::expandedOnce);
    }

    TEST(TreeViewTest, TapsAndKeysSelectAndTheParentHearsBeforeAndAfter)
    {
        Fixture f;
        // Handles are given in the order of insertion: the root is 1, a is 2, a1 is 3 and b is 4.
        // The expected notices use these numbers.
        const TreeItem root = f.add(ui::treeItem::root, u"\\");
        const TreeItem a = f.add(root, u"a");
        const TreeItem a1 = f.add(a, u"a1");
        const TreeItem b = f.add(root, u"b");
        // The root is opened first so that a has a row to tap; the notices this causes are
        // cleared.
        f.tree.expand(root, ui::treeExpand::expand);
        f.parent.notices.clear();
        f.tap(f.labelPoint(a, 1));
        EXPECT_EQ(f.tree.selection(), a);
        // 0 is no selection and action 1 stands for a tap. The question comes before the change
        // and the report after it, both with the same pair of items.
        EXPECT_EQ(f.parent.notices, (std::vector<std::string> { "changing 0>2 1", "changed 0>2 1" }));

        // The steps build on one another and cannot be reordered. Right opens a closed item, then
        // goes to its first child; Left goes to the parent, then closes it. Down reaches b and not
        // a1 because a is closed by then.
        const struct {
            std::uint32_t key;
            TreeItem selected;
            bool aOpen;
        } steps[] = {
            { ui::key::right, a, true }, // opens
            { ui::key::right, a1, true }, // steps in
            { ui::key::left, a, true }, // steps out
            { ui::key::left, a, false }, // closes
            { ui::key::down, b, false },
            { ui::key::home, root, false },
            { ui::key::lineEnd, b, false },
        };
        for (const auto& step : steps) {
            f.tree.send(ui::message::keyDown, step.key, 0);
            EXPECT_EQ(f.tree.selection(), step.selected) << step.key;
            EXPECT_EQ(f.tree.itemState(a, ui::treeItemState::expanded) != 0, step.aOpen) << step.key;
        }
        // The last step was End, from the root (1) to b (4); action 2 marks a change by key.
        EXPECT_EQ(f.parent.notices.back(), "changed 1>4 2") << "by keyboard";

        f.parent.refuseSelection = true;
        // A call asks the parent as well. The refusal makes it fail and leaves the selection on b.
        EXPECT_FALSE(f.tree.selectItem(a));
        EXPECT_EQ(f.tree.selection(), b);
    }

    TEST(TreeViewTest, ItemsAreWalkedInTheOrderTheyWereInsertedOrSorted)
    {
        Fixture f;
        const TreeItem root = f.add(ui::treeItem::root, u"\\");
        const TreeItem m = f.add(root, u"m");
        // Z goes after m, so sorting ignores case: by character code a capital Z would come before
        // m.
        const TreeItem z = f.add(root, u"Z", false, ui::treeItem::sort);
        const TreeItem a = f.add(root, u"a", false, ui::treeItem::sort);
        const TreeItem first = f.add(root, u"first", false, ui::treeItem::first);
        // The place after a sibling is given by its handle, so this item lands between a and m
        // whatever the sorted order would be.
        const TreeItem afterA = f.add(root, u"afterA", false, a);
        EXPECT_EQ(f.add(root, u"x", false, 9999), 0u) << "a sibling that is not there";
        EXPECT_EQ(f.add(9999, u"x"), 0u) << "a parent that is not there";
        std::vector<TreeItem> order;
        for (TreeItem item = f.tree.childOf(root); item; item = f.tree.nextSibling(item))
            order.push_back(item);
        // Sorting put a before m and Z after it, first went to the front and afterA behind a. The
        // walk ends when nextSibling gives 0.
        EXPECT_EQ(order, (std::vector<TreeItem> { first, a, afterA, m, z }));
        EXPECT_EQ(f.tree.previousSibling(a), first);
        EXPECT_EQ(f.tree.parentOf(afterA), root);
        EXPECT_EQ(f.tree.nextItem(0, ui::treeRelation::root), root);
        EXPECT_EQ(f.tree.send(ui::message::treeGetNextItem, ui::treeRelation::child, root), first);
        // The root and its five children; the two refused insertions left nothing behind.
        EXPECT_EQ(f.tree.count(), 6);
    }

    TEST(TreeViewTest, DeletionAndCollapseMoveAHiddenOrLostSelection)
    {
        Fixture f;
        const TreeItem root = f.add(ui::treeItem::root, u"\\");
        const TreeItem a = f.add(root, u"a");
        const TreeItem a1 = f.add(a, u"a1");
        const TreeItem b = f.add(root, u"b");
        // Both the root and a are still closed. Selecting a1 has to open them, or the selection
        // would have no row.
        ASSERT_TRUE(f.tree.selectItem(a1));
        EXPECT_EQ(f.tree.itemState(a, ui::treeItemState::expanded), ui::treeItemState::expanded)
            << "selecting opens the way to the item";
        // Closing a hides the selected a1, so the selection moves up to the item that was closed.
        f.tree.expand(a, ui::treeExpand::collapse);
        EXPECT_EQ(f.tree.selection(), a);
        f.parent.notices.clear();
        ASSERT_TRUE(f.tree.deleteItem(a));
        EXPECT_EQ(f.tree.selection(), b);
        // The selection moves from a (2) to its next sibling b (4) before anything is deleted, so
        // it does not point at a lost item. Then the child a1 (3) goes before its parent a (2).
        // Action 0 is a change made neither by tap nor by key.
        EXPECT_EQ(f.parent.notices,
            (std::vector<std::string> { "changing 2>4 0", "changed 2>4 0", "deleted 3", "deleted 2" }));
        EXPECT_FALSE(f.tree.contains(a1));
        f.tree.deleteAllItems();
        EXPECT_EQ(f.tree.count(), 0);
        EXPECT_EQ(f.tree.selection(), 0u);
        EXPECT_EQ(f.tree.rowCount(), 0);
    }

    TEST(TreeViewTest, ALargeFolderShowsItsRowsInSightOnly)
    {
        Fixture f(150);
        const TreeItem root = f.add(ui::treeItem::root, u"\\");
        for (int i = 0; i < 5000; ++i)
            f.add(root, u"folder" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)), true);
        f.tree.expand(root, ui::treeExpand::expand);
        // The root's own row plus 5000 children.
        EXPECT_EQ(f.tree.rowCount(), 5001);
        // Walks along the siblings to the last folder, since the handles were not kept during
        // insertion.
        TreeItem last = f.tree.childOf(root);
        while (f.tree.nextSibling(last))
            last = f.tree.nextSibling(last);
        ASSERT_TRUE(f.tree.selectItem(last));
        // Selecting scrolls the item into sight: row 5000 becomes the bottom one of a full page,
        // so the top index is 5001 less the page.
        EXPECT_EQ(f.tree.topIndex(), 5001 - f.tree.countPerPage());
        // Without this style a tree that lacks the focus does not show its selection, and the tree
        // is not given the focus here.
        f.tree.setStyle(f.tree.style() | ui::style::treeShowSelectionAlways);
        gfx::Bitmap bitmap = gfx::Bitmap::create(200, 150);
        gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
        context.selectBitmap(bitmap);
        f.tree.paintInto(context);
        // The top left corner of a label at the depth of the folders.
        const auto marked = [&](int row) {
            // Folders are at depth 1, so their labels start at 2 * indent. One pixel in from the
            // corner reads the label's background, not its text.
            return context.getPixel(2 * f.tree.indent() + 1, row * f.tree.rowHeight() + 1)
                == ui::systemColor(ui::sysColor::light3d);
        };
        const int y = (f.tree.countPerPage() - 1) * f.tree.rowHeight() + f.tree.rowHeight() / 2;
        EXPECT_TRUE(marked(f.tree.countPerPage() - 1)) << "the selected last row, at the bottom";
        // Row 0 on screen is another folder at the same depth, so the marking has to belong to the
        // selected row and not to labels in general.
        EXPECT_FALSE(marked(0));
        // The middle of the bottom row leads back to the last item, so hit testing agrees with the
        // painting after a long scroll.
        EXPECT_EQ(f.tree.hitTest({ 100, y }), last);
    }

} // namespace

} // namespace kv::test
