// The window and input requests of the control client.

#include "emulator/control/DeviceControlClient.h"

#include "platform/gfx/PngWriter.h"
#include "platform/ipc/Protocol.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>
#include <charconv>

namespace kv::emu {

using namespace kv::ipc;

// The entries keep the order of the reply, and findWindow depends on that order when several
// windows share a title. Class names and titles are moved out of the reply, so it must not be read
// again after the loop.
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

// The returned size is that of the captured image, and it is returned only once the file has been
// written.
ControlResult<DeviceControl::ScreenSize> DeviceControlClient::screenshot(const std::filesystem::path& file)
{
    // devd hands over the pixels and the client writes the file with its own rights: the
    // device never writes a host path a client names.
    auto image = watchScreen(0);
    if (!image)
        return ControlResult<ScreenSize>::failure(image.error());
    // This is a reference, so the pixels stay inside `image`. The surface built next is given a
    // pointer to them, which means `image` has to stay alive and unchanged until the PNG is
    // written.
    ScreenImage& screen = image.value();
    const kv::gfx::Surface pixels(screen.pixels.data(), static_cast<int>(screen.width),
        static_cast<int>(screen.height), static_cast<int>(screen.width));
    if (!kv::gfx::writePngFile(file, pixels))
        return ControlResult<ScreenSize>::failure("cannot write " + file.string());
    return ScreenSize { screen.width, screen.height };
}

ControlResult<DeviceControl::ScreenSize> DeviceControlClient::rotate(Orientation orientation)
{
    // The two enumerations are matched by name instead of by a cast, so their numeric values may
    // differ. Whatever is neither portrait nor landscape is sent as toggle.
    const auto wire = orientation == Orientation::portrait ? kv::ipc::Orientation::portrait
        : orientation == Orientation::landscape            ? kv::ipc::Orientation::landscape
                                                           : kv::ipc::Orientation::toggle;
    auto reply = call(Rotate { static_cast<std::uint8_t>(wire) });
    if (!reply)
        return ControlResult<ScreenSize>::failure(reply.error());
    // The size comes from the device's reply. With toggle the client does not know beforehand
    // which way the screen ends up.
    return ScreenSize { reply.value().width, reply.value().height };
}

// tapControl relies on the node order kept here: it takes the first node for the window itself and
// looks for controls only after it.
ControlResult<std::vector<WindowNode>> DeviceControlClient::windowTree(std::uint32_t window)
{
    auto reply = call(WindowTree { window });
    if (!reply)
        return ControlResult<std::vector<WindowNode>>::failure(reply.error());
    std::vector<WindowNode> nodes;
    for (auto& node : reply.value().nodes)
        nodes.push_back({ node.window, node.parent, node.controlId, std::move(node.className),
            std::move(node.text), node.rect.x, node.rect.y, node.rect.width, node.rect.height, node.visible,
            node.enabled, node.style, node.focused, node.checked, node.value, std::move(node.selection),
            std::move(node.items) });
    return nodes;
}

ControlResult<std::uint32_t> DeviceControl::findWindow(const std::string& text)
{
    // A text that is wholly a decimal number is taken as a window id and returned without asking
    // the device whether it exists. "12 files" stops at the space, "0x1A" stops at the x and
    // 5000000000 does not fit 32 bits, so all three are looked up as titles instead.
    std::uint32_t id = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), id);
    if (!text.empty() && parsed.ec == std::errc {} && parsed.ptr == text.data() + text.size())
        return id;
    auto list = windows();
    if (!list)
        return ControlResult<std::uint32_t>::failure(list.error());
    // The whole title has to match, including case. The first match in the list wins.
    for (const WindowSummary& window : list.value())
        if (kernel::toUtf8(window.title) == text)
            return window.id;
    return ControlResult<std::uint32_t>::failure("no window titled '" + text + "'");
}

ControlStatus DeviceControl::tapControl(std::uint32_t window, std::uint32_t controlId)
{
    auto tree = windowTree(window);
    if (!tree)
        return ControlStatus::failure(tree.error());
    const std::vector<WindowNode>& nodes = tree.value();
    // An id that no node has gives nodes.end(), which also ends the walk up the parents below.
    const auto byId = [&nodes](std::uint32_t id) {
        return std::find_if(
            nodes.begin(), nodes.end(), [id](const WindowNode& node) { return node.id == id; });
    };
    // The search starts at the second node so that the window's own controlId cannot match. With
    // an empty tree the offset must be 0, because stepping past the end of an empty vector is
    // undefined.
    const auto control = std::find_if(nodes.begin() + (nodes.empty() ? 0 : 1), nodes.end(),
        [controlId](const WindowNode& node) { return node.controlId == controlId; });
    if (control == nodes.end())
        return ControlStatus::failure(
            "window " + std::to_string(window) + " has no control " + std::to_string(controlId));
    // The tap lands where the screen shows the control: every rectangle counts from its parent's.
    int x = control->x + control->width / 2, y = control->y + control->height / 2;
    // Walks from the control up to the window, adding each parent's offset. A control at 10,20
    // sized 80 by 30 has its centre at 50,35; in a window at 100,60 the tap goes to 150,95. A
    // hidden or disabled node anywhere on the way refuses the tap, even if the control itself is
    // visible and enabled.
    for (auto node = control; node != nodes.end(); node = byId(node->parent)) {
        const std::string what = node == nodes.begin() ? "window " + std::to_string(window)
                                                       : "control " + std::to_string(node->controlId);
        if (!node->visible)
            return ControlStatus::failure(what + " is hidden");
        if (!node->enabled)
            return ControlStatus::failure(what + " is disabled");
        // The control's own position is already in x and y, so adding it again would shift the
        // tap.
        if (node == control)
            continue;
        x += node->x;
        y += node->y;
        if (node->id == window)
            break;
    }
    return tap(x, y);
}

} // namespace kv::emu
