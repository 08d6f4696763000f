#pragma once

// The registration point of devd's services. Each service is a member here, listed in all(); it
// handles its requests with handle(const Caller&, const Request&) overloads that return an
// Answer of the request's reply type, and it hears of device events (threadEnded, processEnded,
// windowDestroyed, processStarted, controlClientGone, stopping) and gets loop turns (tick,
// loopTimeoutMs) simply by having member functions of those names. Every request of the protocol
// must be handled by exactly one service, which the compiler checks.

#include "emulator/devd/Answer.h"
#include "emulator/devd/BluetoothService.h"
#include "emulator/devd/DeviceContext.h"
#include "emulator/devd/GameInputService.h"
#include "emulator/devd/InputRouter.h"
#include "emulator/devd/MessageService.h"
#include "emulator/devd/ModuleService.h"
#include "emulator/devd/MutexService.h"
#include "emulator/devd/NotificationService.h"
#include "emulator/devd/PhoneService.h"
#include "emulator/devd/PowerService.h"
#include "emulator/devd/ProcessService.h"
#include "emulator/devd/ResetService.h"
#include "emulator/devd/ScreenService.h"
#include "emulator/devd/ScreenWatchService.h"
#include "emulator/devd/Settler.h"
#include "emulator/devd/SoundService.h"
#include "emulator/devd/ShellService.h"
#include "emulator/devd/StatusService.h"
#include "emulator/devd/SystemInfoService.h"
#include "emulator/devd/TimeService.h"
#include "emulator/devd/WakeupService.h"
#include "emulator/devd/WindowManager.h"
#include "emulator/devd/WindowTreeService.h"

#include <chrono>
#include <concepts>
#include <optional>
#include <tuple>

namespace kv::devd {

template<typename Service, typename Request>
concept Serves = requires(Service& service, const Caller& caller, const Request& request)
{
    {
        service.handle(caller, request)
        } -> std::same_as<Answer<typename Request::Reply>>;
};

// How many of a tuple's services handle the request.
template<typename Request, typename Services> struct ServingCount;
template<typename Request, typename... Services> struct ServingCount<Request, std::tuple<Services&...>> {
    static constexpr std::size_t value = (std::size_t { Serves<Services, Request> } + ... + 0);
};

class DeviceServices {
public:
    DeviceServices(DeviceContext& device, LaunchSettings launch, std::chrono::milliseconds settleTimeout);
    DeviceServices(const DeviceServices&) = delete;
    DeviceServices& operator=(const DeviceServices&) = delete;

    // Services keep references to each other; none uses another before all are built.
    ProcessService processes;
    MutexService mutexes;
    TimeService time;
    ScreenService screen;
    WindowManager windows;
    MessageService messages;
    InputRouter input;
    WindowTreeService trees;
    StatusService status;
    PowerService power;
    WakeupService wakeups;
    NotificationService notifications;
    SoundService sound;
    BluetoothService bluetooth;
    SystemInfoService systemInfo;
    ModuleService modules;
    GameInputService gameInput;
    ResetService resets;
    Settler settler;
    ShellService shell;
    PhoneService phone;
    ScreenWatchService screenWatch; // last, so that its look after each turn sees the others' changes

    // Every service, in the order they hear of events.
    auto all()
    {
        return std::tie(processes, mutexes, time, screen, windows, messages, input, trees, status, power,
            wakeups, notifications, sound, bluetooth, systemInfo, modules, gameInput, resets, settler, shell,
            phone, screenWatch);
    }

    template<typename Request>
    Answer<typename Request::Reply> handle(const Caller& caller, const Request& request)
    {
        static_assert(ServingCount<Request, decltype(all())>::value == 1,
            "every request is handled by exactly one service listed in all()");
        std::optional<Answer<typename Request::Reply>> answer;
        forEach([&](auto& service) {
            if constexpr (Serves<std::remove_reference_t<decltype(service)>, Request>)
                answer.emplace(service.handle(caller, request));
        });
        return std::move(*answer);
    }

    void processStarted(DeviceProcess& process);
    void threadEnded(DeviceThread& thread);
    void processEnded(DeviceProcess& process);
    void windowDestroyed(const DeviceWindow& window);
    void windowActivated(const DeviceWindow& window);
    void controlClientGone(std::uint64_t connection);
    void stopping();
    void tick();
    // The shortest wait any service asks of the event loop; nullopt: none.
    std::optional<int> loopTimeoutMs();

private:
    template<typename Call> void forEach(Call&& call)
    {
        std::apply([&](auto&... service) { (call(service), ...); }, all());
    }
};

} // namespace kv::devd
