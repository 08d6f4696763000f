/*
 * Builds devd's services around one DeviceContext and passes device events on to them. Each event
 * method runs forEach over all(), calling in that order the services that have a matching member
 * and skipping the rest at compile time. Nothing is queued here: one service's call returns before
 * the next service is called. loopTimeoutMs walks the services the same way but combines their
 * answers into one.
 */
#include "emulator/devd/DeviceServices.h"

#include <algorithm>

namespace kv::devd {

// Members are built in the order the header declares them, whatever the order of this list. Some
// get references to services not yet built, such as screen to windows and settler, so their
// constructors may store those but not use them.
DeviceServices::DeviceServices(
    DeviceContext& device, LaunchSettings launch, std::chrono::milliseconds settleTimeout)
    : processes(device, std::move(launch))
    , mutexes(device)
    , time(device, processes, mutexes)
    , screen(device, windows, messages, settler)
    , windows(device, messages, screen)
    , messages(device, processes, windows)
    , input(device, windows, messages, power, gameInput, shell)
    , trees(device, windows, messages)
    , status(device, processes, power)
    , power(device, screen, wakeups)
    , wakeups(device, processes, power)
    , notifications(device, power, shell)
    , sound(device)
    , bluetooth(device)
    , systemInfo(device, screen, windows, messages)
    , modules(device, processes)
    , gameInput(device, windows)
    , resets(device, processes, power, wakeups, notifications, bluetooth, systemInfo, shell)
    , settler(device, processes, settleTimeout)
    , shell(device, processes, windows, messages)
    , phone(device, windows, messages)
    , screenWatch(device, windows, screen)
{
}

void DeviceServices::processStarted(DeviceProcess& process)
{
    // A member whose parameters do not fit the call is skipped too, with no compile error, so a
    // changed event signature must be changed in the services as well.
    forEach([&](auto& service) {
        if constexpr (requires { service.processStarted(process); })
            service.processStarted(process);
    });
}

void DeviceServices::threadEnded(DeviceThread& thread)
{
    forEach([&](auto& service) {
        if constexpr (requires { service.threadEnded(thread); })
            service.threadEnded(thread);
    });
}

void DeviceServices::processEnded(DeviceProcess& process)
{
    forEach([&](auto& service) {
        if constexpr (requires { service.processEnded(process); })
            service.processEnded(process);
    });
}

void DeviceServices::windowDestroyed(const DeviceWindow& window)
{
    forEach([&](auto& service) {
        if constexpr (requires { service.windowDestroyed(window); })
            service.windowDestroyed(window);
    });
}

void DeviceServices::windowActivated(const DeviceWindow& window)
{
    forEach([&](auto& service) {
        if constexpr (requires { service.windowActivated(window); })
            service.windowActivated(window);
    });
}

void DeviceServices::controlClientGone(std::uint64_t connection)
{
    forEach([&](auto& service) {
        if constexpr (requires { service.controlClientGone(connection); })
            service.controlClientGone(connection);
    });
}

void DeviceServices::stopping()
{
    forEach([&](auto& service) {
        if constexpr (requires { service.stopping(); })
            service.stopping();
    });
}

void DeviceServices::tick()
{
    forEach([&](auto& service) {
        if constexpr (requires { service.tick(); })
            service.tick();
    });
}

std::optional<int> DeviceServices::loopTimeoutMs()
{
    // Stays nullopt until a service asks for a wait: answers of nullopt, 50 and 20 give 20.
    std::optional<int> shortest;
    forEach([&](auto& service) {
        if constexpr (requires { service.loopTimeoutMs(); })
            if (const std::optional<int> wanted = service.loopTimeoutMs())
                shortest = shortest ? std::min(*shortest, *wanted) : *wanted;
    });
    return shortest;
}

} // namespace kv::devd
