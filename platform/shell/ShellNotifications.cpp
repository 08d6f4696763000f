/*
 * Stores each notification as a registry key of its own, named by class and id, with its fields as
 * values. Whether that key opens decides whether the notification exists: adding requires that it
 * does not, reading and removing that it does. The functions share the path from notificationKey
 * and return registry failures as plain numbers.
 */
#include "platform/shell/ShellNotifications.h"

#include "platform/ipc/Protocol.h"
#include "platform/kernel/Registry.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/RegistryValues.h"

namespace kv::shell {

namespace {
    constexpr auto machine = kernel::RegistryRoot::localMachine;

    // The id is written in decimal without padding, so id 7 is the subkey "7" of the class key.
    std::u16string notificationKey(const ClassId& classId, std::uint32_t id)
    {
        return shellNotificationClassKey(classId) + u"\\" + kernel::toUtf16(std::to_string(id));
    }

    bool exists(const std::u16string& key)
    {
        kernel::RegistryHandle handle;
        return kernel::regOpenKey(machine, key, handle) == kernel::regSuccess;
    }
} // namespace

std::u16string shellNotificationClassKey(const ClassId& classId)
{
    return std::u16string(shellNotificationsKey) + u"\\" + classIdToString(classId);
}

std::uint32_t addShellNotification(const ShellNotificationData& data)
{
    const std::u16string key = notificationKey(data.classId, data.id);
    // Needed because the writes below create a missing key but would also overwrite the values of
    // an existing one.
    if (exists(key))
        return ipc::errorAlreadyExists;
    // The first write creates the key. Only the first entry spells out the pair type, which fixes
    // the element type for the others in the list.
    for (const auto& [name, value] :
        { std::pair<std::u16string_view, std::uint32_t> { u"Priority", data.priority },
            { u"Duration", data.durationSeconds }, { u"Flags", data.flags } })
        if (const auto written = writeRegistryDword(machine, key, name, value); written != kernel::regSuccess)
            return static_cast<std::uint32_t>(written);
    for (const auto& [name, value] :
        { std::pair<std::u16string_view, std::u16string_view> { u"Title", data.title },
            { u"HTML", data.html } })
        if (const auto written = writeRegistryString(machine, key, name, value);
            written != kernel::regSuccess)
            return static_cast<std::uint32_t>(written);
    return ipc::errorSuccess;
}

std::uint32_t removeShellNotification(const ClassId& classId, std::uint32_t id)
{
    const std::u16string key = notificationKey(classId, id);
    if (!exists(key))
        return ipc::errorFileNotFound;
    return static_cast<std::uint32_t>(kernel::regDeleteKey(machine, key));
}

std::uint32_t getShellNotificationData(const ClassId& classId, std::uint32_t id, ShellNotificationData& data)
{
    // The caller's `size` is an input, already right in a default-constructed block. Both failure
    // returns come before the first assignment, so `data` is then unchanged.
    if (data.size != shellNotificationDataSize)
        return ipc::errorInvalidParameter;
    const std::u16string key = notificationKey(classId, id);
    if (!exists(key))
        return ipc::errorFileNotFound;
    data.id = id;
    data.classId = classId;
    // A value that is missing or of another type reads as 0, or as empty text below, and the call
    // still succeeds.
    data.priority = readRegistryDword(machine, key, u"Priority").value_or(0);
    data.durationSeconds = readRegistryDword(machine, key, u"Duration").value_or(0);
    data.flags = readRegistryDword(machine, key, u"Flags").value_or(0);
    data.title = readRegistryString(machine, key, u"Title").value_or(u"");
    data.html = readRegistryString(machine, key, u"HTML").value_or(u"");
    return ipc::errorSuccess;
}

} // namespace kv::shell
