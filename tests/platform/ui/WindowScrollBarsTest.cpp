// Window scroll bars of a control of a program's own: shown and hidden by the scroll information
// with the style bits following, taken off the client area, and taps on them turned into the
// control's own scroll messages.

#include "platform/gfx/Bitmap.h"
#include "platform/ui/Control.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SystemMetrics.h"
#include "tests/platform/ui/ControlTestParent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::test {

namespace {

    // Keeps each scroll message as text, so a whole exchange can be compared in order with a list
    // of strings.
    class Scrolled : public ui::Control {
    public:
        std::vector<std::string> heard;

    protected:
        std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override
        {
            // An entry reads as direction, code in the low word, position in the high word: a
            // vertical message with wParam 0x00030005 is kept as "v 5 3".
            if (message == ui::message::verticalScroll || message == ui::message::horizontalScroll)
                heard.push_back(std::string(message == ui::message::verticalScroll ? "v " : "h ")
                    + std::to_string(wParam & 0xFFFF) + " " + std::to_string(ui::highWord(wParam)));
            // The message still goes on to the base class, so recording does not change how the
            // control behaves.
            return Control::onMessage(message, wParam, lParam);
        }
    };

    constexpr std::uint32_t rangeAndPage = ui::scrollInfoMask::range | ui::scrollInfoMask::page;

    // The parent is declared before the control, so it is built first and destroyed last; the
    // control has a parent for its whole life.
    struct Fixture {
        Fixture()
        {
            EXPECT_TRUE(control.create(parent, u"Own", u"", gfx::Rect::fromSize(0, 0, 100, 200), 0, 7));
        }
        // Points are measured from the control's own corner and include the strip the bar takes,
        // which is how a tap at x near 100 can reach the bar.
        void stylus(std::uint32_t message, int x, int y) { control.send(message, 1, ui::makeLong(x, y)); }

        ControlTestParent parent;
        Scrolled control;
    };

    TEST(WindowScrollBarsTest, TheRangeShowsOrHidesTheBarAndTheClientAreaMakesRoom)
    {
        const int width = ui::systemMetric(ui::metric::verticalScrollWidth);
        const struct {
            const char* name;
            ui::ScrollInfo info;
            bool shown;
        } cases[] = {
            { "a range beyond the page", { rangeAndPage, 0, 29, 6, 0, 0 }, true },
            { "a range within the page", { rangeAndPage, 0, 5, 6, 0, 0 }, false },
            { "kept though within the page",
                { rangeAndPage | ui::scrollInfoMask::disableNoScroll, 0, 5, 6, 0, 0 }, true },
            { "a reset to nothing", { rangeAndPage | ui::scrollInfoMask::position, 0, 0, 0, 0, 0 }, false },
        };
        // Every case gets a fresh control whose bar is shown first with range 0 to 29 and page 6.
        // The cases that expect no bar therefore prove that it is taken away, not merely that it
        // never appeared.
        for (const auto& c : cases) {
            Fixture f;
            f.control.setScrollInfo(ui::scrollBarKind::vertical, { rangeAndPage, 0, 29, 6, 0, 0 });
            f.control.setScrollInfo(ui::scrollBarKind::vertical, c.info);
            EXPECT_EQ((f.control.style() & ui::style::verticalScroll) != 0, c.shown) << c.name;
            // The control is 100 wide, so the client area is either the full 100 or 100 less the
            // bar.
            EXPECT_EQ(f.control.clientRect().width(), c.shown ? 100 - width : 100) << c.name;
        }
        Fixture f;
        // The highest position is the range's end less the page plus one: 29 - 6 + 1 = 24. Asking
        // for 40 is held to 24, and the call returns the position that resulted.
        EXPECT_EQ(f.control.setScrollInfo(ui::scrollBarKind::vertical,
                      { rangeAndPage | ui::scrollInfoMask::position, 0, 29, 6, 40, 0 }),
            24)
            << "the position stays where the last page is full";
        // This call returns the position before the change, still 24 from the step above; the new
        // one is read back separately.
        EXPECT_EQ(f.control.setScrollPosition(ui::scrollBarKind::vertical, 3), 24);
        EXPECT_EQ(f.control.scrollPosition(ui::scrollBarKind::vertical), 3);
    }

    TEST(WindowScrollBarsTest, TapsOnTheBarBecomeTheControlsOwnScrollMessages)
    {
        Fixture f;
        f.control.setScrollInfo(ui::scrollBarKind::vertical, { rangeAndPage, 0, 29, 6, 0, 0 });
        // The middle of the bar's width, so the taps hit it whatever width the system metric
        // gives.
        const int x = 100 - ui::systemMetric(ui::metric::verticalScrollWidth) / 2;
        f.stylus(ui::message::stylusDown, x, 198); // the lower arrow
        f.stylus(ui::message::stylusUp, x, 198);
        // Pressing the arrow sends code 1 and lifting the stylus sends the closing code 8, both
        // with position 0.
        EXPECT_EQ(f.control.heard, (std::vector<std::string> { "v 1 0", "v 8 0" }));

        f.control.heard.clear();
        // A separate bar with the same scroll information works out where the thumb lies, so the
        // test holds no pixel positions of its own. The dereference below relies on the
        // information set at the start of the test.
        ui::ScrollBar bar(true);
        bar.setInfo(*f.control.scrollInfo(ui::scrollBarKind::vertical));
        const gfx::Rect thumb
            = bar.thumb(gfx::Rect { 100 - ui::systemMetric(ui::metric::verticalScrollWidth), 0, 100, 200 });
        const int grab = thumb.top + thumb.height() / 2;
        f.stylus(ui::message::stylusDown, x, grab);
        // The move ends at x 5, far left of the bar, and 60 pixels further down.
        f.stylus(ui::message::stylusMove, 5, grab + 60); // off the bar, the drag goes on
        f.stylus(ui::message::stylusUp, 5, grab + 60);
        ASSERT_EQ(f.control.heard.size(), 3u);
        // Cuts off the four characters "v 5 " and leaves the position. The exact number depends on
        // the bar's measurements, so the test asks that it is not 0 and that the next message
        // repeats it.
        const std::string position = f.control.heard[0].substr(4);
        EXPECT_NE(position, "0");
        EXPECT_EQ(f.control.heard[0], "v 5 " + position);
        EXPECT_EQ(f.control.heard[1], "v 4 " + position);
        EXPECT_EQ(f.control.heard[2], "v 8 0");
        EXPECT_EQ(f.control.scrollPosition(ui::scrollBarKind::vertical), 0) << "the bar never moves itself";

        f.control.heard.clear();
        // The point (10, 10) lies left of the bar, so neither the press nor the lift may produce a
        // scroll message.
        f.stylus(ui::message::stylusDown, 10, 10);
        f.stylus(ui::message::stylusUp, 10, 10);
        EXPECT_TRUE(f.control.heard.empty()) << "the client area is the control's";
    }

} // namespace

} // namespace kv::test
