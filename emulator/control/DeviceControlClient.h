/*
 * Carries DeviceControl operations as typed requests over one connection. The constructor is
 * private, so connect() is the public way to a client, which from then on owns its channel.
 * Requests go through the template call(), which blocks for the reply and folds a lost connection
 * and a failure reported by the device into one kind of failed result. The template is defined
 * here because several source files instantiate it with their own request types.
 */
#pragma once

// DeviceControl over the control socket of a running devd: one connection, blocking calls.

#include "emulator/control/DeviceControl.h"
#include "platform/ipc/RequestChannel.h"

namespace kv::emu {

class DeviceControlClient final : public DeviceControl {
public:
    static ControlResult<std::unique_ptr<DeviceControl>> connect(const std::filesystem::path& deviceDir);

    ControlResult<DeviceStatus> status() override;
    ControlStatus shutdown() override;
    ControlResult<std::uint32_t> run(
        const std::u16string& devicePath, const std::u16string& commandLine) override;
    ControlResult<std::vector<ProcessInfo>> processes() override;
    ControlStatus kill(std::uint32_t pid) override;
    ControlResult<std::int32_t> wait(std::uint32_t pid) override;
    ControlStatus advance(std::chrono::milliseconds duration) override;
    ControlStatus sync() override;
    ControlStatus setLocalTime(std::int64_t localTimeMs) override;
    ControlResult<std::vector<WindowSummary>> windows() override;
    ControlStatus tap(int x, int y) override;
    ControlStatus key(std::uint8_t virtualKey) override;
    ControlStatus type(const std::u16string& text) override;
    ControlResult<ScreenSize> screenshot(const std::filesystem::path& file) override;
    ControlResult<ScreenSize> rotate(Orientation orientation) override;
    ControlResult<std::vector<WindowNode>> windowTree(std::uint32_t window) override;
    ControlResult<ScreenImage> watchScreen(std::uint64_t seenChange) override;
    ControlStatus stylus(StylusPhase phase, int x, int y) override;
    void disconnect() override;
    ControlStatus power(PowerAction action) override;
    ControlStatus setBattery(std::uint8_t percent) override;
    ControlStatus setAcLine(bool online) override;
    ControlStatus setAvailableMemory(std::uint64_t bytes) override;
    ControlStatus setCpuLoad(std::uint8_t percent) override;
    ControlResult<std::uint32_t> addAlarm(
        std::int64_t localTimeMs, const std::u16string& title, const std::u16string& application) override;
    ControlResult<std::vector<NotificationSummary>> notifications() override;
    ControlResult<std::vector<SoundPlayed>> sounds() override;
    ControlStatus reset(bool hard) override;
    ControlResult<BluetoothState> bluetooth(std::optional<std::uint32_t> mode) override;
    ControlResult<CallState> phoneCall(CallAction action, const std::u16string& number, bool data) override;

private:
    // Takes the channel by value and moves it in, so that the client ends up owning the
    // connection.
    explicit DeviceControlClient(kv::ipc::RequestChannel channel)
        : channel_(std::move(channel))
    {
    }
    // Sends a request whose reply leads with `failure`; a broken connection is a failure too.
    template<typename Request> ControlResult<typename Request::Reply> call(const Request& request);

    // Shared by all requests. Descriptors that accompany a reply are collected from it after the
    // call, and disconnect() shuts its socket down from another thread.
    kv::ipc::RequestChannel channel_;
};

// Shared by the files that implement the client's requests.
template<typename Request>
ControlResult<typename Request::Reply> DeviceControlClient::call(const Request& request)
{
    using Result = ControlResult<typename Request::Reply>;
    auto reply = channel_.call(request);
    // No reply at all: the reason then comes from the channel, not from the device.
    if (!reply)
        return Result::failure("lost the device connection: " + channel_.failure());
    // The device answered but refused. An empty `failure` is the sign of success, so a Reply type
    // used here needs that member.
    if (!reply->failure.empty())
        return Result::failure(reply->failure);
    // Moved out of its holder, so that the strings and lists in a reply need not be copied.
    return std::move(*reply);
}

} // namespace kv::emu
