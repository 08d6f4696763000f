/*
 * Carries the telephony calls to the device and unpacks the replies. The state kept here is one
 * table of each application's event window and line-device count, shared by all threads.
 * lineInitialize creates the window, registers it with the device and enters it in the table;
 * lineShutdown undoes these steps in reverse. In between, lineNegotiateApiVersion answers from the
 * table alone, while the other calls send a request and leave it to the device to judge the
 * handles.
 */
#include "platform/phone/Line.h"

#include "platform/kernel/DeviceConnection.h"
#include "platform/phone/LineEventWindow.h"
#include "platform/ui/OwnedWindows.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kv::phone {

using kernel::DeviceConnection;
using namespace kv::ipc;

namespace {

    // Each application's event window, by handle; only the initialising thread touches a window,
    // but applications of several threads share the table.
    struct LineApps {
        // Guards both maps; a handle's two entries are added together and removed together under
        // one lock.
        std::mutex mutex;
        std::map<LineAppHandle, LineEventWindow*> windows;
        // The device count from initialising, kept so that version negotiation can check a device
        // id without a request.
        std::map<LineAppHandle, std::uint32_t> deviceCounts;
    };
    LineApps& lineApps()
    {
        static LineApps apps;
        return apps;
    }

    std::uint32_t textSize(const std::u16string& text)
    {
        // Size in bytes with the terminator: a text of 3 units takes (3 + 1) * 2 = 8, but an empty
        // text takes 0, without even a terminator.
        return text.empty() ? 0 : static_cast<std::uint32_t>((text.size() + 1) * sizeof(char16_t));
    }

    // The reply to a request, or none without a device.
    template<typename Request> std::optional<typename Request::Reply> ask(const Request& request)
    {
        DeviceConnection* connection = DeviceConnection::current();
        if (!connection)
            return std::nullopt;
        return connection->call(request);
    }

    std::uint32_t resultOf(const std::optional<LineResultReply>& reply)
    {
        // A missing reply means there was no device connection, and counts as a failed operation.
        return reply ? reply->error : lineErrorOperationFailed;
    }

    // All or nothing: the structure takes the answer only when it holds all of it.
    template<typename Structure> bool fits(Structure& structure, std::uint32_t needed)
    {
        // Set on success and failure alike, since a caller that was refused reads it to size the
        // next try. Callers run this check before they write any answer field.
        structure.neededSize = needed;
        if (structure.totalSize < needed)
            return false;
        structure.usedSize = needed;
        return true;
    }

} // namespace

std::uint32_t lineInitialize(
    LineAppHandle& lineApp, LineCallback callback, const std::u16string& appName, std::uint32_t& deviceCount)
{
    lineApp = 0;
    deviceCount = 0;
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection || !callback)
        return lineErrorOperationFailed;
    // The window has to exist before the request, which names it by its id.
    auto window = std::make_unique<LineEventWindow>(std::move(callback));
    if (!window->create({ u"LineEvents", u"", 0, 0, { 0, 0, 0, 0 }, 0 }))
        return lineErrorOperationFailed;
    const auto reply = connection->call(LineInitialize { window->id(), appName });
    // Nothing is in the table yet, so destroying the window is all there is to undo.
    if (reply.error != 0) {
        window->destroyWindow();
        return reply.error;
    }
    window->attach(reply.lineApp);
    // Ownership moves to OwnedWindows and the table keeps only a plain pointer. If the window is
    // not kept, the device has already registered the application, so that registration is taken
    // back.
    LineEventWindow* kept = ui::OwnedWindows::keepUntilDestroyed(std::move(window));
    if (!kept) {
        connection->call(LineShutdown { reply.lineApp });
        return lineErrorOperationFailed;
    }
    {
        std::lock_guard lock(lineApps().mutex);
        lineApps().windows[reply.lineApp] = kept;
        lineApps().deviceCounts[reply.lineApp] = reply.deviceCount;
    }
    lineApp = reply.lineApp;
    deviceCount = reply.deviceCount;
    return 0;
}

std::uint32_t lineNegotiateApiVersion(LineAppHandle lineApp, std::uint32_t deviceId, std::uint32_t lowVersion,
    std::uint32_t highVersion, std::uint32_t& apiVersion)
{
    apiVersion = 0;
    {
        std::lock_guard lock(lineApps().mutex);
        const auto count = lineApps().deviceCounts.find(lineApp);
        if (count == lineApps().deviceCounts.end())
            return lineErrorInvalidAppHandle;
        // Ids start at 0, so with 2 devices the id 2 is already out of range.
        if (deviceId >= count->second)
            return lineErrorBadDeviceId;
    }
    // Refuses a range that is upside down or that does not overlap the supported versions.
    if (lowVersion > highVersion || highVersion < lowestApiVersion || lowVersion > highestApiVersion)
        return lineErrorIncompatibleApiVersion;
    // The highest version both sides know: an offer of 0x10003 to 0x10004 gives 0x10004, and one
    // of 0x10004 to 0x20001 gives 0x20000.
    apiVersion = std::min(highVersion, highestApiVersion);
    return 0;
}

std::uint32_t lineGetDeviceCaps(
    LineAppHandle lineApp, std::uint32_t deviceId, std::uint32_t apiVersion, LineDeviceCaps& caps)
{
    // Checked here because the request does not carry the version.
    if (apiVersion < lowestApiVersion || apiVersion > highestApiVersion)
        return lineErrorIncompatibleApiVersion;
    const auto reply = ask(LineGetDeviceCaps { lineApp, deviceId });
    if (!reply || reply->error != 0)
        return reply ? reply->error : lineErrorOperationFailed;
    // Texts of 5 and 13 units need 236 + 12 + 28 = 276 bytes.
    if (!fits(caps, lineDeviceCapsFixedSize + textSize(reply->providerInfo) + textSize(reply->lineName)))
        return lineErrorStructureTooSmall;
    caps.providerInfo = reply->providerInfo;
    caps.lineName = reply->lineName;
    caps.mediaModes = reply->mediaModes;
    return 0;
}

std::uint32_t lineOpen(LineAppHandle lineApp, std::uint32_t deviceId, LineHandle& line,
    std::uint32_t apiVersion, std::uint32_t privileges, std::uint32_t mediaModes)
{
    line = 0;
    if (apiVersion < lowestApiVersion || apiVersion > highestApiVersion)
        return lineErrorIncompatibleApiVersion;
    const auto reply = ask(LineOpen { lineApp, deviceId, privileges, mediaModes });
    if (!reply)
        return lineErrorOperationFailed;
    line = reply->line;
    return reply->error;
}

std::uint32_t lineGetNewCalls(LineHandle line, std::uint32_t select, LineCallList& list)
{
    // Listing by line is the one selection supported; other values fail before the device is
    // asked.
    if (select != callSelectLine)
        return lineErrorOperationFailed;
    const auto reply = ask(LineGetCalls { line });
    if (!reply || reply->error != 0)
        return reply ? reply->error : lineErrorOperationFailed;
    // Three calls need 24 + 3 * 4 = 36 bytes.
    if (!fits(list, lineCallListFixedSize + static_cast<std::uint32_t>(reply->calls.size() * 4)))
        return lineErrorStructureTooSmall;
    list.calls = reply->calls;
    return 0;
}

std::uint32_t lineGetCallStatus(CallHandle call, LineCallStatus& status)
{
    const auto reply = ask(LineGetCallStatus { call });
    if (!reply || reply->error != 0)
        return reply ? reply->error : lineErrorOperationFailed;
    if (!fits(status, lineCallStatusFixedSize))
        return lineErrorStructureTooSmall;
    status.callState = reply->state;
    status.callPrivilege = reply->privilege;
    return 0;
}

std::uint32_t lineGetCallInfo(CallHandle call, LineCallInfo& info)
{
    const auto reply = ask(LineGetCallInfo { call });
    if (!reply || reply->error != 0)
        return reply ? reply->error : lineErrorOperationFailed;
    const WireCallInfo& wire = reply->info;
    // Only the two texts make the size vary; the numeric fields belong to the fixed part.
    if (!fits(info, lineCallInfoFixedSize + textSize(wire.callerId) + textSize(wire.callerIdName)))
        return lineErrorStructureTooSmall;
    info.lineDeviceId = wire.lineDevice;
    info.origin = wire.origin;
    info.mediaMode = wire.mediaMode;
    info.callerIdFlags = wire.callerIdFlags;
    info.callerId = wire.callerId;
    info.callerIdName = wire.callerIdName;
    return 0;
}

std::uint32_t lineSetCallPrivilege(CallHandle call, std::uint32_t privilege)
{
    return resultOf(ask(LineSetCallPrivilege { call, privilege }));
}

std::uint32_t lineAnswer(CallHandle call)
{
    return resultOf(ask(LineAnswer { call }));
}

std::uint32_t lineDrop(CallHandle call)
{
    return resultOf(ask(LineDrop { call }));
}

std::uint32_t lineClose(LineHandle line)
{
    return resultOf(ask(LineClose { line }));
}

std::uint32_t lineShutdown(LineAppHandle lineApp)
{
    DeviceConnection* connection = DeviceConnection::current();
    if (!connection)
        return lineErrorOperationFailed;
    LineEventWindow* window = nullptr;
    {
        // Removing the entry under the lock means that of two shutdowns for one handle only the
        // first finds the window; the second gets lineErrorInvalidAppHandle. The lock is released
        // before the device call and the window's destruction, so other threads' applications are
        // not held up by them.
        std::lock_guard lock(lineApps().mutex);
        const auto found = lineApps().windows.find(lineApp);
        if (found == lineApps().windows.end())
            return lineErrorInvalidAppHandle;
        window = found->second;
        lineApps().windows.erase(found);
        lineApps().deviceCounts.erase(lineApp);
    }
    // The result is kept for the end, because the window is taken down even when the device
    // reports an error.
    const std::uint32_t result = connection->call(LineShutdown { lineApp }).error;
    // Detached before it is destroyed, so that the window no longer acts for an application that
    // has ended.
    window->detach();
    window->destroyWindow();
    return result;
}

} // namespace kv::phone
