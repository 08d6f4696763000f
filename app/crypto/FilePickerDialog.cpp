/*
 * Runs a full-screen dialog that picks files or a folder from a folder tree above a file list.
 * Selecting a tree item turns it into a path in `currentFolder`, which enables OK and fills the
 * list, or marks the list stale while it is hidden. Whether OK delivers the selected files or the
 * current folder depends on which pane was used last, kept in `pickMode_`. The rows carry indexes
 * into `records_`, so sorting and delivery both go through that vector. The tree is read from the
 * device one level at a time, as folders are first expanded.
 */
#include "app/crypto/FilePickerDialog.h"

#include "app/lockscreen/Scale.h"
#include "app/res/FilePickerTemplate.h"
#include "app/res/ResourceNumbers.h"
#include "platform/gfx/Pen.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/SystemImageList.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ListViewNumbers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowCalls.h"

#include <algorithm>
#include <string>

namespace kv {

namespace {

    namespace command = res::command;

    // Pixels between the tree and the list, where the divider is dragged.
    constexpr int dividerGap = 7;
    constexpr gfx::ColorRef sortedColumnBackground = 0xFFE0E0;
    constexpr gfx::ColorRef cellBackground = 0xFFFFFF;
    constexpr std::u16string_view questionCaption = u"MessageBoxInformation";
    constexpr std::u16string_view filesFromSubfoldersQuestion
        = u"Would you like to add files also from subfolders to the list?";
    constexpr std::u16string_view subfoldersQuestion = u"Do you want to add its subfolders to the list?";

    // `logicalWidth` is passed through `ScaleX` when the column is inserted, so it is not a pixel
    // count for a particular screen.
    struct ColumnSpec {
        std::u16string_view title;
        int logicalWidth;
        std::uint32_t format;
    };
    // The order here fixes the column indexes: `fillList` writes size and date as sub-items 1 and
    // 2, and the one-based constants below follow the same order. Change them together.
    constexpr ColumnSpec columns[] = {
        { u"Name", 135, ui::columnFormat::left },
        { u"Size", 50, ui::columnFormat::right },
        { u"Date", 40, ui::columnFormat::left },
    };
    // Counted from one, not zero, because `sortState_` stores the column with a sign for the
    // direction, and zero could carry no sign. The control's own index is one less.
    constexpr int nameColumn = 1, sizeColumn = 2, dateColumn = 3;

    // Images of the sort-arrow bitmap.
    constexpr int ascendingArrow = 1, descendingArrow = 2;

    bool isHidden(const kernel::FindEntry& entry)
    {
        return entry.attributes & kernel::attributeHidden;
    }
    bool isFolder(const kernel::FindEntry& entry)
    {
        return entry.attributes & kernel::attributeDirectory;
    }

    // The text after the last dot; empty for a name without one (such files are never listed).
    std::u16string_view extensionOf(std::u16string_view name)
    {
        const std::size_t dot = name.find_last_of(u'.');
        // With two dots the last one counts, so "a.tar.gz" gives "gz". A name ending in a dot
        // gives an empty text too, and is treated as having no extension.
        return dot == std::u16string_view::npos ? std::u16string_view {} : name.substr(dot + 1);
    }

    bool contains(std::u16string_view text, std::u16string_view part)
    {
        // A plain, case-sensitive substring search. The extension settings are therefore searched
        // as whole strings, without being split at a separator.
        return text.find(part) != std::u16string_view::npos;
    }

    // The only-extensions test: no test when the text is empty; a file without an extension never
    // passes a real one.
    bool passesOnlyTest(std::u16string_view only, std::u16string_view name)
    {
        if (only.empty())
            return true;
        const std::u16string_view extension = extensionOf(name);
        return !extension.empty() && contains(only, extension);
    }

    // Names in the device's order, ignoring case.
    int compareNames(std::u16string_view a, std::u16string_view b)
    {
        // The four-iterator form stops at the end of the shorter name, so neither range is read
        // past its end.
        const auto [left, right]
            = std::mismatch(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
                  return kernel::detail::foldCase(x) == kernel::detail::foldCase(y);
              });
        // When one name is the beginning of the other, the shorter goes first: "Doc" comes before
        // "docs". Names that differ only in case compare as equal.
        if (left == a.end())
            return right == b.end() ? 0 : -1;
        if (right == b.end())
            return 1;
        return kernel::detail::foldCase(*left) < kernel::detail::foldCase(*right) ? -1 : 1;
    }

    std::u16string number(std::uint64_t value)
    {
        return kernel::toUtf16(std::to_string(value));
    }

    std::vector<kernel::FindEntry> visibleSubfolders(const std::u16string& folder)
    {
        // `folder` must end with a backslash, since the search pattern is made by plain appending.
        // `folderPathOf` and the recursive calls below keep to that.
        std::vector<kernel::FindEntry> found = kernel::findFiles(folder + u"*");
        std::erase_if(
            found, [](const kernel::FindEntry& entry) { return !isFolder(entry) || isHidden(entry); });
        return found;
    }

    bool hasVisibleSubfolder(const std::u16string& folder)
    {
        return !visibleSubfolders(folder).empty();
    }

} // namespace

std::u16string FilePickerDialog::sizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kilobyte = 1024, megabyte = 1024 * 1024;
    // The comparisons are strict and the divisions drop the remainder: 1024 bytes show as "1024",
    // 2047 as "1K", and exactly 1048576 as "1024K" because it is not above a megabyte.
    if (bytes > megabyte)
        return number(bytes / megabyte) + u"M";
    if (bytes > kilobyte)
        return number(bytes / kilobyte) + u"K";
    return number(bytes);
}

// Expects a time already shifted to the local zone, which `fillList` does. The text starts with
// the hour, so it is no use for ordering; `sortList` compares the stored file times instead.
std::u16string FilePickerDialog::dateText(const kernel::SystemTime& local)
{
    return number(local.hour) + u":" + number(local.minute) + u" " + number(local.month) + u"/"
        + number(local.day) + u"/" + number(local.year);
}

FilePickerDialog::FilePickerDialog()
    : SkinnedDialog(res::filePickerTemplate)
    , sortArrows_({ 16, 16 }, 0xFF00FF)
{
}

FilePickerDialog::~FilePickerDialog() = default;

ui::TreeView& FilePickerDialog::tree() const
{
    return *itemAs<ui::TreeView>(res::control::pickerTree);
}
ui::ListView& FilePickerDialog::list() const
{
    return *itemAs<ui::ListView>(res::control::pickerList);
}

bool FilePickerDialog::onInitDialog()
{
    createMenuBar();
    MakeFullScreen(true);
    recordOrientation();
    // Scales 152 pixels at 96 dots per inch to the display; adding 48, half the divisor, rounds to
    // nearest. At 128 dots per inch this is 19504 / 96 = 203, where plain division would give 202.
    treeHeight_ = (152 * displayDpi().y + 48) / 96;
    layOutPanes();

    const ui::ImageList& icons = shell::systemSmallIcons();
    tree().setImageList(&icons);
    list().setImageList(&icons);
    for (const ColumnSpec& column : columns)
        list().insertColumn(list().columnCount(),
            { std::u16string(column.title), ScaleX(column.logicalWidth), column.format, -1 });
    // The list is given a pointer to this image list, which is a member so that it lasts as long
    // as the dialog.
    sortArrows_.addStrip(ui::loadBitmap(res::bitmap::sortArrows));
    list().setHeaderImageList(&sortArrows_);

    const ui::TreeItem root = tree().insertItem({ ui::treeItem::root, ui::treeItem::last, u"\\",
        shell::systemIcon::folder, shell::systemIcon::folder, 0, true });
    // Expanding the root brings the notification that inserts its subfolders. This has to precede
    // `openStartFolder`, which looks for the first path component among the root's children.
    tree().expand(root, ui::treeExpand::expand);
    if (!startFolder.empty())
        openStartFolder();
    return true;
}

void FilePickerDialog::createMenuBar()
{
    ui::CommandBar& bar = commandBar();
    if (!bar.create(*this, res::toolBar::filePicker))
        return;
    bar.setButtonText(command::pickerOk, u"OK");
    // Position 3 lies behind the three view buttons. The spacer must exist before `layoutMenuBar`
    // gives it its width.
    bar.setButtonText(command::pickerCancel, u"Cancel");
    // The spacer pushes OK and Cancel to the right end of the bar.
    bar.insertSpacer(3, command::spacer, 0);
    layoutMenuBar();
    // OK stays disabled until a folder is selected, because before that there is no path to
    // deliver.
    updateOkButton(false);
    bar.setPressed(command::pickerBothPanes, true);
    bar.show(ui::showNoActivate);
}

void FilePickerDialog::layoutMenuBar()
{
    ui::CommandBar& bar = commandBar();
    if (!bar.alive())
        return;
    const int viewButton = ScaleX(24), textButton = ScaleX(48);
    bar.setButtonSize({ viewButton, ScaleY(21) });
    bar.setBitmapSize({ ScaleX(16), ScaleY(15) });
    bar.setButtonWidth(command::pickerOk, textButton);
    bar.setButtonWidth(command::pickerCancel, textButton);
    // The spacer takes what the three view buttons, the two text buttons and a small margin leave
    // of the screen width. On a 240-pixel screen with unscaled sizes that is 240 - 3 - 72 - 96 =
    // 69. It depends on the screen, so it is worked out again on a setting change.
    bar.setButtonWidth(
        command::spacer, ui::screenRect().width() - ScaleX(3) - 3 * viewButton - 2 * textButton);
    bar.invalidate();
}

gfx::Rect FilePickerDialog::paneArea() const
{
    const gfx::Rect client = clientRect();
    // Taking the smaller value keeps the top from passing the bottom in a very low window, so the
    // height does not go negative.
    return { 0, std::min(titleHeight() + 1, client.bottom), client.right, client.bottom };
}

int FilePickerDialog::shownTreeHeight() const
{
    // The list keeps room for its header and two rows whatever the stored height says, as on a
    // landscape screen where the first height would leave it none.
    const int most = std::max(0, paneArea().height() - dividerGap - ScaleY(60));
    // Clamps on reading and leaves `treeHeight_` alone, so a height cut down on a low screen comes
    // back on a taller one. With an area of 300 and an unscaled 60, the tree gets at most 300 - 7
    // - 60 = 233. `most` is held at zero or above because `std::clamp` needs its lower bound not
    // to exceed the upper.
    return std::clamp(treeHeight_, 0, most);
}

// The layout, the painting and the stylus hit test all take the divider from here, so what is
// drawn is what can be grabbed.
gfx::Rect FilePickerDialog::dividerRect() const
{
    const gfx::Rect area = paneArea();
    const int top = area.top + shownTreeHeight();
    return { area.left, top, area.right, top + dividerGap };
}

// A pane that gets hidden is not moved; it receives its new rectangle when a later mode shows it
// again.
void FilePickerDialog::layOutPanes()
{
    const gfx::Rect area = paneArea();
    switch (viewMode_) {
    case ViewMode::bothPanes: {
        const gfx::Rect divider = dividerRect();
        tree().move({ area.left, area.top, area.right, divider.top });
        list().move({ area.left, divider.bottom, area.right, area.bottom });
        tree().show(ui::show);
        list().show(ui::show);
        break;
    }
    case ViewMode::treeOnly:
        tree().move(area);
        tree().show(ui::show);
        list().show(ui::showHide);
        break;
    case ViewMode::listOnly:
        list().move(area);
        list().show(ui::show);
        tree().show(ui::showHide);
        break;
    }
    invalidate();
}

void FilePickerDialog::onPaint(gfx::DeviceContext& context, const gfx::Rect& update)
{
    SkinnedDialog::onPaint(context, update);
    drawTitle(context, u"Select file");
    if (viewMode_ != ViewMode::bothPanes)
        return;
    const gfx::Rect divider = dividerRect();
    const gfx::Pen previous = context.selectPen(gfx::Pen::solid(gfx::rgb(0x80, 0x80, 0x80)));
    // Two lines placed evenly in the seven-pixel gap: for a divider from 200 to 207 they lie at
    // 202 and 204, with two free rows outside each.
    for (int y : { divider.top + 2, divider.bottom - 3 }) {
        context.moveTo({ divider.left, y });
        context.lineTo({ divider.right, y });
    }
    // Puts the earlier pen back so that later drawing in this context does not inherit the grey
    // one.
    context.selectPen(previous);
}

void FilePickerDialog::onSize(int width, int height)
{
    SkinnedDialog::onSize(width, height);
    if (tree().alive())
        layOutPanes();
}

void FilePickerDialog::onSettingChange(std::uint32_t flags, std::uint32_t detail)
{
    SkinnedDialog::onSettingChange(flags, detail);
    layoutMenuBar();
}

void FilePickerDialog::onStylusDown(int x, int y)
{
    SkinnedDialog::onStylusDown(x, y);
    if (viewMode_ != ViewMode::bothPanes || !dividerRect().contains({ x, y }))
        return;
    dragging_ = true;
    // Remembers where inside the divider it was grabbed, so it does not jump to the stylus.
    // Grabbed at 205 with its top at 200, the offset is 5, and moving to 255 puts the top at 250.
    dragOffset_ = y - dividerRect().top;
}

void FilePickerDialog::onStylusMove(int x, int y)
{
    SkinnedDialog::onStylusMove(x, y);
    if (!dragging_)
        return;
    treeHeight_ = std::max(0, y - dragOffset_ - paneArea().top);
    // Here the clamped height is stored, unlike in the layout: a drag beyond the limit ends at the
    // limit, and no larger height is left to appear when the area grows.
    treeHeight_ = shownTreeHeight();
    layOutPanes();
}

void FilePickerDialog::onStylusUp(int x, int y)
{
    SkinnedDialog::onStylusUp(x, y);
    if (!dragging_)
        return;
    dragging_ = false;
    invalidate();
}

ui::TreeItem FilePickerDialog::insertFolder(ui::TreeItem parent, const std::u16string& name)
{
    return tree().insertItem(
        { parent, ui::treeItem::sort, name, shell::systemIcon::folder, shell::systemIcon::folder, 0, true });
}

// Fills one level of the tree just before its first expansion. A folder in which nothing could be
// inserted loses its expand button.
void FilePickerDialog::expandOnce(ui::TreeItem item)
{
    bool added = false;
    // The insertion stands to the left of `||` on purpose. With `added` first, short-circuiting
    // would skip the remaining subfolders after the first success.
    for (const kernel::FindEntry& entry : visibleSubfolders(folderPathOf(item)))
        added = insertFolder(item, entry.name) != 0 || added;
    if (!added)
        tree().setHasButton(item, false);
}

std::u16string FilePickerDialog::folderPathOf(ui::TreeItem item) const
{
    std::vector<std::u16string> names;
    // Walks upwards and stops at the item without a parent, so the root's own "\" text is not
    // collected. The names come out deepest first and are joined in reverse: Work inside Docs
    // gives "\Docs\Work\", and the root itself, or item 0, gives "\".
    for (ui::TreeItem at = item; at != 0 && tree().parentOf(at) != 0; at = tree().parentOf(at))
        names.push_back(tree().itemText(at));
    std::u16string path = u"\\";
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += *name + u"\\";
    return path;
}

void FilePickerDialog::openStartFolder()
{
    std::u16string_view rest = startFolder;
    // The leading backslash stands for the root, where the walk starts already. Left in, it would
    // produce an empty first component and end the loop at once.
    if (rest.starts_with(u'\\'))
        rest.remove_prefix(1);
    ui::TreeItem item = tree().firstRoot();
    // Takes one path component per round and goes down to the child of that name. It stops at the
    // first component that is empty or has no match, so a path whose end no longer exists opens
    // its deepest existing folder: "\Docs\Gone" selects Docs. Hidden folders are not in the tree
    // and end the walk as well.
    while (!rest.empty()) {
        const std::size_t end = rest.find(u'\\');
        const std::u16string_view component = rest.substr(0, end);
        rest = end == std::u16string_view::npos ? std::u16string_view {} : rest.substr(end + 1);
        ui::TreeItem child = tree().childOf(item);
        // The device's names compare ignoring case, as the folder the setting names does.
        while (child != 0 && !kernel::detail::equalsIgnoringCase(tree().itemText(child), component))
            child = tree().nextSibling(child);
        if (component.empty() || child == 0)
            break;
        // The expansion makes `onNotify` insert the child's subfolders, which the next round
        // searches.
        tree().expand(child, ui::treeExpand::expand);
        item = child;
    }
    // The resulting selection change goes through `onNotify` to `folderSelected`, just as a tap
    // would, which sets `currentFolder` and enables OK.
    tree().selectItem(item);
}

void FilePickerDialog::folderSelected(ui::TreeItem item)
{
    currentFolder = folderPathOf(item);
    updateOkButton(true);
    // While the list is hidden, reading the folder is put off; `setViewMode` does it when the list
    // is shown again.
    if (viewMode_ == ViewMode::treeOnly)
        listStale_ = true;
    else
        fillList();
}

void FilePickerDialog::treeShowedFolders()
{
    // `folderPathOf` puts a backslash at the start of its result, so this asks whether a folder
    // has been selected yet.
    if (contains(currentFolder, u"\\"))
        pickMode_ = PickMode::folder;
}

bool FilePickerDialog::listsFile(const kernel::FindEntry& entry) const
{
    if (isFolder(entry) || isHidden(entry))
        return false;
    const std::u16string_view extension = extensionOf(entry.name);
    if (extension.empty())
        return false;
    // An include text of "*" admits any extension; otherwise the extension must occur in it. The
    // exclude test comes after and so wins when both texts contain the extension.
    if (includeExtensions != u"*" && !contains(includeExtensions, extension))
        return false;
    if (!excludeExtensions.empty() && contains(excludeExtensions, extension))
        return false;
    return passesOnlyTest(onlyExtensions, entry.name);
}

void FilePickerDialog::fillList()
{
    ui::WaitCursor waiting;
    ui::ListView& files = list();
    // Redrawing is off while rows are added and sorted, so the rows do not flicker in one by one;
    // it must be turned on again below or the list would stay frozen.
    files.send(ui::message::setRedraw, 0);
    files.deleteAllItems();
    // The old rows hold indexes into `records_`, so they are deleted before the vector is emptied.
    records_.clear();
    for (kernel::FindEntry& entry : kernel::findFiles(currentFolder + u"*"))
        if (listsFile(entry))
            records_.push_back({ entry.attributes, entry.lastWrite, entry.size, std::move(entry.name) });
    // One reading of the zone's bias serves the whole folder.
    const std::int64_t localOffset = kernel::localOffsetMs();
    for (std::size_t index = 0; index < records_.size(); ++index) {
        const FileRecord& record = records_[index];
        // The row's parameter is its index in `records_`. It stays with the row when sorting moves
        // it, so `records_` must not be reordered or shortened while rows exist.
        const int item = files.insertItem(files.itemCount(), record.name,
            shell::systemIconIndex(record.name, record.attributes), static_cast<std::uint32_t>(index));
        files.setItemText(item, 1, sizeText(record.size));
        files.setItemText(item, 2,
            dateText(kernel::toSystemTime(kernel::unixMsFromFileTime(record.lastWrite) + localOffset)));
    }
    // The chosen order outlives a change of folder: the new rows are sorted by the same
    // `sortState_`.
    sortList();
    files.send(ui::message::setRedraw, 1);
    listStale_ = false;
}

void FilePickerDialog::sortList()
{
    // The magnitude is the one-based column and the sign the direction: 2 is size ascending, -2
    // size descending. Zero means no header was tapped yet, and the rows keep the order in which
    // the files were found.
    const int column = std::abs(sortState_);
    if (column == 0)
        return;
    const bool ascending = sortState_ > 0;
    // The comparison receives row parameters, not row positions, which is why they can index
    // `records_` directly. Sizes and times are compared by value, so "2K" does not land after
    // "10K" as text would.
    list().sortItems([this, column, ascending](std::uint32_t first, std::uint32_t second) {
        const FileRecord& a = records_[first];
        const FileRecord& b = records_[second];
        int order = 0;
        switch (column) {
        case nameColumn:
            order = compareNames(a.name, b.name);
            break;
        case sizeColumn:
            order = a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
            break;
        case dateColumn:
            order = a.lastWrite < b.lastWrite ? -1 : b.lastWrite < a.lastWrite ? 1 : 0;
            break;
        default:
            break;
        }
        return ascending ? order : -order;
    });
}

void FilePickerDialog::columnClicked(int column)
{
    // A tap on another column starts ascending and a second tap reverses it. Tapping Name
    // repeatedly gives 1, -1, 1, since -1 does not equal 1.
    sortState_ = sortState_ == column ? -column : column;
    showSortArrow();
    sortList();
    list().invalidate();
}

void FilePickerDialog::showSortArrow()
{
    const int sorted = std::abs(sortState_);
    // Visits the unsorted columns as well, to take the arrow off the one sorted before; -1 means
    // no image.
    for (int column = 1; column <= list().columnCount(); ++column)
        list().setColumnImage(column - 1,
            column != sorted     ? -1
                : sortState_ > 0 ? ascendingArrow
                                 : descendingArrow);
}

// The list asks in stages: the answer to the first asks for a call per row, the answer to the
// second for a call per cell. Without both, the cell stage that colours the sorted column would
// not be reached.
std::uint32_t FilePickerDialog::customDraw(ui::NotifyHeader& header) const
{
    auto& request = static_cast<ui::ListViewCustomDraw&>(header);
    switch (request.stage) {
    case ui::customDraw::prePaint:
        return ui::customDraw::notifyItemDraw;
    case ui::customDraw::itemPrePaint:
        return ui::customDraw::notifySubItemDraw;
    case ui::customDraw::subItemPrePaint:
        // Selected rows keep the selection's colours.
        if (!(request.itemState & ui::listItemState::selected))
            request.textBackground
                = request.subItem + 1 == std::abs(sortState_) ? sortedColumnBackground : cellBackground;
        return ui::customDraw::doDefault;
    default:
        return ui::customDraw::doDefault;
    }
}

void FilePickerDialog::listClicked()
{
    pickMode_ = PickMode::file;
    updateOkButton(list().selectedCount() > 0 || contains(currentFolder, u"\\"));
}

std::uint32_t FilePickerDialog::onNotify(ui::NotifyHeader& header)
{
    if (header.controlId == res::control::pickerTree) {
        const auto& change = static_cast<const ui::TreeViewNotify&>(header);
        switch (header.code) {
        case ui::notification::treeItemExpanding:
            // The tree sets this state once an item has been expanded, so a folder's children are
            // inserted a single time and not doubled when it is closed and reopened.
            if (!(change.newState & ui::treeItemState::expandedOnce))
                expandOnce(change.newItem);
            return 0;
        case ui::notification::treeSelectionChanged:
            // An empty selection leaves `currentFolder` as it was. Otherwise the folder is set
            // first, because `treeShowedFolders` examines it.
            if (change.newItem != 0)
                folderSelected(change.newItem);
            treeShowedFolders();
            return 0;
        case ui::notification::treeItemExpanded:
        case ui::notification::click:
            treeShowedFolders();
            return 0;
        default:
            return 0;
        }
    }
    if (header.controlId == res::control::pickerList) {
        switch (header.code) {
        case ui::notification::customDraw:
            return customDraw(header);
        case ui::notification::click:
            listClicked();
            return 0;
        case ui::notification::listViewColumnClick:
            // Turns the control's zero-based column into the one-based number that `sortState_`
            // needs.
            columnClicked(static_cast<const ui::ListViewNotify&>(header).subItem + 1);
            return 0;
        default:
            return 0;
        }
    }
    return SkinnedDialog::onNotify(header);
}

void FilePickerDialog::setViewMode(ViewMode mode)
{
    // Must be read before `viewMode_` is overwritten.
    const bool listWasHidden = viewMode_ == ViewMode::treeOnly;
    viewMode_ = mode;
    commandBar().setPressed(command::pickerBothPanes, mode == ViewMode::bothPanes);
    commandBar().setPressed(command::pickerTreeOnly, mode == ViewMode::treeOnly);
    commandBar().setPressed(command::pickerListOnly, mode == ViewMode::listOnly);
    layOutPanes();
    // The list is read when it comes back into view or was marked stale. With no folder selected
    // yet there is nothing to read.
    if (mode != ViewMode::treeOnly && (listWasHidden || listStale_) && !currentFolder.empty())
        fillList();
}

void FilePickerDialog::updateOkButton(bool enabled)
{
    commandBar().setEnabled(command::pickerOk, enabled);
}

void FilePickerDialog::onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from)
{
    switch (id) {
    case command::pickerBothPanes:
        setViewMode(ViewMode::bothPanes);
        return;
    case command::pickerTreeOnly:
        setViewMode(ViewMode::treeOnly);
        return;
    case command::pickerListOnly:
        setViewMode(ViewMode::listOnly);
        return;
    case command::pickerOk:
        onOK();
        return;
    case command::pickerCancel:
        endDialog(ui::idCancel);
        return;
    default:
        SkinnedDialog::onCommand(id, code, from);
    }
}

void FilePickerDialog::onOK()
{
    // OK can also be asked for without tapping the button, so its disabled state is checked here
    // too. A missing button does not block.
    const ui::CommandBarButton* ok = commandBar().button(command::pickerOk);
    if (ok && !ok->isEnabled())
        return;
    // Has to happen while the dialog is still open: it reads the selection from the list control
    // and may put a question with the dialog as owner.
    deliverResults();
    endDialog(ui::idOk);
}

int FilePickerDialog::askYesNo(std::u16string_view question)
{
    const int answer = ui::messageBox(
        id(), question, questionCaption, ui::messageBoxStyle::yesNo | ui::messageBoxStyle::iconInformation);
    // A full-screen dialog takes the whole screen again after each message box.
    MakeFullScreen(true);
    return answer;
}

// Appends to `results` without emptying it. File mode yields the selected files; folder mode
// yields either the files in the folder or the folder's path, and asks about subfolders only when
// a visible one exists.
void FilePickerDialog::deliverResults()
{
    if (pickMode_ == PickMode::file) {
        for (int item : list().selectedItems())
            results.push_back(currentFolder + records_[list().itemParam(item)].name);
        return;
    }
    const bool withSubfolders = hasVisibleSubfolder(currentFolder);
    if (deliverFolderContents) {
        const bool descend = withSubfolders && askYesNo(filesFromSubfoldersQuestion) == ui::idYes;
        appendFilesBelow(currentFolder, descend);
        return;
    }
    results.push_back(currentFolder);
    if (withSubfolders && askYesNo(subfoldersQuestion) == ui::idYes)
        appendSubfoldersBelow(currentFolder);
}

void FilePickerDialog::appendFilesBelow(const std::u16string& folder, bool withSubfolders)
{
    // One reading of the folder serves both loops: its own files are added first, then those of
    // its subfolders.
    const std::vector<kernel::FindEntry> entries = kernel::findFiles(folder + u"*");
    // Hidden items stay out here as they stay out of the panes: the user never saw them.
    for (const kernel::FindEntry& entry : entries)
        if (!isFolder(entry) && !isHidden(entry) && passesOnlyTest(onlyExtensions, entry.name))
            results.push_back(folder + entry.name);
    if (!withSubfolders)
        return;
    for (const kernel::FindEntry& entry : entries)
        if (isFolder(entry) && !isHidden(entry))
            appendFilesBelow(folder + entry.name + u"\\", true);
}

// Adds a folder before the folders inside it. If "\Docs\" holds A, and A holds B, the additions
// are "\Docs\A\" and then "\Docs\A\B\"; the starting folder is added by the caller.
void FilePickerDialog::appendSubfoldersBelow(const std::u16string& folder)
{
    for (const kernel::FindEntry& entry : visibleSubfolders(folder)) {
        // The closing backslash is needed for the next search pattern, and it also marks the
        // result as a folder.
        const std::u16string path = folder + entry.name + u"\\";
        results.push_back(path);
        appendSubfoldersBelow(path);
    }
}

} // namespace kv
