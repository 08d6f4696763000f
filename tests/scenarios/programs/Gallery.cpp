// The widget gallery: every control of the class library in its states, in one full-screen dialog
// titled "Gallery", for people to look at and for the golden screenshots of the scenario tests.
//
//   left column                          right column
//   static text                          centred static with a border
//   push and default push buttons        a disabled push button
//   check boxes: off, on                 three-state (mixed), disabled and checked
//   radio buttons, the first chosen      a group box
//   edit with text                       password edit
//   drop-down list                       disabled edit
//   progress bar at 60 %                 trackbar at a quarter
//   list box, second row selected        tree view: a folder tree, one folder open, one selected
//   list view in report mode across both columns: check boxes, file icons, the Size column sorted
//   (its title with the sort arrow, its cells tinted), two rows selected; it holds the focus.
//   beside it a panel with a window scroll bar of its own, scrolled a third of the way.
// Turned to landscape, the lists stand side by side under the rest.
//
// The icons are drawn here, at the small-icon size of the screen, not read from files.

#include "platform/gfx/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlClasses.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListNumbers.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ListViewNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Trackbar.h"
#include "platform/ui/TreeView.h"

#include <algorithm>
#include <array>
#include <memory>

namespace ui = kv::ui;
namespace gfx = kv::gfx;

namespace {

namespace style = ui::style;
constexpr std::uint32_t shown = style::visible;
constexpr std::uint32_t tab = style::visible | style::tabStop;
constexpr std::uint32_t listViewId = 1002, treeId = 1000, panelId = 1200;
// Ground colour of the icons and arrows drawn below, and the key colour given to both image lists.
// The two uses have to agree, so no picture may use this colour for its own ink.
const gfx::ColorRef key = gfx::rgb(0xFF, 0x00, 0xFF);

// Each rectangle here is left, top, width and height within the 135 by 182 portrait template: the
// right column starts at 69 and ends at 69 + 64 = 133. The ids come back as plain numbers in
// turned() and onInitDialog(), so renumbering a control means changing it there too. The second
// radio button has neither a group nor a tab-stop style: it belongs to the group that the first
// one opens.
constexpr ui::DialogItem items[] = {
    { 1101, ui::controlClass::staticText, u"Static text", shown, { 2, 2, 64, 9 } },
    { 1102, ui::controlClass::staticText, u"Centred", shown | style::staticCenter | style::border,
        { 69, 2, 64, 9 } },
    { 1103, ui::controlClass::button, u"Push", tab, { 2, 13, 31, 12 } },
    { 1104, ui::controlClass::button, u"Default", tab | style::defaultPushButton, { 35, 13, 31, 12 } },
    { 1105, ui::controlClass::button, u"Disabled", tab | style::disabled, { 69, 13, 64, 12 } },
    { 1106, ui::controlClass::button, u"Off", tab | style::autoCheckBox, { 2, 28, 31, 10 } },
    { 1107, ui::controlClass::button, u"On", tab | style::autoCheckBox, { 35, 28, 31, 10 } },
    { 1108, ui::controlClass::button, u"Mixed", tab | style::autoThreeState, { 69, 28, 33, 10 } },
    { 1109, ui::controlClass::button, u"Dim", tab | style::autoCheckBox | style::disabled,
        { 104, 28, 29, 10 } },
    { 1110, ui::controlClass::button, u"One", tab | style::autoRadioButton | style::group,
        { 2, 40, 31, 10 } },
    { 1111, ui::controlClass::button, u"Two", shown | style::autoRadioButton, { 35, 40, 31, 10 } },
    { 1112, ui::controlClass::button, u"Group", shown | style::groupBox, { 69, 38, 64, 12 } },
    { 1113, ui::controlClass::edit, u"Edit text", tab | style::border, { 2, 53, 64, 12 } },
    { 1114, ui::controlClass::edit, u"secret", tab | style::border | style::editPassword,
        { 69, 53, 64, 12 } },
    { 1115, ui::controlClass::comboBox, u"", tab | style::comboDropDownList, { 2, 68, 64, 40 } },
    { 1116, ui::controlClass::edit, u"Disabled", tab | style::border | style::disabled, { 69, 68, 64, 12 } },
    { 1117, ui::controlClass::progressBar, u"", shown, { 2, 84, 64, 8 } },
    { 1118, ui::controlClass::trackbar, u"", tab, { 69, 82, 64, 12 } },
    { 1119, ui::controlClass::listBox, u"",
        tab | style::border | style::verticalScroll | style::listBoxNotify, { 2, 97, 64, 34 } },
    { treeId, ui::controlClass::treeView, u"",
        tab | style::border | style::treeHasButtons | style::treeHasLines | style::treeLinesAtRoot
            | style::treeShowSelectionAlways,
        { 69, 97, 64, 34 } },
    { listViewId, ui::controlClass::listView, u"", tab | style::border | style::listViewReport,
        { 2, 134, 104, 46 } },
    { panelId, u"GalleryPanel", u"", shown | style::border | style::verticalScroll, { 109, 134, 24, 46 } },
};

// Landscape: the lists side by side under the rest, which keeps its place.
constexpr ui::DialogItem turned(ui::DialogItem item)
{
    // Only the four bottom controls move. They form one row with gaps of 2: 2 to 44, 46 to 88, 90
    // to 152 and 154 to 178, inside the landscape width of 180. All of them end at 97 + 38 = 135,
    // inside its height of 137.
    switch (item.id) {
    case 1119:
        item.rect = { 2, 97, 42, 38 };
        break;
    case treeId:
        item.rect = { 46, 97, 42, 38 };
        break;
    case listViewId:
        item.rect = { 90, 97, 62, 38 };
        break;
    case panelId:
        item.rect = { 154, 97, 24, 38 };
        break;
    default:
        break;
    }
    return item;
}

// Built at compile time from the portrait items, so ids, texts, styles and order are the same in
// both layouts and only rectangles differ. A control added to the portrait list appears here by
// itself, but needs a case in turned() if it sits among the lists.
constexpr auto turnedItems = [] {
    std::array<ui::DialogItem, std::size(items)> result {};
    for (std::size_t i = 0; i < std::size(items); ++i)
        result[i] = turned(items[i]);
    return result;
}();

constexpr ui::DialogTemplate portrait { u"Gallery", style::popup | style::visible, { u"Tahoma", 8 },
    { 0, 0, 135, 182 }, items };
constexpr ui::DialogTemplate landscape { u"Gallery", style::popup | style::visible, { u"Tahoma", 8 },
    { 0, 0, 180, 137 }, turnedItems };

// A panel of numbered lines that scrolls with a window scroll bar of its own.
class ScrollingPanel : public ui::Control {
protected:
    void onCreate() override
    {
        // The range is 0 to 29, the page is 6 rows and the starting position is 10. The page
        // matches the six rows that onPaint() draws and the page step of 6 in onMessage(), so the
        // three numbers should change together.
        setScrollInfo(ui::scrollBarKind::vertical,
            { ui::scrollInfoMask::range | ui::scrollInfoMask::page | ui::scrollInfoMask::position, 0, 29, 6,
                10, 0 });
    }
    void onPaint(gfx::DeviceContext& context, const gfx::Rect&) override
    {
        // The panel stores no position of its own: each paint reads the scroll bar and derives the
        // letters from it. At position 10 the first row is 'A' + 10, so the six rows run from
        // "Line K" to "Line P".
        const gfx::Rect area = clientRect();
        context.fillRect(area, gfx::Brush::solid(ui::systemColor(ui::sysColor::window)));
        if (font())
            context.selectFont(font());
        // A sixth of the client height for each row, and at least one pixel so that a very low
        // panel still gets rows with some height. With a height of 60, row 2 spans 20 to 30 below
        // the top.
        const int line = std::max(1, area.height() / 6);
        context.setBackgroundMode(gfx::BackgroundMode::Transparent);
        for (int row = 0; row < 6; ++row) {
            gfx::Rect text { area.left + 2, area.top + row * line, area.right, area.top + (row + 1) * line };
            context.drawText(u"Line "
                    + std::u16string(
                        1, static_cast<char16_t>(u'A' + scrollPosition(ui::scrollBarKind::vertical) + row)),
                text, gfx::text::SingleLine | gfx::text::VerticalCenter);
        }
    }
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override
    {
        if (message != ui::message::verticalScroll)
            return Control::onMessage(message, wParam, lParam);
        const int position = scrollPosition(ui::scrollBarKind::vertical);
        // Indexed by the scroll codes 0 to 3: line up, line down, page up, page down. A page down
        // (code 3) at position 10 asks for 16.
        const int moves[] = { -1, 1, -6, 6 };
        const std::uint32_t code = wParam & 0xFFFF;
        // The first four codes are relative steps. The two thumb codes carry an absolute position
        // in the high word of wParam instead. Other codes, such as the end of a scroll, leave the
        // position alone.
        if (code < 4)
            setScrollPosition(ui::scrollBarKind::vertical, position + moves[code]);
        else if (code == ui::scrollCode::thumbTrack || code == ui::scrollCode::thumbPosition)
            setScrollPosition(ui::scrollBarKind::vertical, ui::highWord(wParam));
        // The line letters depend on the scroll position, so the text has to be painted again
        // after the bar moves.
        invalidate();
        return 0;
    }
};

// A small icon drawn in a 16-pixel grid and scaled to the screen's small-icon size.
gfx::Bitmap drawIcon(bool folder)
{
    // The result is a plain 16 by 16 bitmap whatever the screen is; the small-icon size is given
    // only to the image lists in the dialog's constructor. Rectangles here are left, top, right
    // and bottom, with the last two exclusive, unlike those of the dialog items.
    gfx::Bitmap image = gfx::Bitmap::create(16, 16);
    gfx::DeviceContext paint = gfx::DeviceContext::createCompatible(nullptr);
    paint.selectBitmap(image);
    paint.fillRect(gfx::Rect::fromSize(0, 0, 16, 16), gfx::Brush::solid(key));
    const gfx::Brush ink = gfx::Brush::solid(gfx::rgb(0, 0, 0));
    if (folder) {
        // The tab goes on top of the body, and the outline comes last because the fill before it
        // covers the same rectangle and would paint over it.
        paint.fillRect(gfx::Rect { 1, 3, 7, 5 }, gfx::Brush::solid(gfx::rgb(0xE0, 0xB0, 0x30)));
        paint.fillRect(gfx::Rect { 1, 5, 15, 14 }, gfx::Brush::solid(gfx::rgb(0xF0, 0xC8, 0x40)));
        paint.frameRect(gfx::Rect { 1, 5, 15, 14 }, ink);
    } else {
        paint.fillRect(gfx::Rect { 3, 1, 13, 15 }, gfx::Brush::solid(gfx::rgb(0xFF, 0xFF, 0xFF)));
        paint.frameRect(gfx::Rect { 3, 1, 13, 15 }, ink);
        // Three text lines, each one pixel high, at y = 4, 7 and 10.
        for (int y = 4; y < 13; y += 3)
            paint.fillRect(gfx::Rect { 5, y, 11, y + 1 }, gfx::Brush::solid(gfx::rgb(0x40, 0x40, 0xA0)));
    }
    return image;
}

// The sort arrows of the header: none, ascending, descending.
gfx::Bitmap drawArrow(bool ascending)
{
    gfx::Bitmap image = gfx::Bitmap::create(16, 16);
    gfx::DeviceContext paint = gfx::DeviceContext::createCompatible(nullptr);
    paint.selectBitmap(image);
    paint.fillRect(gfx::Rect::fromSize(0, 0, 16, 16), gfx::Brush::solid(key));
    // Five rows centred on column 8, each reaching `width` pixels to both sides. Ascending starts
    // with 1 pixel (8 to 9) and ends with 9 (4 to 13), so the point is at the top; descending runs
    // the widths backwards.
    for (int row = 0; row < 5; ++row) {
        const int width = ascending ? row : 4 - row;
        paint.fillRect(gfx::Rect { 8 - width, 6 + row, 9 + width, 7 + row },
            gfx::Brush::solid(gfx::rgb(0x40, 0x40, 0x40)));
    }
    return image;
}

// Owns the image lists that its tree and list view use by address, and fills the controls once,
// when the dialog is initialised. Later changes of the screen only lay the same controls out
// again.
class GalleryDialog : public ui::Dialog {
public:
    GalleryDialog()
        : Dialog(portrait)
        , icons_(
              { ui::systemMetric(ui::metric::smallIconWidth), ui::systemMetric(ui::metric::smallIconHeight) },
              key)
        , arrows_(
              { ui::systemMetric(ui::metric::smallIconWidth), ui::systemMetric(ui::metric::smallIconHeight) },
              key)
    {
        // The order fixes the image numbers: 0 is the folder, which fillTree() uses, and 1 is the
        // file, which fillList() uses.
        icons_.add(drawIcon(true));
        icons_.add(drawIcon(false));
        // Slot 0 means no arrow, so its picture is only a filler that puts ascending at 1 and
        // descending at 2. The Size column asks for image 1.
        arrows_.add(drawArrow(true));
        arrows_.add(drawArrow(true));
        arrows_.add(drawArrow(false));
    }

protected:
    bool onInitDialog() override
    {
        setScreenRect();
        itemAs<ui::Button>(1107)->setCheck(1);
        // 2 is the third, mixed state, which this button has because of its three-state style; 1
        // is plain checked.
        itemAs<ui::Button>(1108)->setCheck(2);
        itemAs<ui::Button>(1109)->setCheck(1);
        itemAs<ui::Button>(1110)->setCheck(1);
        auto* combo = itemAs<ui::ComboBox>(1115);
        for (const char16_t* choice : { u"First", u"Second", u"Third" })
            combo->addString(choice);
        // Selections count from 0, so this picks "Second", and the same number in the list box
        // below picks "Pears".
        combo->setCurrentSelection(1);
        auto* progress = itemAs<ui::ProgressBar>(1117);
        progress->setRange(0, 100);
        progress->setPosition(60);
        auto* slider = itemAs<ui::Trackbar>(1118);
        slider->setRange(0, 100);
        slider->setPosition(25);
        auto* list = itemAs<ui::ListBox>(1119);
        for (const char16_t* row : { u"Apples", u"Pears", u"Plums", u"Cherries", u"Quinces", u"Figs" })
            list->addString(row);
        list->setCurrentSelection(1);
        fillTree(*itemAs<ui::TreeView>(treeId));
        fillList(*itemAs<ui::ListView>(listViewId));
        itemAs<ui::ListView>(listViewId)->setFocus();
        // False tells the dialog that the focus has already been set, here to the list view, so it
        // should not move it to the first control.
        return false;
    }

    // The screen turned: the dialog covers it again, laid out for its orientation.
    void onSettingChange(std::uint32_t, std::uint32_t) override { setScreenRect(); }

    std::uint32_t onNotify(ui::NotifyHeader& header) override
    {
        // The sorted column's cells on their tint, as the file picker shows them.
        if (header.controlId != listViewId || header.code != ui::notification::customDraw)
            return 0;
        // The cast relies on the test above: only a custom-draw notification from the list view
        // gets this far, and it carries the larger structure.
        auto& draw = static_cast<ui::ListViewCustomDraw&>(header);
        // The cell colours are reached in steps. The answer to the first stage asks for a call per
        // item, and the answer to that one asks for a call per cell; without either, the tint
        // below would not be applied.
        if (draw.stage == ui::customDraw::prePaint)
            return ui::customDraw::notifyItemDraw;
        if (draw.stage == ui::customDraw::itemPrePaint)
            return ui::customDraw::notifySubItemDraw;
        // Subitem 1 is the Size column. The other cells are set to white explicitly, so no cell
        // depends on what the field held before.
        draw.textBackground = draw.subItem == 1 ? gfx::rgb(0xE0, 0xE0, 0xFF) : gfx::rgb(0xFF, 0xFF, 0xFF);
        return ui::customDraw::doDefault;
    }

private:
    void setScreenRect()
    {
        // The metrics are read afresh on each call, so after a turn of the screen the new width
        // and height decide. 320 by 240 gives landscape; a square screen counts as portrait.
        const int width = ui::systemMetric(ui::metric::screenWidth);
        const int height = ui::systemMetric(ui::metric::screenHeight);
        move(gfx::Rect::fromSize(0, 0, width, height));
        relayout(width > height ? landscape : portrait);
    }

    void fillTree(ui::TreeView& tree)
    {
        tree.setImageList(&icons_);
        // Returns the new item's handle, which the calls below need as the parent of the next
        // level. The expand button is set by the caller and not worked out from children: "Program
        // Files" and "Windows" show one although nothing is inserted under them.
        auto add = [&](ui::TreeItem parent, const char16_t* text, bool button) {
            ui::TreeInsert insert;
            insert.parent = parent;
            insert.text = text;
            insert.image = insert.selectedImage = 0;
            insert.hasButton = button;
            return tree.insertItem(insert);
        };
        const ui::TreeItem root = add(ui::treeItem::root, u"\\", true);
        const ui::TreeItem documents = add(root, u"My Documents", true);
        add(documents, u"Letters", false);
        const ui::TreeItem pictures = add(documents, u"Pictures", false);
        add(root, u"Program Files", true);
        add(root, u"Windows", true);
        // Expanding comes after the children are inserted, from the root downwards, so that the
        // selected "Pictures" lies in an open branch.
        tree.expand(root, ui::treeExpand::expand);
        tree.expand(documents, ui::treeExpand::expand);
        tree.selectItem(pictures);
    }

    void fillList(ui::ListView& list)
    {
        // Column widths are given for 16-pixel icons and grow in whole steps: 32-pixel icons
        // double them, so Name becomes 240, while 24-pixel icons still give 1.
        const int scale = ui::systemMetric(ui::metric::smallIconWidth) / 16;
        list.setExtendedStyle(ui::listViewExtendedStyle::checkBoxes);
        list.setImageList(&icons_);
        list.setHeaderImageList(&arrows_);
        list.insertColumn(0, { u"Name", 120 * scale, ui::columnFormat::left });
        // The fourth value is the header image, the ascending arrow of arrows_. The rows below are
        // listed from the smallest size to the largest to match it; nothing here sorts them.
        list.insertColumn(1, { u"Size", 50 * scale, ui::columnFormat::right, 1 });
        list.insertColumn(2, { u"Date", 40 * scale, ui::columnFormat::left });
        const struct {
            const char16_t* name;
            const char16_t* size;
            const char16_t* date;
            bool checked;
        } rows[] = {
            { u"notes.txt", u"812", u"9:05 3/2/2026", true },
            { u"photo.jpg", u"140K", u"17:30 7/14/2026", false },
            { u"report.doc", u"2M", u"8:00 1/1/2026", true },
            { u"song.wav", u"5M", u"12:12 12/12/2026", false },
        };
        // The count has to match the table above. insertItem() creates the row with its name and
        // the file icon, so it must come before the calls that fill the other columns and set the
        // check mark.
        for (int row = 0; row < 4; ++row) {
            list.insertItem(row, rows[row].name, 1, static_cast<std::uint32_t>(row));
            list.setItemText(row, 1, rows[row].size);
            list.setItemText(row, 2, rows[row].date);
            list.setChecked(row, rows[row].checked);
        }
        // Rows 1 and 2, "photo.jpg" and "report.doc", are both selected, but only the second also
        // gets the focus mark.
        list.setItemState(1, ui::listItemState::selected, ui::listItemState::selected);
        list.setItemState(2, ui::listItemState::selected | ui::listItemState::focused,
            ui::listItemState::selected | ui::listItemState::focused);
    }

    ui::ImageList icons_;
    ui::ImageList arrows_;
};

} // namespace

int main()
{
    // Both templates name this class by its string, so it has to be registered, under exactly that
    // name, before the dialog creates its controls. The factory makes a new panel at each call.
    ui::ControlClasses::add(u"GalleryPanel", [] { return std::make_unique<ScrollingPanel>(); });
    GalleryDialog dialog;
    return dialog.exec();
}
