/*
 * Plays sounds by timing them: a play request is resolved to a host file, its header details are
 * logged and remembered, and the caller is then held on the device clock for the wave's duration.
 * Failed plays join the same remembered list, with the reason, so the list shows what was asked
 * for as well as what was played. LED requests are kept apart from this; they store the time each
 * LED went on, so that switching it off can log the length.
 */
#include "emulator/devd/SoundService.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/NotificationLed.h"
#include "platform/shell/WaveFile.h"

namespace kv::devd {

using namespace kv::ipc;

namespace {
    // The handheld's error for a file that is not in a format it takes.
    constexpr std::uint32_t errorBadFormat = 11;
} // namespace

SoundService::SoundService(DeviceContext& device)
    : device_(device)
{
    // Phone editions have the vibration device beside the notification LED.
    if (device_.profile && device_.profile->phoneEdition)
        ledCount_ = 2;
    // Must follow the count above: SetLed checks an LED number against ledCount_ and then indexes
    // this vector with it.
    ledOnSince_.resize(ledCount_);
}

void SoundService::remember(SoundEntry entry)
{
    // Makes room before adding, so the list stays at maxRemembered entries and the front is the
    // oldest.
    if (played_.size() >= maxRemembered)
        played_.erase(played_.begin());
    played_.push_back(std::move(entry));
}

Answer<ErrorReply> SoundService::handle(const Caller& caller, const PlaySound& request)
{
    SoundEntry entry { device_.clock.tickCount(), request.path, {}, 0, {} };
    const std::string path = kernel::toUtf8(request.path);
    std::optional<kv::shell::WaveFormat> format;
    // Stays "file not found" unless the file exists and cannot be read as a wave; only then does
    // it become errorBadFormat.
    std::uint32_t error = errorFileNotFound;
    const auto host = kernel::resolveDevicePath(request.path);
    // With an error code passed in, a failing file check counts as "no such file" instead of
    // throwing.
    std::error_code ignored;
    if (!host || !std::filesystem::is_regular_file(*host, ignored))
        entry.failure = "no such file";
    else if (format = kv::shell::readWaveFile(*host, entry.failure); !format)
        error = errorBadFormat;
    if (!format) {
        device_.log.write(device_.clock.now(), "sound " + path + " not played: " + entry.failure);
        remember(std::move(entry));
        return ErrorReply { error };
    }
    entry.format = format->describe();
    entry.durationMs = format->durationMs;
    device_.log.write(device_.clock.now(),
        "sound " + path + " " + entry.format + " " + std::to_string(format->durationMs) + " ms");
    remember(std::move(entry));
    // A sound of zero length has nothing to wait for, so the caller is answered at once.
    if (format->durationMs == 0)
        return ErrorReply {};
    return device_.held.hold(caller, {}, format->durationMs,
        [this](std::uint32_t threadId) { device_.held.reply(threadId, ErrorReply {}); });
}

Answer<ErrorReply> SoundService::handle(const Caller&, const SetLed& request)
{
    if (request.led >= ledCount_ || request.state > kv::shell::ledOn)
        return ErrorReply { errorInvalidParameter };
    std::optional<std::uint64_t>& since = ledOnSince_[request.led];
    const std::uint64_t now = device_.clock.now();
    const std::string what = request.led == kv::shell::vibrationLed ? "vibration" : "notification LED";
    // A repeated "on" keeps the first time: on at 1000, on again at 1300 and off at 1500 logs 500
    // ms. An "off" for an LED that is already off logs nothing and still succeeds.
    if (request.state == kv::shell::ledOn && !since) {
        since = now;
        device_.log.write(now, what + " on");
    } else if (request.state == kv::shell::ledOff && since) {
        device_.log.write(now, what + " off after " + std::to_string(now - *since) + " ms");
        since.reset();
    }
    return ErrorReply {};
}

Answer<ValueReply> SoundService::handle(const Caller&, const GetLedCount&)
{
    return ValueReply { errorSuccess, ledCount_ };
}

Answer<SoundListReply> SoundService::handle(const Caller&, const ListSounds&)
{
    return SoundListReply { {}, played_ };
}

} // namespace kv::devd
