/*
 * Builds the notice hidden, sizes and places it, and only then starts the wait cursor and hands
 * the object to OwnedWindows. Destroying the window ends the wait cursor, so the caller needs no
 * cleanup beyond destroyWindow.
 */
#include "app/lockscreen/ShortTermWaitWindow.h"

#include "app/lockscreen/Scale.h"
#include "app/res/LockScreenTemplates.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/OwnedWindows.h"
#include "platform/ui/WaitCursor.h"

#include <memory>

namespace kv {

namespace {

    constexpr int noticeWidth = 176;
    constexpr int noticeHeight = 80;
    // Above the middle, clear of where the locked screen's call band and counters sit.
    constexpr int liftAboveCentre = 55;

} // namespace

ShortTermWaitWindow::ShortTermWaitWindow()
    : ui::Dialog(res::waitNoticeTemplate)
{
}

ShortTermWaitWindow* ShortTermWaitWindow::Create(ui::WindowId parent)
{
    // Owned here until the window exists, so a refused window frees the object on return.
    std::unique_ptr<ShortTermWaitWindow> notice(new ShortTermWaitWindow);
    if (!notice->createModeless(parent))
        return nullptr;
    const int width = ScaleX(noticeWidth);
    const int height = ScaleY(noticeHeight);
    ui::setWindowPos(notice->id(), 0, gfx::Rect::fromSize(0, 0, width, height),
        ui::position::noRedraw | ui::position::noZOrder | ui::position::noActivate);
    const gfx::Rect screen = ui::screenRect();
    // On a 240 x 320 screen at 96 dpi, left is (240 - 176) / 2 = 32 and top is (320 - 80) / 2 - 55
    // = 65.
    const int left = (screen.width() - width) / 2;
    const int top = (screen.height() - height) / 2 - ScaleY(liftAboveCentre);
    ui::setWindowPos(notice->id(), 0, gfx::Rect::fromSize(left, top, width, height),
        ui::position::noSize | ui::position::noZOrder | ui::position::noActivate);
    ui::beginWaitCursor();
    // Lets onDestroy end the wait cursor only if it was begun, and only once.
    notice->waiting_ = true;
    return ui::OwnedWindows::keepUntilDestroyed(std::move(notice));
}

void ShortTermWaitWindow::transferText()
{
    if (ui::Control* label = item(res::control::waitText))
        label->setText(text);
}

void ShortTermWaitWindow::onDestroy()
{
    if (waiting_)
        ui::endWaitCursor();
    waiting_ = false;
    ui::Dialog::onDestroy();
}

} // namespace kv
