#pragma once

// An incoming call shown over the locked screen: the caller's number and name, answered and ended
// from there, while the phone program's own windows stay out of sight. The lock cycle creates one
// per lock period and hands it to the locked screen, which starts it once it is up and stops it
// when its window goes.
//
// No call is taken for display yet: callShown() stays false and the operations do nothing, so the
// phone program shows its calls as usual.

#include "platform/kernel/SystemInfo.h"
#include "platform/ui/WindowCalls.h"

#include <string>

namespace kv {

class CallMonitor {
public:
    // When the locked screen has initialised: starts watching the phone line for it.
    void start(ui::WindowId /*lockWindow*/) { }
    // When the locked screen's window is destroyed.
    void stop() { }

    bool callShown() const { return false; }
    bool incoming() const { return false; }
    // 2 while idle; the status display moves it through 0 and 1 while a call is drawn.
    int callState() const { return callState_; }
    void setCallState(int state) { callState_ = state; }
    const std::u16string& number() const { return number_; }
    const std::u16string& name1() const { return name_; }
    const std::u16string& name2() const { return name_; }
    const std::u16string& name3() const { return name_; }
    // Fills the three name lines from the contacts for the number shown; no call is shown yet.
    void lookUpCaller() { }
    // The platform's major version: from 5 on the phone program's call windows are hidden in a loop.
    std::uint32_t platformVersion() const
    {
        kernel::VersionInfo version;
        return kernel::getVersion(version) ? version.majorVersion : 0;
    }

    // A tap on the call block: hangs up an answered call, else answers.
    void tap() { }
    void answer() { }
    void hangUp() { }
    // When the locked screen was deactivated while a call is shown.
    void rehide() { }

private:
    int callState_ = 2;
    std::u16string number_;
    std::u16string name_;
};

} // namespace kv
