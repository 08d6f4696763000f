#pragma once

// The Korvalo program's application object. One run of the program is one lock period: the
// start-up routine refuses a second instance, waits when the system started it at soft reset or
// power-on, puts the guards in place, shows the locked screen modally, takes every guard down again
// in the reverse order once it has been unlocked, decrypts the short-term files and returns false,
// so the program ends without a message loop of its own.

#include "platform/ui/Application.h"

namespace kv {

class LockApp : public ui::Application {
public:
    LockApp();

protected:
    bool initInstance() override;
};

} // namespace kv
