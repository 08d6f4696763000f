#pragma once

// Power: the power key and the power manager's states, suspend and resume, the battery, the AC
// line, free memory and the processor's idle time.
//
// States: "on" (awake, screen lit), "unattended" (awake after a timed wake-up, screen dark) and
// "suspend" (asleep: the tick timeline and every timer on it stand still, input other than the
// power key is dropped, local time and wake-ups go on). The power key acts when pressed, not when
// released: from on it suspends, from suspend or unattended it turns the device on. The device
// never goes to sleep by itself.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "emulator/devd/IdleMeter.h"
#include "platform/ipc/Protocol.h"

#include <cstdint>
#include <string>

namespace kv::devd {

class ScreenService;
class WakeupService;

class PowerService {
public:
    enum class State { on, unattended, suspended };

    PowerService(DeviceContext& device, ScreenService& screen, WakeupService& wakeups);

    Answer<kv::ipc::PowerStatusReply> handle(const Caller& caller, const kv::ipc::GetPowerStatus& request);
    Answer<kv::ipc::MemoryStatusReply> handle(const Caller& caller, const kv::ipc::GetMemoryStatus& request);
    Answer<kv::ipc::ValueReply> handle(const Caller& caller, const kv::ipc::GetIdleTime& request);
    Answer<kv::ipc::PowerStateReply> handle(const Caller& caller, const kv::ipc::GetPowerState& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::SetPowerState& request);

    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::SetPower& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::SetBattery& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::SetAcLine& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::SetAvailableMemory& request);
    Answer<kv::ipc::ControlDone> handle(const Caller& caller, const kv::ipc::SetCpuLoad& request);

    State state() const { return state_; }
    static std::u16string stateName(State state);
    // The power key was pressed (virtual key 0xDF, key down).
    void pressPowerKey();
    // A timed wake-up: a sleeping device wakes unattended; an awake one stays as it is.
    void wakeForTimer();
    // Turns the device on (a reset does); an awake device just lights its screen.
    void turnOn();
    // An input event other than the power key: false when the device sleeps and drops it.
    bool takeInput();
    // Fills the power, battery, AC and memory fields of the device status.
    void describe(kv::ipc::StatusReply& status) const;

private:
    void enter(State state, const std::string& why);

    DeviceContext& device_;
    ScreenService& screen_;
    WakeupService& wakeups_;
    State state_ = State::on;
    std::uint8_t batteryPercent_ = 100;
    bool acOnline_ = false;
    kv::ipc::PowerStatusReply lastRefreshed_;
    std::uint64_t totalMemoryBytes_ = 0;
    std::uint64_t availableMemoryBytes_ = 0;
    IdleMeter idle_;
};

} // namespace kv::devd
