// A device program that runs one lock as the lock cycle does, standing in for the notification
// counting: before every paint of the locked screen it reads "\StatusCounts.txt" in the device root
// ("ALERTS MISSED SMS EMAIL VIBRATE", numbers; VIBRATE is a bit mask: 1 alerts, 2 SMS, 4 missed
// calls, 8 e-mail) and hands the values to the notification monitor. Journals "paint TICK" (hex)
// for each paint to "\StatusProbe.log".

#include "app/lockscreen/LockDialog.h"
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/SkinStore.h"
#include "app/monitor/CallMonitor.h"
#include "app/monitor/NotificationMonitor.h"
#include "app/res/ProgramResources.h"
#include "platform/kernel/Time.h"
#include "platform/ui/ResourceTable.h"
#include "tests/scenarios/programs/ProbeJournal.h"

#include <optional>

namespace {

class CountingLockDialog : public kv::LockDialog {
public:
    CountingLockDialog(kv::NotificationMonitor& monitor, Journal& journal)
        : monitor_(monitor)
        , journal_(journal)
    {
    }

protected:
    void onPaint(kv::gfx::DeviceContext& context, const kv::gfx::Rect& update) override
    {
        readCounts();
        journal_.line("paint " + hex(kv::kernel::tickCount()));
        kv::LockDialog::onPaint(context, update);
    }

private:
    void readCounts()
    {
        const auto path = kv::kernel::resolveDevicePath(u"\\StatusCounts.txt");
        std::ifstream in;
        if (path)
            in.open(*path);
        std::int32_t alerts = 0;
        kv::NotificationCounts counts;
        unsigned vibrate = 0;
        if (!(in >> alerts >> counts.missedCalls >> counts.sms >> counts.email >> vibrate))
            return;
        monitor_.setCounts(counts, alerts);
        monitor_.setVibrateFlags(
            { (vibrate & 1) != 0, (vibrate & 2) != 0, (vibrate & 4) != 0, (vibrate & 8) != 0 });
    }

    kv::NotificationMonitor& monitor_;
    Journal& journal_;
};

} // namespace

int main()
{
    Journal journal("StatusProbe");
    kv::ui::setProgramResources(kv::res::programResources());
    kv::setDisplayDpi(kv::readDisplayDpi());
    kv::SkinStore::global().load(std::nullopt);
    kv::NotificationMonitor notifications;
    kv::CallMonitor calls;
    CountingLockDialog dialog(notifications, journal);
    dialog.setNotificationMonitor(&notifications);
    dialog.prepareBackground();
    dialog.setCallMonitor(&calls);
    const int result = dialog.exec();
    dialog.freeCaptureBuffers();
    kv::SkinStore::global().unload();
    return result == 1 ? 0 : 1;
}
