/*
 * Models the device's power: whether it is on, unattended or suspended, plus the battery, AC line,
 * memory and idle figures that programs read. All state changes go through enter, which keeps the
 * clock, the display and the wake-up service in step with the state. The console sets the battery,
 * AC line, free memory and processor load. Battery changes reach programs through a snapshot that
 * is renewed only on request.
 */
#include "emulator/devd/PowerService.h"

#include "emulator/devd/ScreenService.h"
#include "emulator/devd/WakeupService.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/Power.h"
#include "platform/kernel/TextConversion.h"

#include <limits>

namespace kv::devd {

using namespace kv::ipc;

namespace {

    // The battery flag the handheld reports beside the percentage.
    std::uint8_t batteryFlagFor(std::uint8_t percent, bool charging)
    {
        // An unknown percentage gives 255 whether or not the device is charging.
        if (percent == batteryPercentUnknown)
            return 255;
        // The test for under 5 must precede the one for under 33, which would catch those values
        // too. For example, 80 while charging gives 0x1 | 0x8 = 0x9, 50 on battery gives 0, and 3
        // on battery gives 0x4.
        std::uint8_t flag = percent > 66 ? 0x1 : percent < 5 ? 0x4 : percent < 33 ? 0x2 : 0;
        return static_cast<std::uint8_t>(flag | (charging ? 0x8 : 0));
    }

    // Caps instead of wrapping: 5 GB is reported as 4294967295 bytes, where a plain cast would
    // give 1 GB.
    std::uint32_t clampedTo32Bits(std::uint64_t bytes)
    {
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
    }

} // namespace

PowerService::PowerService(DeviceContext& device, ScreenService& screen, WakeupService& wakeups)
    : device_(device)
    , screen_(screen)
    , wakeups_(wakeups)
{
    if (const auto& profile = device_.profile)
        totalMemoryBytes_ = profile->memoryBytes;
    // Half the memory is free on a fresh device; the console sets any other figure.
    availableMemoryBytes_ = totalMemoryBytes_ / 2;
    // The answer to status queries made before the first refresh: AC line value 0 and not
    // charging.
    lastRefreshed_ = { 0, batteryFlagFor(batteryPercent_, false), batteryPercent_ };
}

std::u16string PowerService::stateName(State state)
{
    switch (state) {
    case State::on:
        return std::u16string(kernel::powerStateNameOn);
    case State::unattended:
        return std::u16string(kernel::powerStateNameUnattended);
    case State::suspended:
        break;
    }
    return std::u16string(kernel::powerStateNameSuspend);
}

// Entering the present state does nothing, not even a log line. The clock stops only in suspension
// and the display is lit only when on, so an unattended device runs dark.
void PowerService::enter(State state, const std::string& why)
{
    const State before = state_;
    if (state == before)
        return;
    state_ = state;
    if (state == State::suspended)
        device_.clock.suspend();
    else
        device_.clock.resume();
    screen_.setDisplayLit(state == State::on);
    device_.log.write(device_.clock.now(), "power " + kernel::toUtf8(stateName(state)) + " (" + why + ")");
    // Told last, when the clock is running again and the display already matches the new state.
    if (before == State::suspended)
        wakeups_.deviceResumed();
}

// An unattended device is turned on by the key, not suspended.
void PowerService::pressPowerKey()
{
    enter(state_ == State::on ? State::suspended : State::on, "power key");
}

// Does nothing unless the device is suspended, so a timer coming due never darkens a device in
// use.
void PowerService::wakeForTimer()
{
    if (state_ == State::suspended)
        enter(State::unattended, "timed wake-up");
}

void PowerService::turnOn()
{
    enter(State::on, "reset");
}

// False means that the device is suspended and the input didn't count as activity. In the
// unattended state it does count, but the display stays dark.
bool PowerService::takeInput()
{
    if (state_ == State::suspended)
        return false;
    idle_.input(device_.clock.now());
    return true;
}

void PowerService::describe(StatusReply& status) const
{
    status.powerState = stateName(state_);
    status.batteryPercent = batteryPercent_;
    status.acOnline = acOnline_;
    status.totalMemoryBytes = totalMemoryBytes_;
    status.availableMemoryBytes = availableMemoryBytes_;
}

// Without refresh the caller gets the figures of the last refresh, by whichever program, even if
// the console has changed the battery or AC line since. The status filled in by describe uses the
// current values instead.
Answer<PowerStatusReply> PowerService::handle(const Caller&, const GetPowerStatus& request)
{
    if (request.refresh)
        lastRefreshed_
            = { static_cast<std::uint8_t>(acOnline_ ? kernel::acLineOnline : kernel::acLineOffline),
                  batteryFlagFor(batteryPercent_, acOnline_), batteryPercent_ };
    return lastRefreshed_;
}

Answer<MemoryStatusReply> PowerService::handle(const Caller&, const GetMemoryStatus&)
{
    MemoryStatusReply reply;
    reply.totalPhysical = clampedTo32Bits(totalMemoryBytes_);
    reply.availablePhysical = clampedTo32Bits(availableMemoryBytes_);
    // Uses the uncapped figures, and division rounds the free share down: 16 of 64 MB free gives
    // 100 - 25 = 75, and a third free gives 67. A total of zero skips the division and leaves the
    // default load.
    if (totalMemoryBytes_ != 0)
        reply.memoryLoad = static_cast<std::uint32_t>(100 - availableMemoryBytes_ * 100 / totalMemoryBytes_);
    return reply;
}

Answer<ValueReply> PowerService::handle(const Caller&, const GetIdleTime&)
{
    return ValueReply { errorSuccess, static_cast<std::uint32_t>(idle_.idleAt(device_.clock.now())) };
}

Answer<PowerStateReply> PowerService::handle(const Caller&, const GetPowerState&)
{
    const std::uint32_t flags = state_ == State::on ? kernel::powerStateOn
        : state_ == State::unattended               ? kernel::powerStateUnattended
                                                    : kernel::powerStateSuspend;
    return PowerStateReply { errorSuccess, stateName(state_), flags };
}

Answer<ErrorReply> PowerService::handle(const Caller&, const SetPowerState& request)
{
    // A name wins over the flags, as with the handheld's power manager.
    const auto wants = [&](std::u16string_view name, std::uint32_t flag) {
        // A non-empty name that matches no state is therefore an error even when the flags are
        // valid. With several flags set, the order of the tests below decides: on, then suspend,
        // then unattended.
        return request.stateName.empty() ? (request.stateFlags & flag) != 0
                                         : kernel::detail::equalsIgnoringCase(request.stateName, name);
    };
    if (wants(kernel::powerStateNameOn, kernel::powerStateOn))
        enter(State::on, "set by a program");
    else if (wants(kernel::powerStateNameSuspend, kernel::powerStateSuspend))
        enter(State::suspended, "set by a program");
    else if (wants(kernel::powerStateNameUnattended, kernel::powerStateUnattended))
        enter(State::unattended, "set by a program");
    else
        return ErrorReply { errorInvalidParameter };
    return ErrorReply {};
}

Answer<ControlDone> PowerService::handle(const Caller&, const SetPower& request)
{
    switch (static_cast<PowerAction>(request.action)) {
    case PowerAction::off:
        enter(State::suspended, "console");
        return ControlDone {};
    case PowerAction::on:
        enter(State::on, "console");
        return ControlDone {};
    case PowerAction::press:
        pressPowerKey();
        return ControlDone {};
    }
    // Reached only by values outside the three actions, since each case returns.
    return ControlDone { "unknown power action " + std::to_string(request.action) };
}

Answer<ControlDone> PowerService::handle(const Caller&, const SetBattery& request)
{
    // Refuses 101 to 254, so batteryFlagFor sees a real percentage or the unknown value.
    if (request.percent > 100 && request.percent != batteryPercentUnknown)
        return ControlDone { "battery percentage must be 0-100 or 255 (unknown), not "
            + std::to_string(request.percent) };
    batteryPercent_ = request.percent;
    device_.log.write(device_.clock.now(), "battery " + std::to_string(request.percent) + "%");
    return ControlDone {};
}

Answer<ControlDone> PowerService::handle(const Caller&, const SetAcLine& request)
{
    // Also decides the charging flag, at the next refresh of the power status.
    acOnline_ = request.online;
    device_.log.write(device_.clock.now(), std::string("AC line ") + (acOnline_ ? "on" : "off"));
    return ControlDone {};
}

Answer<ControlDone> PowerService::handle(const Caller&, const SetAvailableMemory& request)
{
    // Free memory must not exceed the total, or the subtraction in the memory load would go below
    // zero. The shift by 20 turns bytes into megabytes for the message.
    if (request.availableBytes > totalMemoryBytes_)
        return ControlDone { "the device has only " + std::to_string(totalMemoryBytes_ >> 20) + " MB" };
    availableMemoryBytes_ = request.availableBytes;
    return ControlDone {};
}

Answer<ControlDone> PowerService::handle(const Caller&, const SetCpuLoad& request)
{
    if (request.percent > 100)
        return ControlDone { "processor load must be 0-100 %, not " + std::to_string(request.percent) };
    idle_.setLoad(device_.clock.now(), request.percent);
    return ControlDone {};
}

} // namespace kv::devd
