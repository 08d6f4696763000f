/*
 * Checks that the table returned by res::programResources() agrees with itself. The first test
 * walks the dialogs, collecting their templates for a shared consistency check that also gets the
 * portrait and landscape pairs, and then looks two of them up by number. The second compares two
 * tool bars with the image strips stored under the same numbers.
 */
#include "app/res/ProgramResources.h"
#include "app/res/ImagesListTemplates.h"
#include "app/res/LockScreenTemplates.h"
#include "app/res/ResourceNumbers.h"
#include "tests/harness/TemplateTableCheck.h"

#include <gtest/gtest.h>

#include <set>

namespace kv {
namespace {

    TEST(ProgramResourcesTest, TemplatesAreConsistentAndFoundByNumber)
    {
        const ui::ResourceTable& table = res::programResources();
        // insert() reports false in .second for a number already present, which is how a duplicate
        // is caught.
        std::set<ui::ResourceId> numbers;
        std::vector<test::NamedTemplate> named;
        for (const ui::DialogResource& dialog : table.dialogs) {
            EXPECT_TRUE(numbers.insert(dialog.id).second) << "template " << dialog.id << " twice";
            // This has to be an ASSERT, because the next line dereferences the pointer.
            ASSERT_NE(dialog.layout, nullptr) << dialog.id;
            named.push_back({ "template", *dialog.layout });
        }
        const test::NamedTemplate aboutPortrait { "about portrait", res::aboutBoxTemplate };
        const test::NamedTemplate aboutLandscape { "about landscape", res::aboutBoxLandscapeTemplate };
        const test::NamedTemplate imagesPortrait { "images list portrait", res::imagesListTemplate };
        const test::NamedTemplate imagesLandscape { "images list landscape",
            res::imagesListLandscapeTemplate };
        const test::TemplatePair pairs[]
            = { { aboutPortrait, aboutLandscape }, { imagesPortrait, imagesLandscape } };
        EXPECT_TRUE(test::templatesAreConsistent(named, pairs));
        // Comparing addresses proves that the lookup returns this very template, not another with
        // equal contents.
        EXPECT_EQ(ui::findDialogTemplate(res::dialog::waitNotice, table), &res::waitNoticeTemplate);
        EXPECT_EQ(
            ui::findDialogTemplate(res::dialog::aboutBoxLandscape, table), &res::aboutBoxLandscapeTemplate);
    }

    // A strip with fewer cells than buttons leaves the last buttons, the input-panel button among
    // them, without an image.
    TEST(ProgramResourcesTest, EveryToolBarButtonHasACellInItsStrip)
    {
        const ui::ResourceTable& table = res::programResources();
        for (ui::ResourceId number : { res::toolBar::inputPanel, res::toolBar::saveCancel }) {
            const ui::ToolBarResource* bar = ui::findToolBar(number, table);
            ASSERT_NE(bar, nullptr) << number;
            const gfx::Bitmap strip = ui::loadBitmap(number, table);
            ASSERT_TRUE(strip) << number;
            EXPECT_EQ(strip.height(), bar->buttonHeight) << number;
            // The division drops a partial cell: a strip 50 wide with 16-pixel buttons counts as 3
            // cells.
            EXPECT_EQ(strip.width() / bar->buttonWidth, static_cast<int>(bar->commands.size())) << number;
            // The input-panel button must stay last in both bars, whatever commands come before
            // it.
            EXPECT_EQ(bar->commands.back(), res::command::toggleInputPanel) << number;
        }
    }

} // namespace
} // namespace kv
