#pragma once

// The handheld's phone: it owns the cellular line, rings an incoming call in its call windows,
// answers and ends calls through the line, keeps the call log in pim.db and posts the shell's
// missed-call notice with the number of calls nobody answered since it started. Generation 4 shows the
// incoming call in a "Dialog" titled "Phone - Incoming..."; generation 5 in its "Dialog" windows, and takes
// the Talk key (answer) and End key (hang up) as hot keys, so a program that presses them answers or ends the
// call.

#include "emulator/rom/phone/CallWindow.h"
#include "platform/phone/Line.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv::rom {

class PhoneProgram {
public:
    PhoneProgram();
    ~PhoneProgram();
    PhoneProgram(const PhoneProgram&) = delete;
    PhoneProgram& operator=(const PhoneProgram&) = delete;

    // Makes the windows and opens the line as its owner; false when the device refused a window.
    // A handheld without a cellular line keeps its windows and never rings.
    bool start();
    void answer();
    void hangUp();
    std::uint32_t missedCalls() const { return missedCalls_; }

private:
    class MainWindow;

    bool openLine();
    void onLineEvent(phone::CallHandle call, std::uint32_t message, std::uint32_t state);
    void ringing(phone::CallHandle call);
    void callEnded();
    void hideCallWindows();
    void postMissedCallNotice() const;
    std::u16string contactName(const std::u16string& number) const;

    std::uint32_t generation_ = 5;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<CallWindow> incoming_;
    std::unique_ptr<CallWindow> talking_;
    phone::LineAppHandle lineApp_ = 0;
    phone::LineHandle line_ = 0;
    phone::CallHandle call_ = 0;
    bool answered_ = false;
    std::u16string number_;
    std::uint32_t missedCalls_ = 0;
};

} // namespace kv::rom
