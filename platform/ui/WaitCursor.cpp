/*
 * Counts nested begins and ends and keeps one ring window on the screen while the count is above
 * zero. The first begin creates, shows and paints the window before it returns; the end that
 * brings the count back to zero destroys it. Both work on a single shared state without a lock, so
 * calls belong on one thread.
 */
#include "platform/ui/WaitCursor.h"

#include "platform/ui/ControlDrawing.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <memory>

namespace kv::ui {

namespace {

    class WaitCursorWindow : public Window {
    protected:
        void onPaint(gfx::DeviceContext& context, const gfx::Rect&) override
        {
            const gfx::Rect area = clientRect();
            context.fillRect(area, gfx::Brush::solid(systemColor(sysColor::window)));
            const gfx::Point centre { area.width() / 2, area.height() / 2 };
            const int radius = area.width() / 2 - 1;
            // A 32 pixel window gives radius 15 and ring 3, so the inner disc of radius 12 in the
            // background colour leaves a ring. The minimum of 2 keeps it visible at small sizes.
            const int ring = std::max(2, radius / 4);
            drawCircle(context, centre, radius, systemColor(sysColor::highlight), true);
            drawCircle(context, centre, radius - ring, systemColor(sysColor::window), true);
        }
    };

    // The main thread's wait cursor: a count of begins and the window while it is above 0.
    struct State {
        int depth = 0;
        std::unique_ptr<WaitCursorWindow> window;
    };

    State& state()
    {
        static State instance;
        return instance;
    }

} // namespace

void beginWaitCursor()
{
    State& wait = state();
    if (wait.depth++ > 0)
        return;
    const int size = systemMetric(metric::iconWidth);
    const gfx::Rect screen = screenRect();
    auto window = std::make_unique<WaitCursorWindow>();
    const WindowCreation creation { std::u16string(waitCursorClass), u"", style::popup, style::exTopMost,
        gfx::Rect::fromSize((screen.width() - size) / 2, (screen.height() - size) / 2, size, size) };
    // The count stays raised when creation fails, so the matching end still balances it and finds
    // no window to destroy.
    if (!window->create(creation))
        return;
    window->show(showNoActivate);
    updateWindow(window->id());
    wait.window = std::move(window);
}

void endWaitCursor()
{
    State& wait = state();
    if (wait.depth == 0 || --wait.depth > 0)
        return;
    if (wait.window)
        wait.window->destroyWindow();
    wait.window.reset();
}

bool waitCursorShown()
{
    return state().window && state().window->alive();
}

} // namespace kv::ui
