/*
 * Gathers one status snapshot from the device context, the process table and the power service; it
 * keeps no state of its own.
 */
#include "emulator/devd/StatusService.h"

#include "emulator/devd/PowerService.h"
#include "emulator/devd/ProcessService.h"

namespace kv::devd {

using namespace kv::ipc;

StatusService::StatusService(DeviceContext& device, ProcessService& processes, PowerService& power)
    : device_(device)
    , processes_(processes)
    , power_(power)
{
}

Answer<StatusReply> StatusService::handle(const Caller&, const QueryStatus&)
{
    StatusReply reply;
    // Without a profile the name stays as StatusReply initialises it.
    if (device_.profile)
        reply.profile = device_.profile->name;
    reply.clockMode = device_.clock.mode() == ClockMode::manual ? 1 : 0;
    reply.tickCount = device_.clock.tickCount();
    reply.localTimeMs = device_.clock.localTimeMs();
    reply.processCount = processes_.table().runningCount();
    // The power service writes its own fields into the same reply.
    power_.describe(reply);
    return reply;
}

} // namespace kv::devd
