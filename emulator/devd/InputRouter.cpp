#include "emulator/devd/InputRouter.h"

#include "emulator/devd/GameInputService.h"
#include "emulator/devd/MessageService.h"
#include "emulator/devd/PowerService.h"
#include "emulator/devd/ShellService.h"
#include "emulator/devd/WindowManager.h"

#include "platform/ui/MessageNumbers.h"

#include <cstdio>

namespace kv::devd {

using namespace kv::ipc;
namespace ui = kv::ui;

namespace {

    bool isPhoneKey(std::uint8_t key)
    {
        return key == ui::key::talk || key == ui::key::end;
    }

    bool isHardwareButton(std::uint8_t key)
    {
        return (key >= ui::key::app1 && key <= ui::key::app6) || key == ui::key::power || isPhoneKey(key)
            || key == ui::key::leftSoftKey || key == ui::key::rightSoftKey || key == ui::key::flip
            || key == ui::key::process;
    }

    // The buttons come with the Windows key, so a hot key registered with it takes them; Talk and End
    // come plain, as the phone's keys must reach the window in front even when someone holds them.
    bool carriesWindowsKey(std::uint8_t key)
    {
        return isHardwareButton(key) && !isPhoneKey(key);
    }

    constexpr const char* deviceOff = "the device is off: input other than the power key is dropped";

    std::uint32_t modifierOf(std::uint8_t key)
    {
        switch (key) {
        case 0x10:
            return ui::modifier::shift;
        case 0x11:
            return ui::modifier::control;
        case 0x12:
            return ui::modifier::alt;
        case ui::key::windows:
            return ui::modifier::windows;
        default:
            return 0;
        }
    }

} // namespace

InputRouter::InputRouter(DeviceContext& device, WindowManager& windows, MessageService& messages,
    PowerService& power, GameInputService& gameInput, ShellService& shell)
    : device_(device)
    , windows_(windows)
    , messages_(messages)
    , power_(power)
    , gameInput_(gameInput)
    , shell_(shell)
{
}

Answer<ErrorReply> InputRouter::handle(const Caller& caller, const RegisterHotKey& request)
{
    const DeviceWindow* window = windows_.windows().find(request.window);
    if (!window)
        return ErrorReply { errorInvalidWindowHandle };
    // The hot-key message goes to the window's own thread, so only that thread may ask for it.
    if (window->threadId != caller.threadId)
        return ErrorReply { errorWindowOfOtherThread };
    const bool added = request.virtualKey <= 0xff
        && hotKeys_.add(request.window, request.hotKeyId, request.modifiers, request.virtualKey);
    return ErrorReply { added ? errorSuccess
                              : std::uint32_t { request.virtualKey > 0xff ? errorInvalidParameter
                                                                          : errorHotKeyAlreadyRegistered } };
}

Answer<ErrorReply> InputRouter::handle(const Caller& caller, const UnregisterHotKey& request)
{
    if (const DeviceWindow* window = windows_.windows().find(request.window);
        window && window->threadId != caller.threadId)
        return ErrorReply { errorWindowOfOtherThread };
    const bool removed = hotKeys_.remove(request.window, request.hotKeyId);
    return ErrorReply { removed ? errorSuccess : std::uint32_t { errorInvalidParameter } };
}

Answer<ErrorReply> InputRouter::handle(const Caller&, const ReleaseFunctionKey& request)
{
    hotKeys_.release(request.modifiers, request.virtualKey);
    return ErrorReply {};
}

Answer<EmptyReply> InputRouter::handle(const Caller&, const KeyEvent& request)
{
    return Answer<EmptyReply>(EmptyReply {}).andThen([this, request] {
        if (!(request.flags & ui::keyEventSilent))
            device_.log.write(device_.clock.now(), "key click");
        keyStroke(request.virtualKey, (request.flags & ui::keyEventKeyUp) != 0);
    });
}

void InputRouter::windowDestroyed(const DeviceWindow& window)
{
    hotKeys_.removeWindow(window.id);
    if (stylusWindow_ == window.id)
        stylusWindow_ = 0;
}

void InputRouter::keyStroke(std::uint8_t virtualKey, bool up)
{
    char text[40];
    std::snprintf(text, sizeof text, "key 0x%02X %s", virtualKey, up ? "up" : "down");
    device_.log.write(device_.clock.now(), text);
    // The power key belongs to the power manager and acts when pressed; nothing else hears of it.
    if (virtualKey == ui::key::power) {
        if (!up)
            power_.pressPowerKey();
        return;
    }
    if (!power_.takeInput())
        return;
    if (const std::uint32_t modifier = modifierOf(virtualKey))
        heldModifiers_ = up ? heldModifiers_ & ~modifier : heldModifiers_ | modifier;
    const std::uint32_t modifiers
        = heldModifiers_ | (carriesWindowsKey(virtualKey) ? ui::modifier::windows : 0);
    const WindowTable& windows = windows_.windows();
    if (const auto hotKey = hotKeys_.match(modifiers, virtualKey)) {
        // The stroke that fires the hot key is swallowed and its window hears of it among the posted
        // messages; the release of a hot key that fires on the press still reaches the focus window.
        const bool onRelease = (hotKey->modifiers & ui::modifier::keyUp) != 0;
        if (up == onRelease) {
            if (const DeviceWindow* window = windows.find(hotKey->window))
                messages_.post(*window, ui::message::hotKey, hotKey->id,
                    (std::uint32_t { virtualKey } << 16) | (hotKey->modifiers & 0xffff));
            return;
        }
        if (!up)
            return;
    }
    const std::uint32_t gameTarget = isHardwareButton(virtualKey) ? gameInput_.buttonTarget() : 0;
    if (!gameInput_.held() && shell_.takeButton(virtualKey, up))
        return;
    if (const DeviceWindow* focus = windows.find(gameTarget ? gameTarget : windows.foreground()))
        messages_.post(
            *focus, up ? ui::message::keyUp : ui::message::keyDown, virtualKey, up ? 0xC0000001u : 1u, true);
}

Answer<ControlDone> InputRouter::handle(const Caller&, const Tap& request)
{
    const WindowTable& windows = windows_.windows();
    const auto target = windows.windowAt(request.x, request.y);
    device_.log.write(
        device_.clock.now(), "tap " + std::to_string(request.x) + " " + std::to_string(request.y));
    if (!power_.takeInput())
        return ControlDone { deviceOff };
    if (!target)
        return ControlDone {};
    // A tap activates the window it lands on, as a click does (unless it never activates).
    if (windows.foreground() != *target)
        windows_.activate(*target, ui::activeByClick);
    const DeviceWindow& window = *windows.find(*target);
    // Client coordinates in the low and high words, as the handheld packs them.
    const std::uint32_t point = (static_cast<std::uint32_t>((request.y - window.rect.y) & 0xffff) << 16)
        | static_cast<std::uint32_t>((request.x - window.rect.x) & 0xffff);
    std::uint32_t error = messages_.post(window, ui::message::stylusDown, 1, point, true);
    if (error == errorSuccess)
        error = messages_.post(window, ui::message::stylusUp, 0, point, true);
    return ControlDone { error == errorSuccess ? "" : "the window under the point does not take input" };
}

Answer<ControlDone> InputRouter::handle(const Caller&, const StylusEvent& request)
{
    if (request.phase > static_cast<std::uint8_t>(StylusPhase::up))
        return ControlDone { "unknown stylus phase " + std::to_string(request.phase) };
    const auto phase = static_cast<StylusPhase>(request.phase);
    const char* name = phase == StylusPhase::down ? "down" : phase == StylusPhase::move ? "move" : "up";
    device_.log.write(device_.clock.now(),
        std::string("stylus ") + name + " " + std::to_string(request.x) + " " + std::to_string(request.y));
    WindowTable& windows = windows_.windows();
    if (phase == StylusPhase::down) {
        // As a tap: the window under the point is activated, and it keeps the stylus until it lifts.
        stylusDown_ = true;
        stylusWindow_ = windows.windowAt(request.x, request.y).value_or(0);
        if (stylusWindow_ && windows.foreground() != stylusWindow_)
            windows_.activate(stylusWindow_, ui::activeByClick);
    } else if (!stylusDown_) {
        // Moving without touching the screen reaches nobody.
        return ControlDone { phase == StylusPhase::move ? "" : "the stylus is not down" };
    }
    const DeviceWindow* window = stylusWindow_ ? windows.find(stylusWindow_) : nullptr;
    if (phase == StylusPhase::up)
        stylusDown_ = false;
    if (!window)
        return ControlDone {};
    const std::uint32_t message = phase == StylusPhase::down ? ui::message::stylusDown
        : phase == StylusPhase::move                         ? ui::message::stylusMove
                                                             : ui::message::stylusUp;
    // Client coordinates in the low and high words, as the handheld packs them; a drag may leave
    // the window, so they may be negative.
    const std::uint32_t point = (static_cast<std::uint32_t>((request.y - window->rect.y) & 0xffff) << 16)
        | static_cast<std::uint32_t>((request.x - window->rect.x) & 0xffff);
    const std::uint32_t error
        = messages_.post(*window, message, phase == StylusPhase::up ? 0 : 1, point, true);
    return ControlDone { error == errorSuccess ? "" : "the window under the stylus does not take input" };
}

Answer<ControlDone> InputRouter::handle(const Caller&, const PressKey& request)
{
    if (request.virtualKey != ui::key::power && power_.state() == PowerService::State::suspended)
        return ControlDone { deviceOff };
    keyStroke(request.virtualKey, false);
    keyStroke(request.virtualKey, true);
    return ControlDone {};
}

Answer<ControlDone> InputRouter::handle(const Caller&, const TypeText& request)
{
    if (!power_.takeInput())
        return ControlDone { deviceOff };
    const WindowTable& windows = windows_.windows();
    const DeviceWindow* focus = windows.find(windows.foreground());
    if (!focus)
        return ControlDone { "no window has the focus" };
    for (char16_t character : request.text)
        if (messages_.post(*focus, ui::message::character, character, 1, true) != errorSuccess)
            return ControlDone { "the focus window does not take input" };
    return ControlDone {};
}

} // namespace kv::devd
