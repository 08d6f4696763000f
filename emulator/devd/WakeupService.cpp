/*
 * Starts programs when the device wakes or when a set local time arrives. Event registrations are
 * a list of path and event pairs, while timed runs are keyed by the folded path, so each program
 * has at most one. A timed run removes its entry, wakes the device through the power service and
 * then starts the program. On resume, the programs registered for the wake-up event are started
 * with their own argument.
 */
#include "emulator/devd/WakeupService.h"

#include "emulator/devd/PowerService.h"
#include "emulator/devd/ProcessService.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/RunAtEvent.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>

namespace kv::devd {

using namespace kv::ipc;

namespace {

    // The handheld's highest event code.
    constexpr std::uint32_t lastEvent = 13;

    // Folds case so that spellings of one path that differ only in case share a key in timedRuns_.
    std::u16string folded(std::u16string_view path)
    {
        std::u16string key(path);
        for (char16_t& unit : key)
            unit = kernel::detail::foldCase(unit);
        return key;
    }

} // namespace

WakeupService::WakeupService(DeviceContext& device, ProcessService& processes, PowerService& power)
    : device_(device)
    , processes_(processes)
    , power_(power)
{
}

Answer<ErrorReply> WakeupService::handle(const Caller&, const RunAppAtEvent& request)
{
    if (request.modulePath.empty() || request.event > lastEvent)
        return ErrorReply { errorInvalidParameter };
    const auto samePath = [&](const Registration& registration) {
        return kernel::detail::equalsIgnoringCase(registration.modulePath, request.modulePath);
    };
    // The "none" event is a removal: it drops every event registered for this path, and succeeds
    // even if there were none.
    if (request.event == kernel::notificationEventNone) {
        std::erase_if(events_, samePath);
        return ErrorReply {};
    }
    // Registering the same pair twice keeps one entry, so a resume starts the program once for it.
    const bool known = std::any_of(events_.begin(), events_.end(), [&](const Registration& registration) {
        return samePath(registration) && registration.event == request.event;
    });
    if (!known)
        events_.push_back({ request.modulePath, request.event });
    return ErrorReply {};
}

Answer<ErrorReply> WakeupService::handle(const Caller&, const RunAppAtTime& request)
{
    if (request.modulePath.empty())
        return ErrorReply { errorInvalidParameter };
    const std::u16string key = folded(request.modulePath);
    // A new request replaces the earlier run for this program. The clock timer must be cancelled
    // along with the entry, or the old time would still fire and find the new entry under the same
    // key.
    if (const auto found = timedRuns_.find(key); found != timedRuns_.end()) {
        device_.clock.cancel(found->second.timer);
        timedRuns_.erase(found);
    }
    // Without a time the request only cancels, and the earlier run is already gone by here.
    if (!request.hasTime)
        return ErrorReply {};
    const auto timer
        = device_.clock.scheduleAtLocalTime(request.localTimeMs, [this, key] { runAtTime(key); });
    timedRuns_.emplace(key, TimedRun { request.modulePath, timer });
    return ErrorReply {};
}

void WakeupService::runAtTime(std::u16string key)
{
    const auto found = timedRuns_.find(key);
    if (found == timedRuns_.end())
        return;
    // The path is copied out because erasing the entry destroys it. The entry goes before the
    // program starts, so a new run registered for the same path is not erased by this one.
    const std::u16string modulePath = found->second.modulePath;
    timedRuns_.erase(found);
    power_.wakeForTimer();
    start(modulePath, kernel::runAtTimeArgument);
}

void WakeupService::deviceResumed()
{
    // Loops over a copy, so a change to events_ while programs are being started cannot invalidate
    // the iteration.
    for (const Registration& registration : std::vector<Registration>(events_))
        if (registration.event == kernel::notificationEventWakeup)
            start(registration.modulePath, kernel::runAfterWakeupArgument);
}

void WakeupService::start(const std::u16string& modulePath, std::u16string_view commandLine)
{
    // The start's error is dropped: there is no caller waiting for an answer here.
    std::uint32_t error = 0;
    processes_.start(modulePath, std::u16string(commandLine), error);
}

void WakeupService::forgetAll()
{
    // Timers are cancelled while their ids are still at hand; clearing the map first would leave
    // them scheduled on the clock.
    for (const auto& [key, run] : timedRuns_)
        device_.clock.cancel(run.timer);
    timedRuns_.clear();
    events_.clear();
}

} // namespace kv::devd
