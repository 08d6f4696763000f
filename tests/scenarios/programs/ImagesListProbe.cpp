// A device program that shows the "Images List" dialog, as the options do, over the background
// list "\Program Files\Korvalo\FilesList.dat", with the program's resources and the built-in
// skin. Writes "images RESULT" to "\ImagesListProbe.log" in the device root when it ends.

#include "app/core/ProcessObjects.h"
#include "app/lockscreen/ImagesListDialog.h"
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/SkinStore.h"
#include "app/res/ProgramResources.h"
#include "platform/ui/ResourceTable.h"
#include "tests/scenarios/programs/ProbeJournal.h"

#include <optional>
#include <string>

int main()
{
    Journal journal("ImagesListProbe");
    kv::ui::setProgramResources(kv::res::programResources());
    kv::setDisplayDpi(kv::readDisplayDpi());
    kv::SkinStore::global().load(std::nullopt);
    kv::PathList& images = kv::backgroundList();
    images.setPath(u"\\Program Files\\Korvalo\\" + std::u16string(kv::backgroundListFileName));
    images.load();
    int result = 0;
    {
        kv::ImagesListDialog dialog(images);
        result = dialog.exec();
    }
    kv::SkinStore::global().unload();
    journal.line("images " + std::to_string(result));
    return 0;
}
