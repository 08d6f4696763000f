// The list view and tree view of the class library with a big folder: filling a list view with
// 5,000 rows of three columns and painting it the first time at 480 × 640, painting it again
// scrolled to the middle, and a tree view expanding a folder of 5,000 sub-folders (filled by its
// parent when it hears the folder expanding) and painting it. In-process, without a device: the
// controls ask devd for one repaint per batch, so what is measured is their own work.

#include "platform/gfx/Bitmap.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ListViewNumbers.h"
#include "platform/ui/TreeView.h"
#include "tests/platform/ui/ControlTestParent.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace ui = kv::ui;
namespace gfx = kv::gfx;
constexpr int rows = 5000;

std::u16string numbered(const char16_t* stem, int number)
{
    std::u16string text(stem);
    for (char c : std::to_string(number))
        text.push_back(static_cast<char16_t>(c));
    return text;
}

struct Canvas {
    Canvas()
        : bitmap(gfx::Bitmap::create(480, 640))
        , context(gfx::DeviceContext::createCompatible(nullptr))
    {
        context.selectBitmap(bitmap);
    }
    gfx::Bitmap bitmap;
    gfx::DeviceContext context;
};

void fill(ui::ListView& list)
{
    list.insertColumn(0, { u"Name", 270, ui::columnFormat::left });
    list.insertColumn(1, { u"Size", 100, ui::columnFormat::right });
    list.insertColumn(2, { u"Date", 80, ui::columnFormat::left });
    for (int row = 0; row < rows; ++row) {
        list.insertItem(row, numbered(u"file", row) + u".txt", -1, static_cast<std::uint32_t>(row));
        list.setItemText(row, 1, numbered(u"", row * 37 % 1024) + u"K");
        list.setItemText(row, 2, u"12:30 6/1/2026");
    }
}

void listViewFillAndFirstPaint(benchmark::State& state)
{
    Canvas canvas;
    for (auto _ : state) {
        kv::test::ControlTestParent parent;
        ui::ListView list;
        list.create(parent, std::u16string(ui::controlClass::listView), u"",
            gfx::Rect::fromSize(0, 0, 480, 640), ui::style::listViewReport, 1002);
        fill(list);
        list.paintInto(canvas.context);
        benchmark::DoNotOptimize(canvas.context.getPixel(10, 40));
    }
}
BENCHMARK(listViewFillAndFirstPaint)->Unit(benchmark::kMillisecond);

void listViewRepaintInTheMiddle(benchmark::State& state)
{
    Canvas canvas;
    kv::test::ControlTestParent parent;
    ui::ListView list;
    list.create(parent, std::u16string(ui::controlClass::listView), u"", gfx::Rect::fromSize(0, 0, 480, 640),
        ui::style::listViewReport, 1002);
    fill(list);
    list.ensureVisible(rows / 2);
    for (auto _ : state) {
        list.paintInto(canvas.context);
        benchmark::DoNotOptimize(canvas.context.getPixel(10, 40));
    }
}
BENCHMARK(listViewRepaintInTheMiddle)->Unit(benchmark::kMillisecond);

// Fills a folder the first time it expands, as the file picker does.
class FolderParent : public kv::test::ControlTestParent {
protected:
    std::uint32_t onNotify(ui::NotifyHeader& header) override
    {
        if (header.code != ui::notification::treeItemExpanding)
            return 0;
        auto& notice = static_cast<ui::TreeViewNotify&>(header);
        if (notice.newState & ui::treeItemState::expandedOnce)
            return 0;
        auto* tree = static_cast<ui::TreeView*>(children().front());
        for (int folder = 0; folder < rows; ++folder) {
            ui::TreeInsert insert;
            insert.parent = notice.newItem;
            insert.text = numbered(u"Folder ", folder);
            insert.hasButton = true;
            tree->insertItem(insert);
        }
        return 0;
    }
};

void treeViewExpandALargeFolder(benchmark::State& state)
{
    Canvas canvas;
    for (auto _ : state) {
        FolderParent parent;
        ui::TreeView tree;
        tree.create(parent, std::u16string(ui::controlClass::treeView), u"",
            gfx::Rect::fromSize(0, 0, 480, 640),
            ui::style::treeHasButtons | ui::style::treeHasLines | ui::style::treeLinesAtRoot, 1000);
        ui::TreeInsert root;
        root.text = u"\\";
        root.hasButton = true;
        tree.expand(tree.insertItem(root), ui::treeExpand::expand);
        tree.paintInto(canvas.context);
        benchmark::DoNotOptimize(canvas.context.getPixel(10, 10));
    }
}
BENCHMARK(treeViewExpandALargeFolder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
