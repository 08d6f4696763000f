// The window and input requests of the control client.

#include "emulator/control/DeviceControlClient.h"

#include "platform/ipc/Protocol.h"

namespace kv::emu {

using namespace kv::ipc;

ControlResult<std::vector<WindowSummary>> DeviceControlClient::windows()
{
    auto reply = call(ListWindows {});
    if (!reply)
        return ControlResult<std::vector<WindowSummary>>::failure(reply.error());
    std::vector<WindowSummary> list;
    for (auto& entry : reply.value().windows)
        list.push_back({ entry.window, entry.processId, std::move(entry.className), std::move(entry.title),
            entry.rect.x, entry.rect.y, entry.rect.width, entry.rect.height, entry.visible, entry.topMost,
            entry.zOrder, entry.foreground });
    return list;
}

ControlStatus DeviceControlClient::tap(int x, int y)
{
    auto reply = call(Tap { x, y });
    if (!reply)
        return ControlStatus::failure(reply.error());
    return Done {};
}

ControlStatus DeviceControlClient::key(std::uint8_t virtualKey)
{
    auto reply = call(PressKey { virtualKey });
    if (!reply)
        return ControlStatus::failure(reply.error());
    return Done {};
}

ControlStatus DeviceControlClient::type(const std::u16string& text)
{
    auto reply = call(TypeText { text });
    if (!reply)
        return ControlStatus::failure(reply.error());
    return Done {};
}

ControlResult<DeviceControl::ScreenSize> DeviceControlClient::screenshot(const std::filesystem::path& file)
{
    auto reply = call(Screenshot { std::filesystem::absolute(file).string() });
    if (!reply)
        return ControlResult<ScreenSize>::failure(reply.error());
    return ScreenSize { reply.value().width, reply.value().height };
}

ControlResult<DeviceControl::ScreenSize> DeviceControlClient::rotate(Orientation orientation)
{
    const auto wire = orientation == Orientation::portrait ? kv::ipc::Orientation::portrait
        : orientation == Orientation::landscape            ? kv::ipc::Orientation::landscape
                                                           : kv::ipc::Orientation::toggle;
    auto reply = call(Rotate { static_cast<std::uint8_t>(wire) });
    if (!reply)
        return ControlResult<ScreenSize>::failure(reply.error());
    return ScreenSize { reply.value().width, reply.value().height };
}

ControlResult<std::vector<WindowNode>> DeviceControlClient::windowTree(std::uint32_t window)
{
    auto reply = call(WindowTree { window });
    if (!reply)
        return ControlResult<std::vector<WindowNode>>::failure(reply.error());
    std::vector<WindowNode> nodes;
    for (auto& node : reply.value().nodes)
        nodes.push_back(
            { node.window, node.parent, node.controlId, std::move(node.className), std::move(node.text),
                node.rect.x, node.rect.y, node.rect.width, node.rect.height, node.visible, node.enabled });
    return nodes;
}

} // namespace kv::emu
