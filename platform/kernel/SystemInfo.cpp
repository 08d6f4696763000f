/*
 * Answers questions about the system, mostly by asking the device over the current connection. A
 * function that needs the device gives up before writing its output when there is no connection;
 * the platform type is a constant and needs none. Work areas travel as an origin with a size but
 * are held here as four edges, so the getter and the setter convert in opposite directions.
 */
#include "platform/kernel/SystemInfo.h"

#include "platform/kernel/DeviceConnection.h"

namespace kv::kernel {

namespace {
    // The handheld's processes each see a 32 MB slot of virtual memory.
    constexpr std::uint32_t processSlotBytes = 32u << 20;
} // namespace

void globalMemoryStatus(MemoryStatus& status)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return;
    const auto reply = connection->call(kv::ipc::GetMemoryStatus {});
    status.memoryLoad = reply.memoryLoad;
    status.totalPhysical = reply.totalPhysical;
    status.availablePhysical = reply.availablePhysical;
    status.totalPageFile = 0;
    status.availablePageFile = 0;
    status.totalVirtual = processSlotBytes;
    status.availableVirtual = processSlotBytes;
}

bool getVersion(VersionInfo& version)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return false;
    const auto reply = connection->call(kv::ipc::GetVersion {});
    version.majorVersion = reply.majorVersion;
    version.minorVersion = reply.minorVersion;
    version.buildNumber = reply.buildNumber;
    version.platformId = reply.platformId;
    return true;
}

bool platformType(std::u16string& type, std::size_t maxUnits)
{
    constexpr std::u16string_view pocketPc = u"PocketPC";
    // The extra unit is for the terminator: the name has 8 units, so a limit of 9 succeeds, while
    // 8 fails and leaves `type` as it was.
    if (pocketPc.size() + 1 > maxUnits)
        return false;
    type = pocketPc;
    return true;
}

bool getWorkArea(WorkArea& area)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return false;
    const kv::ipc::WireRect rect = connection->call(kv::ipc::GetWorkArea {}).area;
    // For example, x 0, y 26, width 240 and height 294 become the edges 0, 26, 240 and 320.
    area = { rect.x, rect.y, rect.x + rect.width, rect.y + rect.height };
    return true;
}

bool setWorkArea(const WorkArea& area, std::uint32_t flags)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection || area.right <= area.left || area.bottom <= area.top)
        return false;
    const kv::ipc::WireRect rect { area.left, area.top, area.right - area.left, area.bottom - area.top };
    return connection->call(kv::ipc::SetWorkArea { rect, flags }).error == kv::ipc::errorSuccess;
}

} // namespace kv::kernel
