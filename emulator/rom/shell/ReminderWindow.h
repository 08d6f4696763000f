#pragma once

// The "Reminder" pop-up (class "Dialog"): the notifications with the dialog action that came due
// and were not yet dismissed, newest last. A tap on "Dismiss" closes it, and so does a posted
// WM_DESTROY, which is how programs that guard the screen take it away.

#include "platform/kernel/UserNotifications.h"
#include "platform/ui/Window.h"

#include <vector>

namespace kv::rom {

class DeviceShell;

class ReminderWindow : public ui::Window {
public:
    explicit ReminderWindow(DeviceShell& shell)
        : shell_(shell)
    {
    }

    // Opens the pop-up in front, or adds the notification to the one that is open.
    void remind(const kernel::NotificationInfo& notification);
    void relayout();

protected:
    void onCreate() override { ending_ = false; }
    void onDestroy() override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onStylusUp(int x, int y) override;

private:
    gfx::Rect dismissArea() const;

    DeviceShell& shell_;
    std::vector<kernel::NotificationInfo> due_;
    bool ending_ = false;
};

} // namespace kv::rom
