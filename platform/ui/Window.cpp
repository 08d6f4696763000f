#include "platform/ui/Window.h"

#include "platform/gfx/Brush.h"
#include "platform/gfx/Screen.h"
#include "platform/ipc/Protocol.h"
#include "platform/kernel/DeviceConnection.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/WindowRegistry.h"

#include <algorithm>

namespace kv::ui {

namespace {
    int lowWord(std::uint32_t value)
    {
        return static_cast<std::int16_t>(value & 0xffff);
    }
    int highWord(std::uint32_t value)
    {
        return static_cast<std::int16_t>(value >> 16);
    }
} // namespace

Window::~Window()
{
    destroy();
}

bool Window::create(const WindowCreation& creation)
{
    if (alive())
        return false;
    adoptDeviceScreen();
    const WindowId id = createWindow(creation);
    if (id == 0)
        return false;
    id_ = id;
    className_ = creation.className;
    text_ = creation.title;
    owner_ = std::this_thread::get_id();
    WindowRegistry::instance().add(id_, *this);
    onCreate();
    return true;
}

bool Window::createChild(Window& parent, const std::u16string& className, const std::u16string& text,
    const gfx::Rect& rect, std::uint32_t style, std::uint32_t controlId)
{
    if (alive() || !parent.alive())
        return false;
    id_ = WindowRegistry::instance().nextChildId();
    parent_ = &parent;
    parent.children_.push_back(this);
    className_ = className;
    text_ = text;
    childRect_ = rect;
    controlId_ = controlId;
    childStyle_ = style;
    owner_ = std::this_thread::get_id();
    WindowRegistry::instance().add(id_, *this);
    onCreate();
    return true;
}

void Window::forget()
{
    // Children go first, as the handheld destroys them before their parent.
    while (!children_.empty())
        children_.back()->destroy();
    if (parent_)
        std::erase(parent_->children_, this);
    WindowRegistry::instance().remove(id_);
    surface_.reset();
    parent_ = nullptr;
    id_ = 0;
}

void Window::destroy()
{
    if (!alive())
        return;
    const WindowId id = id_;
    const bool topLevelWindow = parent_ == nullptr;
    onDestroy();
    forget();
    if (topLevelWindow)
        destroyWindow(id);
}

Window& Window::topLevel()
{
    Window* window = this;
    while (window->parent_)
        window = window->parent_;
    return *window;
}

void Window::onPaint(gfx::DeviceContext& context, const gfx::Rect& update)
{
    context.fillRect(update, gfx::Brush::solid(gfx::rgb(0xFF, 0xFF, 0xFF)));
}

void Window::paint()
{
    const auto update = takeUpdate(id_);
    if (!update || update->empty() || isChild())
        return;
    if (!surface_)
        surface_ = SurfaceMapping::map(id_);
    if (!surface_)
        return;
    gfx::Rect damage;
    {
        const gfx::Surface pixels = surface_->surface();
        auto screen = gfx::Screen::current();
        gfx::DeviceContext context
            = gfx::DeviceContext::forSurface(pixels, screen ? screen->caps() : gfx::DeviceCaps {},
                pixels.bounds(), [&damage](const gfx::Rect& area) { damage = damage.unite(area); });
        onPaint(context, *update);
    }
    if (!damage.empty())
        if (auto* connection = kv::kernel::DeviceConnection::current())
            connection->call(
                kv::ipc::ReportDamage { id_, { damage.left, damage.top, damage.width(), damage.height() } });
}

bool Window::show(std::uint32_t command)
{
    return !isChild() && showWindow(id_, command);
}

bool Window::post(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    return postMessage(id_, message, wParam, lParam);
}

std::uint32_t Window::send(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    return sendMessage(id_, message, wParam, lParam);
}

std::uint32_t Window::handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    switch (message) {
    case message::destroy:
        // devd says another process ended this window: the object lets go without asking devd again.
        if (alive() && !isChild()) {
            onDestroy();
            forget();
        }
        return 0;
    case message::paint:
        paint();
        return 0;
    case message::eraseBackground:
        return 1;
    case message::timer:
        onTimer(wParam);
        return 0;
    case message::keyDown:
        onKeyDown(wParam);
        return 0;
    case message::keyUp:
        onKeyUp(wParam);
        return 0;
    case message::character:
        onChar(static_cast<char16_t>(wParam));
        return 0;
    case message::stylusDown:
        onStylusDown(lowWord(lParam), highWord(lParam));
        return 0;
    case message::stylusUp:
        onStylusUp(lowWord(lParam), highWord(lParam));
        return 0;
    case message::stylusMove:
        onStylusMove(lowWord(lParam), highWord(lParam));
        return 0;
    case message::activate:
        onActivate(wParam & 0xffff, lParam);
        return 0;
    case message::setFocus:
        onSetFocus(wParam);
        return 0;
    case message::killFocus:
        onKillFocus(wParam);
        return 0;
    case message::size:
        surface_.reset(); // devd made a new surface for the new size
        onSize(lowWord(lParam) & 0xffff, (lParam >> 16) & 0xffff);
        return 0;
    case message::hotKey:
        onHotKey(wParam, lParam & 0xffff, lParam >> 16);
        return 0;
    case message::command:
        onCommand(wParam & 0xffff, wParam >> 16, lParam);
        return 0;
    case message::settingChange:
        onSettingChange(wParam, lParam);
        return 0;
    case message::close:
        onClose();
        return 0;
    default:
        return onMessage(message, wParam, lParam);
    }
}

} // namespace kv::ui
