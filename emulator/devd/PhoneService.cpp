/*
 * Simulates a single cellular line: programs register, open the line and act on calls, while the
 * console plays the network and the other party. Both sides change a call through setCallState,
 * which records the state, grants privileges and queues a callback for each open line with monitor
 * or owner privilege. A posted window message tells the program that callbacks wait, and it
 * collects them with LineTakeEvents. Applications, lines and calls draw handles from one counter,
 * so a number is never valid in two tables. At most one call is current, and it stays so until it
 * goes idle.
 */
#include "emulator/devd/PhoneService.h"

#include "emulator/devd/MessageService.h"
#include "emulator/devd/WindowManager.h"
#include "platform/kernel/TextConversion.h"
#include "platform/phone/LineConstants.h"

#include <algorithm>
#include <cstdio>

namespace kv::devd {

using namespace kv::ipc;
using namespace kv::phone;

namespace {
    constexpr std::uint32_t cellularDevice = 0;
    constexpr std::size_t maxNameLength = 256;
    constexpr std::size_t maxNumberLength = 1024;
    constexpr std::size_t maxQueuedEvents = 1024;
    // Ended calls that stay readable; with the seventeenth, the oldest is removed along with the
    // privileges held on it.
    constexpr std::size_t endedCallsKept = 16;

    // Accepts the none privilege alone, or monitor and owner singly or together. Zero, an unknown
    // bit, or none combined with another privilege is refused.
    bool isAllowedOpenPrivilege(std::uint32_t privileges)
    {
        const std::uint32_t known = privilegeNone | privilegeMonitor | privilegeOwner;
        return privileges != 0 && (privileges & ~known) == 0
            && !((privileges & privilegeNone) && (privileges & ~privilegeNone));
    }
} // namespace

PhoneService::PhoneService(DeviceContext& device, WindowManager& windows, MessageService& messages)
    : device_(device)
    , windows_(windows)
    , messages_(messages)
{
    if (const auto& profile = device_.profile)
        hasLine_ = profile->phoneEdition;
}

// A handle that belongs to another process gives null, just like one that doesn't exist, so
// callers report both with the same error. The pointer stays valid until that application is
// erased from apps_.
PhoneService::LineApp* PhoneService::appOf(const Caller& caller, std::uint32_t lineApp)
{
    const auto found = apps_.find(lineApp);
    if (found == apps_.end() || found->second.processId != caller.processId)
        return nullptr;
    return &found->second;
}

// Call requests name no application, so one is picked from the caller's process. The first holder
// found is kept unless a later one is owner: with application 3 as monitor and 5 as owner the
// result is 5, with both as monitors it is 3, and with both as owners it is 5.
PhoneService::LineApp* PhoneService::holderOf(const Caller& caller, std::uint32_t call)
{
    LineApp* holder = nullptr;
    for (auto& [id, app] : apps_) {
        if (app.processId != caller.processId)
            continue;
        const auto privilege = app.callPrivileges.find(call);
        if (privilege == app.callPrivileges.end())
            continue;
        if (!holder || privilege->second == privilegeOwner)
            holder = &app;
    }
    return holder;
}

std::uint32_t PhoneService::lineOfApp(std::uint32_t lineApp) const
{
    for (const auto& [id, line] : lines_)
        if (line.lineApp == lineApp)
            return id;
    return 0;
}

// Only the event that makes an empty queue non-empty posts a message, so one message stands for
// the whole batch. If three events arrive before the program reads, it gets one message and takes
// all three. A full queue drops the new event and keeps the older ones in order.
void PhoneService::queueEvent(std::uint32_t appId, LineApp& app, const WireLineEvent& event)
{
    if (app.events.size() >= maxQueuedEvents) {
        device_.log.write(device_.clock.now(),
            "line application " + std::to_string(appId) + " takes no callbacks; one dropped");
        return;
    }
    const bool wasEmpty = app.events.empty();
    app.events.push_back(event);
    if (!wasEmpty)
        return;
    // When the window no longer exists nothing is posted, but the event stays queued and can still
    // be taken.
    if (const DeviceWindow* window = windows_.windows().find(app.notifyWindow))
        messages_.post(*window, lineEventsReadyMessage, 0, 0);
}

const WireCallInfo* PhoneService::callOf(std::uint32_t call) const
{
    const auto found = calls_.find(call);
    return found == calls_.end() ? nullptr : &found->second;
}

// Works on current_, so the caller must have set it to a call first. Going idle clears it, which
// makes idle the last state a call can be given.
void PhoneService::setCallState(std::uint32_t state, const char* why)
{
    const std::uint32_t call = current_;
    calls_[call].callState = state;
    char stateText[16];
    std::snprintf(stateText, sizeof stateText, "0x%X", state);
    device_.log.write(
        device_.clock.now(), "call " + std::to_string(call) + " state " + stateText + " (" + why + ")");
    for (auto& [lineId, line] : lines_) {
        const auto app = apps_.find(line.lineApp);
        if (app == apps_.end() || !(line.privileges & (privilegeMonitor | privilegeOwner)))
            continue;
        // Stays 0 when the application already holds the call, so a callback carries a privilege
        // only when it is newly granted. An application with two such lines open gets two
        // callbacks for an incoming call, and just the first one names a privilege.
        std::uint32_t newPrivilege = 0;
        if (!app->second.callPrivileges.contains(call)) {
            newPrivilege = (line.privileges & privilegeOwner) ? privilegeOwner : privilegeMonitor;
            app->second.callPrivileges[call] = newPrivilege;
        }
        queueEvent(app->first, app->second, { call, lineCallStateMessage, state, 0, newPrivilege });
    }
    if (state != callStateIdle)
        return;
    // Cleared before the table is trimmed: from here on every call in it has ended, so the loop
    // can't remove a call in progress.
    current_ = 0;
    // Handles are never reused, so the oldest ended call is the first in the table.
    while (calls_.size() > endedCallsKept) {
        const std::uint32_t oldest = calls_.begin()->first;
        for (auto& [id, app] : apps_)
            app.callPrivileges.erase(oldest);
        calls_.erase(calls_.begin());
    }
}

// The notify window must belong to the calling thread, since that thread's message loop has to
// receive the callback message. A device without a phone still registers the application but
// reports 0 lines, and later opens fail with a bad device id.
Answer<LineInitializeReply> PhoneService::handle(const Caller& caller, const LineInitialize& request)
{
    const DeviceWindow* window = windows_.windows().find(request.notifyWindow);
    if (!window || window->threadId != caller.threadId)
        return Refusal { "line_initialize: the notify window is not the caller's" };
    if (request.appName.size() > maxNameLength)
        return LineInitializeReply { lineErrorOperationFailed, 0, 0 };
    const std::uint32_t id = nextHandle_++;
    apps_[id] = LineApp { caller.processId, request.notifyWindow, request.appName, {}, {} };
    return LineInitializeReply { 0, id, hasLine_ ? 1u : 0u };
}

Answer<LineResultReply> PhoneService::handle(const Caller& caller, const LineShutdown& request)
{
    if (!appOf(caller, request.lineApp))
        return LineResultReply { lineErrorInvalidAppHandle };
    // Lines go together with their application, so no entry in lines_ is left pointing at a
    // missing one. processEnded does the same.
    std::erase_if(lines_, [&](const auto& entry) { return entry.second.lineApp == request.lineApp; });
    apps_.erase(request.lineApp);
    return LineResultReply {};
}

Answer<LineDeviceCapsReply> PhoneService::handle(const Caller& caller, const LineGetDeviceCaps& request)
{
    if (!appOf(caller, request.lineApp))
        return LineDeviceCapsReply { lineErrorInvalidAppHandle, {}, {}, 0 };
    if (!hasLine_ || request.deviceId != cellularDevice)
        return LineDeviceCapsReply { lineErrorBadDeviceId, {}, {}, 0 };
    return LineDeviceCapsReply { 0, cellularLineName, u"Radio",
        mediaModeInteractiveVoice | mediaModeDataModem };
}

// An application that already holds the current call keeps its privilege, because emplace doesn't
// overwrite: an owner that opens a second line as monitor remains owner. A line opened with the
// none privilege gets neither the call nor callbacks.
Answer<LineOpenReply> PhoneService::handle(const Caller& caller, const LineOpen& request)
{
    if (!appOf(caller, request.lineApp))
        return LineOpenReply { lineErrorInvalidAppHandle, 0 };
    if (!hasLine_ || request.deviceId != cellularDevice)
        return LineOpenReply { lineErrorBadDeviceId, 0 };
    if (!isAllowedOpenPrivilege(request.privileges))
        return LineOpenReply { lineErrorInvalidPrivilege, 0 };
    const std::uint32_t id = nextHandle_++;
    lines_[id] = OpenLine { request.lineApp, request.privileges };
    // A call already in progress is handed to a monitor or owner at once, without a callback.
    if (current_ && (request.privileges & (privilegeMonitor | privilegeOwner)))
        apps_[request.lineApp].callPrivileges.emplace(
            current_, (request.privileges & privilegeOwner) ? privilegeOwner : privilegeMonitor);
    return LineOpenReply { 0, id };
}

// The application keeps the privileges it holds on calls, so it can still query or drop them; it
// only loses the callbacks that came through this line.
Answer<LineResultReply> PhoneService::handle(const Caller& caller, const LineClose& request)
{
    const auto line = lines_.find(request.line);
    if (line == lines_.end() || !appOf(caller, line->second.lineApp))
        return LineResultReply { lineErrorInvalidLineHandle };
    lines_.erase(line);
    return LineResultReply {};
}

Answer<LineCallsReply> PhoneService::handle(const Caller& caller, const LineGetCalls& request)
{
    const auto line = lines_.find(request.line);
    if (line == lines_.end() || !appOf(caller, line->second.lineApp))
        return LineCallsReply { lineErrorInvalidLineHandle, {} };
    LineCallsReply reply;
    // The list comes from the application, not the line, so it includes calls obtained through its
    // other lines and ended ones still kept. The appOf check above means that the index finds an
    // existing entry.
    for (const auto& [call, privilege] : apps_[line->second.lineApp].callPrivileges)
        reply.calls.push_back(call);
    return reply;
}

Answer<LineCallStatusReply> PhoneService::handle(const Caller& caller, const LineGetCallStatus& request)
{
    const LineApp* app = holderOf(caller, request.call);
    const WireCallInfo* call = callOf(request.call);
    if (!app || !call)
        return LineCallStatusReply { lineErrorInvalidCallHandle, 0, 0 };
    // The lookup by at() can't fail, since holderOf chose the application by this very entry.
    return LineCallStatusReply { 0, call->callState, app->callPrivileges.at(request.call) };
}

Answer<LineCallInfoReply> PhoneService::handle(const Caller& caller, const LineGetCallInfo& request)
{
    const WireCallInfo* call = callOf(request.call);
    if (!holderOf(caller, request.call) || !call)
        return LineCallInfoReply { lineErrorInvalidCallHandle, {} };
    return LineCallInfoReply { 0, *call };
}

// Takes exactly one privilege, not a combination. A monitor can make itself owner this way, which
// LineAnswer and LineDrop require; other holders keep what they have.
Answer<LineResultReply> PhoneService::handle(const Caller& caller, const LineSetCallPrivilege& request)
{
    LineApp* app = holderOf(caller, request.call);
    if (!app || !callOf(request.call))
        return LineResultReply { lineErrorInvalidCallHandle };
    if (request.privilege != privilegeMonitor && request.privilege != privilegeOwner)
        return LineResultReply { lineErrorInvalidPrivilege };
    app->callPrivileges[request.call] = request.privilege;
    return LineResultReply {};
}

Answer<LineResultReply> PhoneService::handle(const Caller& caller, const LineAnswer& request)
{
    const LineApp* app = holderOf(caller, request.call);
    if (!app || !callOf(request.call))
        return LineResultReply { lineErrorInvalidCallHandle };
    if (app->callPrivileges.at(request.call) != privilegeOwner)
        return LineResultReply { lineErrorNotOwner };
    // An ended call may still have a handle and an owner, so ownership isn't enough: the call must
    // be the current one and still ringing.
    if (request.call != current_ || callOf(request.call)->callState != callStateOffering)
        return LineResultReply { lineErrorInvalidCallState };
    setCallState(callStateConnected, ("answered by " + kernel::toUtf8(app->name)).c_str());
    return LineResultReply {};
}

// Ends a call in whatever state it is, ringing included. It goes straight to idle, whereas the
// console's end action passes through disconnected first.
Answer<LineResultReply> PhoneService::handle(const Caller& caller, const LineDrop& request)
{
    const LineApp* app = holderOf(caller, request.call);
    if (!app || !callOf(request.call))
        return LineResultReply { lineErrorInvalidCallHandle };
    if (app->callPrivileges.at(request.call) != privilegeOwner)
        return LineResultReply { lineErrorNotOwner };
    if (request.call != current_)
        return LineResultReply { lineErrorInvalidCallState };
    setCallState(callStateIdle, ("dropped by " + kernel::toUtf8(app->name)).c_str());
    return LineResultReply {};
}

// An unknown application gets an empty list, not an error. Emptying the queue also lets the next
// event post a message again.
Answer<LineEventsReply> PhoneService::handle(const Caller& caller, const LineTakeEvents& request)
{
    LineEventsReply reply;
    if (LineApp* app = appOf(caller, request.lineApp)) {
        reply.events.assign(app->events.begin(), app->events.end());
        app->events.clear();
    }
    return reply;
}

// Returns the reason for a refusal, or nothing on success. An empty number makes the caller id
// blocked.
std::optional<std::string> PhoneService::ring(const std::u16string& number, bool data)
{
    if (current_)
        return "a call is already in progress";
    if (number.size() > maxNumberLength)
        return "the number is too long";
    WireCallInfo call;
    call.lineDevice = cellularDevice;
    call.origin = callOriginInbound;
    call.mediaMode = data ? mediaModeDataModem : mediaModeInteractiveVoice;
    call.callerIdFlags = number.empty() ? callerIdBlocked : callerIdAddress;
    call.callerId = number;
    // The call must be current and in the table before setCallState runs, as that function finds
    // it through current_ and would otherwise announce a call without its details.
    current_ = nextHandle_++;
    calls_[current_] = call;
    setCallState(callStateOffering, "incoming");
    return std::nullopt;
}

PhoneCallReply PhoneService::describe() const
{
    PhoneCallReply reply;
    reply.phone = hasLine_;
    // Handles start at 1, so with no current call the lookup of 0 finds nothing and the call
    // fields keep their defaults.
    if (const WireCallInfo* call = callOf(current_)) {
        reply.call = current_;
        reply.state = call->callState;
        reply.number = call->callerId;
    }
    return reply;
}

// A failed action is answered with the reason beside the present state of the phone; only an
// unknown action is refused outright. On a device without a phone, any action but show fails
// before the switch is reached.
Answer<PhoneCallReply> PhoneService::handle(const Caller&, const PhoneCall& request)
{
    const auto failed = [&](std::string reason) {
        PhoneCallReply reply = describe();
        reply.failure = std::move(reason);
        return reply;
    };
    const auto action = static_cast<CallAction>(request.action);
    if (action != CallAction::show && !hasLine_)
        return failed("this device has no phone");
    switch (action) {
    case CallAction::show:
        break;
    case CallAction::incoming:
    case CallAction::missed:
        if (auto refused = ring(request.number, request.data))
            return failed(*refused);
        // Nobody answers: the network takes the call back and the line goes idle.
        if (action == CallAction::missed)
            setCallState(callStateIdle, "not answered");
        break;
    case CallAction::answer:
        if (!current_ || callOf(current_)->callState != callStateOffering)
            return failed("no call is ringing");
        setCallState(callStateConnected, "answered");
        break;
    case CallAction::end:
        if (!current_)
            return failed("no call is in progress");
        // Disconnected leaves the call current, so the second step still has a call to act on.
        // Programs see both states as separate callbacks; the busy action works in the same way.
        setCallState(callStateDisconnected, "the other party hung up");
        setCallState(callStateIdle, "the other party hung up");
        break;
    case CallAction::busy:
        if (!current_)
            return failed("no call is in progress");
        setCallState(callStateBusy, "busy");
        setCallState(callStateIdle, "busy");
        break;
    default:
        return Refusal { "call: unknown action " + std::to_string(request.action) };
    }
    return describe();
}

// Removes the process's applications and lines but leaves calls alone, so a call in progress goes
// on and the console can still end it.
void PhoneService::processEnded(DeviceProcess& process)
{
    for (auto app = apps_.begin(); app != apps_.end();) {
        if (app->second.processId != process.id) {
            ++app;
            continue;
        }
        // The lines are erased first because the comparison reads the handle from the
        // application's own entry.
        std::erase_if(lines_, [&](const auto& entry) { return entry.second.lineApp == app->first; });
        app = apps_.erase(app);
    }
}

} // namespace kv::devd
