#pragma once

// The cellular line of a phone edition: line applications (each with a window of its own thread
// that hears when callbacks are waiting), the lines they open with monitor or owner privilege, and
// the calls the console rings. Every state change of a call becomes a call-state callback for each
// application with a line open, which takes it from here through its message loop. Profiles
// without a phone have no line device at all.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace kv::devd {

class MessageService;
class WindowManager;

class PhoneService {
public:
    PhoneService(DeviceContext& device, WindowManager& windows, MessageService& messages);

    Answer<kv::ipc::LineInitializeReply> handle(const Caller& caller, const kv::ipc::LineInitialize& request);
    Answer<kv::ipc::LineResultReply> handle(const Caller& caller, const kv::ipc::LineShutdown& request);
    Answer<kv::ipc::LineDeviceCapsReply> handle(
        const Caller& caller, const kv::ipc::LineGetDeviceCaps& request);
    Answer<kv::ipc::LineOpenReply> handle(const Caller& caller, const kv::ipc::LineOpen& request);
    Answer<kv::ipc::LineResultReply> handle(const Caller& caller, const kv::ipc::LineClose& request);
    Answer<kv::ipc::LineCallsReply> handle(const Caller& caller, const kv::ipc::LineGetCalls& request);
    Answer<kv::ipc::LineCallStatusReply> handle(
        const Caller& caller, const kv::ipc::LineGetCallStatus& request);
    Answer<kv::ipc::LineCallInfoReply> handle(const Caller& caller, const kv::ipc::LineGetCallInfo& request);
    Answer<kv::ipc::LineResultReply> handle(
        const Caller& caller, const kv::ipc::LineSetCallPrivilege& request);
    Answer<kv::ipc::LineResultReply> handle(const Caller& caller, const kv::ipc::LineAnswer& request);
    Answer<kv::ipc::LineResultReply> handle(const Caller& caller, const kv::ipc::LineDrop& request);
    Answer<kv::ipc::LineEventsReply> handle(const Caller& caller, const kv::ipc::LineTakeEvents& request);
    Answer<kv::ipc::PhoneCallReply> handle(const Caller& caller, const kv::ipc::PhoneCall& request);

    void processEnded(DeviceProcess& process);

private:
    struct LineApp {
        std::uint32_t processId = 0;
        std::uint32_t notifyWindow = 0;
        std::u16string name;
        std::deque<kv::ipc::WireLineEvent> events;
        std::map<std::uint32_t, std::uint32_t> callPrivileges; // by call
    };
    struct OpenLine {
        std::uint32_t lineApp = 0;
        std::uint32_t privileges = 0;
    };

    LineApp* appOf(const Caller& caller, std::uint32_t lineApp);
    // The caller's application that holds the call, preferring one with owner privilege.
    LineApp* holderOf(const Caller& caller, std::uint32_t call);
    std::uint32_t lineOfApp(std::uint32_t lineApp) const;
    // Moves the current call to a state and queues the callback for every application with a line
    // open. An idle call is no longer current, but its holders may still read it.
    void setCallState(std::uint32_t state, const char* why);
    const kv::ipc::WireCallInfo* callOf(std::uint32_t call) const;
    void queueEvent(std::uint32_t appId, LineApp& app, const kv::ipc::WireLineEvent& event);
    std::optional<std::string> ring(const std::u16string& number, bool data);
    kv::ipc::PhoneCallReply describe() const;

    DeviceContext& device_;
    WindowManager& windows_;
    MessageService& messages_;
    bool hasLine_ = false;
    std::uint32_t nextHandle_ = 1;
    std::map<std::uint32_t, LineApp> apps_;
    std::map<std::uint32_t, OpenLine> lines_;
    // Calls by handle: the current one and the latest that ended, which their holders still read.
    std::map<std::uint32_t, kv::ipc::WireCallInfo> calls_;
    std::uint32_t current_ = 0;
};

} // namespace kv::devd
