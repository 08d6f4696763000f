// A device program that runs one lock as the lock cycle does, with the program's resources and
// the built-in skin: the locked screen over the captured screen, with the inert monitors, until an
// unlock dialog returns OK. The background list is the one beside the probe, loaded before the lock
// and saved after it. Writes "locked" once the screen is up and "unlocked RESULT" at the end to
// "\LockProbe.log" in the device root.

#include "app/core/ProcessObjects.h"
#include "app/lockscreen/LockDialog.h"
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/SkinStore.h"
#include "app/monitor/CallMonitor.h"
#include "app/monitor/NotificationMonitor.h"
#include "app/res/ProgramResources.h"
#include "platform/ui/ResourceTable.h"
#include "tests/scenarios/programs/ProbeJournal.h"

#include <optional>
#include <string>

int main()
{
    Journal journal("LockProbe");
    kv::ui::setProgramResources(kv::res::programResources());
    kv::setDisplayDpi(kv::readDisplayDpi());
    kv::SkinStore::global().load(std::nullopt);
    kv::backgroundList().setPath(u"\\Program Files\\Korvalo\\" + std::u16string(kv::backgroundListFileName));
    kv::backgroundList().load();
    kv::NotificationMonitor notifications;
    kv::CallMonitor calls;
    kv::LockDialog dialog;
    dialog.setNotificationMonitor(&notifications);
    dialog.prepareBackground();
    dialog.setCallMonitor(&calls);
    journal.line("locked");
    const int result = dialog.exec();
    dialog.freeCaptureBuffers();
    kv::SkinStore::global().unload();
    kv::backgroundList().save();
    journal.line("unlocked " + std::to_string(result));
    return result == 1 ? 0 : 1;
}
