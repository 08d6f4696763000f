// Buttons and statics without a device: check states, radio groups, clicks, owner drawing, colour
// requests and images, painted into a memory bitmap.

#include "platform/ui/Button.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/Static.h"
#include "tests/platform/ui/ControlTestParent.h"

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {

namespace {

    namespace style = ui::style;

    // Packs a position into the one number that stylus messages carry as their last parameter.
    std::uint32_t at(int x, int y)
    {
        return ui::makeLong(x, y);
    }

    // A full press, down and up at one point inside the buttons tested here. The middle parameter
    // is 1 while the stylus touches and 0 when it lifts.
    void tap(ui::Control& control)
    {
        control.send(ui::message::stylusDown, 1, at(2, 2));
        control.send(ui::message::stylusUp, 0, at(2, 2));
    }

    // Makes a context without a device to match and directs its drawing into the bitmap, so a test
    // can paint a control and read the pixels back.
    gfx::DeviceContext paintable(gfx::Bitmap& bitmap)
    {
        gfx::DeviceContext context = gfx::DeviceContext::createCompatible(nullptr);
        context.selectBitmap(bitmap);
        return context;
    }

    TEST(ButtonTest, TapsChangeTheCheckStateOfAutomaticKinds)
    {
        // The automatic kinds step on by themselves, the three-state box through 0, 1, 2 and back
        // to 0. A plain check box stays at 0, and an automatic radio button that is already
        // checked stays checked.
        const struct {
            std::uint32_t kind;
            std::vector<std::uint32_t> statesAfterTaps;
        } cases[] = {
            { style::autoCheckBox, { 1, 0, 1 } },
            { style::autoThreeState, { 1, 2, 0 } },
            { style::checkBox, { 0, 0, 0 } },
            { style::autoRadioButton, { 1, 1, 1 } },
        };
        for (const auto& c : cases) {
            // A new parent for each kind, so that it has heard exactly three taps at the end.
            ControlTestParent parent;
            ui::Button button;
            ASSERT_TRUE(button.create(parent, u"BUTTON", u"b", gfx::Rect::fromSize(0, 0, 40, 20), c.kind, 5));
            for (std::size_t i = 0; i < c.statesAfterTaps.size(); ++i) {
                tap(button);
                EXPECT_EQ(button.send(ui::message::getCheck, 0, 0), c.statesAfterTaps[i])
                    << c.kind << " tap " << i;
            }
            // Control 5 reports code 0 even where the tap left the check state as it was.
            EXPECT_EQ(parent.heard, std::vector<std::string>(3, "command 5 0")) << "every tap is a click";
        }
    }

    TEST(ButtonTest, AStylusThatLeavesTheButtonDoesNotClick)
    {
        ControlTestParent parent;
        ui::Button button;
        ASSERT_TRUE(button.create(parent, u"BUTTON", u"b", gfx::Rect::fromSize(0, 0, 40, 20), 0, 5));
        button.send(ui::message::stylusDown, 1, at(2, 2));
        EXPECT_TRUE(button.isPressed());
        // The button is 40 pixels wide, so x = 80 lies outside. Leaving ends the pressed look at
        // once, and the release out there sends no command.
        button.send(ui::message::stylusMove, 1, at(80, 2));
        EXPECT_FALSE(button.isPressed());
        button.send(ui::message::stylusUp, 0, at(80, 2));
        EXPECT_TRUE(parent.heard.empty());
    }

    TEST(ButtonTest, AnAutomaticRadioButtonUnchecksOnlyItsOwnGroup)
    {
        ControlTestParent parent;
        // The group style marks the first button of a group: buttons 0 to 2 form one, 3 and 4 the
        // next.
        const std::uint32_t groupStarts[] = { style::group, 0, 0, style::group, 0 };
        std::vector<std::unique_ptr<ui::Button>> radios;
        for (std::uint32_t i = 0; i < 5; ++i) {
            radios.push_back(std::make_unique<ui::Button>());
            ASSERT_TRUE(radios.back()->create(parent, u"BUTTON", u"r", gfx::Rect::fromSize(0, 20 * i, 40, 20),
                style::autoRadioButton | groupStarts[i], 20 + i));
            // Setting the check from code does not clear the neighbours, so all five start
            // checked.
            radios.back()->setCheck(ui::checked);
        }
        tap(*radios[1]);
        // The tap on button 1 clears 0 and 2 and stops at the group start at 3; the second group
        // keeps both its checks.
        const std::vector<std::uint32_t> expected = { 0, 1, 0, 1, 1 };
        for (std::size_t i = 0; i < radios.size(); ++i)
            EXPECT_EQ(radios[i]->check(), expected[i]) << i;
    }

    // Painting an owner-drawn button turns into a request to the parent that carries the control
    // number and the state at that moment. The test paints idle, pressed and disabled in turn.
    TEST(ButtonTest, AnOwnerDrawnButtonAsksItsParentWithItsState)
    {
        ControlTestParent parent;
        ui::Button button;
        ASSERT_TRUE(button.create(
            parent, u"BUTTON", u"", gfx::Rect::fromSize(0, 0, 30, 10), style::ownerDrawButton, 7));
        gfx::Bitmap bitmap = gfx::Bitmap::create(30, 10);
        gfx::DeviceContext context = paintable(bitmap);
        button.paintInto(context);
        button.send(ui::message::stylusDown, 1, at(1, 1));
        button.paintInto(context);
        // The button is disabled while still pressed; the last request must carry the disabled
        // state alone, without selected.
        button.enable(false);
        button.paintInto(context);
        EXPECT_EQ(parent.heard,
            (std::vector<std::string> { "draw 7 0", "draw 7 " + std::to_string(ui::ownerDraw::selected),
                "draw 7 " + std::to_string(ui::ownerDraw::disabled) }))
            << "disabling ends the press";
    }

    TEST(ButtonTest, ColourRequestsGiveTheBackgroundOfStaticsAndButtons)
    {
        const gfx::ColorRef parentColor = gfx::rgb(0x12, 0x34, 0x56);
        const gfx::ColorRef patternColor = gfx::rgb(0x7B, 0x7B, 0x00);
        gfx::Bitmap tile = gfx::Bitmap::create(2, 2);
        {
            // The inner scope ends this context before the tile is used as a brush.
            gfx::DeviceContext tileContext = paintable(tile);
            tileContext.fillRect(gfx::Rect::fromSize(0, 0, 2, 2), gfx::Brush::solid(patternColor));
        }
        // Without a brush the parent falls back on the base class's answer, and the background
        // comes out white.
        const struct {
            const char* name;
            std::optional<gfx::Brush> brush;
            gfx::ColorRef corner;
        } cases[] = {
            { "the system's without an answer", std::nullopt, gfx::rgb(0xFF, 0xFF, 0xFF) },
            { "a solid brush", gfx::Brush::solid(parentColor), parentColor },
            { "a pattern brush", gfx::Brush::pattern(tile), patternColor },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ControlTestParent parent;
            // The parent reads the brush while a control paints, so it has to be set before then.
            parent.colorBrush = c.brush;
            ui::Static label;
            ui::Button check;
            ASSERT_TRUE(label.create(parent, u"STATIC", u"x", gfx::Rect::fromSize(0, 0, 20, 10), 0, 1));
            ASSERT_TRUE(check.create(
                parent, u"BUTTON", u"x", gfx::Rect::fromSize(0, 0, 40, 20), style::autoCheckBox, 2));
            for (ui::Control* control :
                { static_cast<ui::Control*>(&label), static_cast<ui::Control*>(&check) }) {
                gfx::Bitmap bitmap = gfx::Bitmap::create(control->rect().width(), control->rect().height());
                gfx::DeviceContext context = paintable(bitmap);
                control->paintInto(context);
                // The top-right pixel shows plain background in both controls, away from their
                // content.
                EXPECT_EQ(context.getPixel(control->rect().width() - 1, 0), c.corner) << control->controlId();
            }
            // The check box asks with the same message as the static, so a parent that colours
            // statics colours check boxes too.
            EXPECT_EQ(parent.heard,
                (std::vector<std::string> { "color " + std::to_string(ui::message::colorStatic),
                    "color " + std::to_string(ui::message::colorStatic) }));
        }
    }

    TEST(StaticTest, IconAndBitmapStaticsDrawTheirImageWhereTheStyleSays)
    {
        const gfx::ColorRef red = gfx::rgb(0xFF, 0, 0), key = gfx::rgb(0x7B, 0x7B, 0x00);
        gfx::Bitmap image = gfx::Bitmap::create(4, 4);
        {
            gfx::DeviceContext imageContext = paintable(image);
            imageContext.fillRect(gfx::Rect::fromSize(0, 0, 4, 4), gfx::Brush::solid(red));
            // One key-coloured pixel in the red image tells a plain copy, which keeps it, from
            // icon drawing, which lets the background through.
            imageContext.setPixel(0, 0, key);
        }
        // Centred, the 4 by 4 image in the 20 by 10 control starts at (20 - 4) / 2 = 8 and (10 -
        // 4) / 2 = 3.
        const struct {
            const char* name;
            std::uint32_t style;
            gfx::Point imageCorner;
            gfx::ColorRef cornerPixel;
        } cases[] = {
            { "a bitmap at the top-left, every pixel copied", style::staticBitmap, { 0, 0 }, key },
            { "a centred bitmap", style::staticBitmap | style::staticCenterImage, { 8, 3 }, key },
            { "an icon leaves its key colour out", style::staticIcon, { 0, 0 }, gfx::rgb(0xFF, 0xFF, 0xFF) },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ControlTestParent parent;
            ui::Static picture;
            ASSERT_TRUE(
                picture.create(parent, u"STATIC", u"", gfx::Rect::fromSize(0, 0, 20, 10), c.style, 3));
            // The style may also hold flags such as the centring one, so the kind bits are masked
            // out before comparing.
            if ((c.style & style::staticKindMask) == style::staticIcon)
                picture.setIcon({ image, key });
            else
                picture.setBitmap(image);
            gfx::Bitmap target = gfx::Bitmap::create(20, 10);
            gfx::DeviceContext context = paintable(target);
            picture.paintInto(context);
            EXPECT_EQ(context.getPixel(c.imageCorner.x, c.imageCorner.y), c.cornerPixel);
            // The opposite corner of the image: red here shows that it was drawn whole and at the
            // expected place.
            EXPECT_EQ(context.getPixel(c.imageCorner.x + 3, c.imageCorner.y + 3), red);
            EXPECT_EQ(context.getPixel(19, 9), gfx::rgb(0xFF, 0xFF, 0xFF)) << "the rest is background";
        }
    }

} // namespace

} // namespace kv::test
