#pragma once

// A device thread's connection to devd. Each thread that uses the platform gets its own,
// made on first use (hello with the protocol version); every call is a request with a reply,
// and waits are requests devd answers later. Without a device (host tools, unit tests) there
// is no connection and callers fall back to host behaviour.

#include "platform/ipc/Protocol.h"
#include "platform/ipc/RequestChannel.h"

#include <cstdint>
#include <optional>

namespace kv::kernel {

inline constexpr const char* deviceSocketVariable = "KV_DEVICE_SOCKET";
inline constexpr const char* processIdVariable = "KV_PROCESS_ID";

class DeviceConnection {
public:
    // This thread's connection, made on first use; nullptr when the program runs without a device,
    // and once the thread is ending. Losing devd ends the program: the device it ran on is gone.
    static DeviceConnection* current();
    // True when this process was started by devd.
    static bool deviceAvailable();
    // The device thread id a thread started by Thread claims in its hello; set before first use.
    static void claimThreadId(std::uint32_t threadId);

    template<typename Request> typename Request::Reply call(const Request& request)
    {
        auto reply = channel_.call(request);
        if (!reply)
            lost();
        return *reply;
    }

    // The descriptors the last reply carried (a shared surface, say).
    std::vector<kv::ipc::UniqueFd> takeDescriptors() { return channel_.takeDescriptors(); }

    std::uint32_t processId() const { return processId_; }
    std::uint32_t threadId() const { return threadId_; }

    struct Owner;

private:
    explicit DeviceConnection(kv::ipc::RequestChannel channel)
        : channel_(std::move(channel))
    {
    }
    [[noreturn]] void lost();

    kv::ipc::RequestChannel channel_;
    std::uint32_t processId_ = 0;
    std::uint32_t threadId_ = 0;
};

} // namespace kv::kernel
