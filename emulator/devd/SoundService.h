#pragma once

// Sound and the notification LEDs. A play call holds its thread for the sound's duration on the
// device clock, and the log records the file, its format and how long it played; a file that is
// missing or not a wave file the device plays plays nothing and fails at once. LED 1 of a phone
// edition is the vibration device: the log records each vibration with its length.

#include "emulator/devd/Answer.h"
#include "emulator/devd/DeviceContext.h"
#include "platform/ipc/Protocol.h"

#include <optional>
#include <vector>

namespace kv::devd {

class SoundService {
public:
    explicit SoundService(DeviceContext& device);

    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::PlaySound& request);
    Answer<kv::ipc::ErrorReply> handle(const Caller& caller, const kv::ipc::SetLed& request);
    Answer<kv::ipc::ValueReply> handle(const Caller& caller, const kv::ipc::GetLedCount& request);
    Answer<kv::ipc::SoundListReply> handle(const Caller& caller, const kv::ipc::ListSounds& request);

private:
    // Most plays the list keeps; the oldest go first.
    static constexpr std::size_t maxRemembered = 1000;
    void remember(kv::ipc::SoundEntry entry);

    DeviceContext& device_;
    std::uint32_t ledCount_ = 1;
    std::vector<std::optional<std::uint64_t>> ledOnSince_; // by LED, the tick it went on
    std::vector<kv::ipc::SoundEntry> played_;
};

} // namespace kv::devd
