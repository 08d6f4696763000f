#pragma once

// The sync program's window, titled "ActiveSync": hidden while no desktop is connected. A close
// request ends the program, as the lock screen relies on.

#include "platform/ui/Window.h"

namespace kv::rom {

class SyncWindow : public ui::Window {
protected:
    void onDestroy() override;
};

} // namespace kv::rom
