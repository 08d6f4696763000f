// A device program with one top-level window that writes every message it receives to
// "\NAME.log" in the device root, one line each: "sent|posted MESSAGE WPARAM LPARAM" in hex.
//
//   window NAME [topmost] [hidden] [disabled] [owner TITLE] [timer] [hotkey] [fullscreen] [children]
//          [fill RRGGBB] [at X Y W H]
//       owner: the window titled TITLE owns this one. children: two child windows, the second
//       holding a hidden third.
//       fill: paints the whole window in that colour. fullscreen: covers the screen again
//       whenever a setting changes (as full-screen dialogs do when the screen turns).
//       keys: K kills timer 1, T (re)starts it at 200 ms, H hides the window, Q quits,
//       S stops reading messages for good, N runs a nested loop that D ends with 5, C captures the
//       screen ("capture WxH PIXEL" with the top-left pixel), U invalidates and updates at once,
//       Z sleeps 500 ms of device time without reading messages, W sleeps 500 ms, peeks without
//       removing ("peeked MESSAGE") and sleeps 500 ms more, G turns the fill green, invalidates
//       only the 10 x 10 corner at the top left and paints far beyond it.
//       hotkey: the Windows-key modifier with app1 as hot key 7. timer: timer 1 at 200 ms.
//   pingpong NAME PEER COUNT
//       on its first timer sends COUNT messages to the window titled PEER while PEER sends to
//       it; exits with the number of wrong answers once both are done.
//   repaint NAME PEER
//       never fetches its own paint; on its first timer invalidates the window titled PEER and
//       updates it at once while PEER does the same to it, then updates it again with nothing
//       left to paint; writes
//       "updated by NAME" to PEER's journal after each and exits with the number of failed updates.
//   resize TARGET W H [noredraw]
//       sizes the window titled TARGET without moving or activating it.
//   poke NAME WINDOW COUNT [all]
//       posts COUNT user messages to the window id (decimal) and with `all` tries the other calls on it;
//       logs the error each gave ("post 0 of COUNT" when every post went through).
//   inject
//       presses app1 twice through the key-event call (the release silent), freeing the key with
//       the unregister-function-key call in between.
//   nonsense relation|await
//       asks devd something no well-behaved client asks; devd ends the connection (exit 255).
//   act NAME VERB TARGET
//       with a hidden window of its own titled NAME, does one thing to the window titled TARGET and
//       logs "VERB ERROR": destroy, hide (show-window), poshide and posshow (set-position flags),
//       front (set foreground), flip (its own window to the foreground and TARGET back at once),
//       hotkey (registers app2 as a hot key on it).
//   remote NAME TARGET
//       works on the window titled TARGET of another process and logs what each call gave.

#include "platform/gfx/Brush.h"
#include "platform/kernel/DeviceConnection.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/TextConversion.h"
#include "platform/kernel/Time.h"
#include "platform/ui/Control.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/SurfaceMapping.h"
#include "platform/ui/Window.h"
#include "tests/scenarios/programs/ProbeJournal.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ui = kv::ui;

namespace {

constexpr std::uint32_t pingMessage = ui::message::user + 1;
constexpr std::uint32_t doneMessage = ui::message::user + 2;

std::vector<std::string> words(const std::u16string& line)
{
    std::istringstream stream(kv::kernel::toUtf8(line));
    std::vector<std::string> result;
    for (std::string word; stream >> word;)
        result.push_back(word);
    return result;
}

class ProbeWindow : public ui::Window {
public:
    ProbeWindow(Journal& journal, bool keys)
        : journal_(journal)
        , keys_(keys)
    {
    }

    std::optional<kv::gfx::ColorRef> fill;
    bool fullScreen = false;
    // At its first timer tick: repaints itself slowly (red first, its colour 200 ms of real time
    // later), or reads the screen and logs the colour at the top-left corner.
    bool slowPaint = false;
    bool captureOnTimer = false;

    std::uint32_t handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override
    {
        journal_.line(std::string(ui::MessagePump::inSend() ? "sent " : "posted ") + hex(message) + " "
            + hex(wParam) + " " + hex(lParam));
        return Window::handleMessage(message, wParam, lParam);
    }

    std::uint32_t peerDone = 0;
    std::uint32_t firstTimer = 0;

protected:
    void onKeyDown(std::uint32_t key) override
    {
        if (!keys_)
            return;
        switch (key) {
        case 'K':
            killTimer(1);
            break;
        case 'T':
            setTimer(1, 200);
            break;
        case 'H':
            show(ui::showHide);
            break;
        case 'Q':
            destroyWindow();
            break;
        case 'S':
            kv::kernel::sleep(kv::kernel::infinite);
            break;
        case 'N': {
            ui::MessageLoop loop;
            nested_ = &loop;
            const auto result = loop.runNested();
            nested_ = nullptr;
            journal_.line("nested " + (result ? std::to_string(*result) : std::string("quit")));
            break;
        }
        case 'D':
            if (nested_)
                nested_->done(5);
            break;
        case 'C':
            if (const auto capture = ui::SurfaceMapping::captureScreen()) {
                const kv::gfx::Surface pixels = capture->surface();
                journal_.line("capture " + std::to_string(pixels.width()) + "x"
                    + std::to_string(pixels.height()) + " " + hex(pixels.at(0, 0)));
            }
            break;
        case 'U':
            ui::invalidate(id());
            ui::updateWindow(id());
            break;
        case 'G':
            fill = kv::gfx::rgb(0, 0xFF, 0);
            paintsBeyondUpdate_ = true;
            ui::invalidate(id(), kv::gfx::Rect::fromSize(0, 0, 10, 10));
            ui::updateWindow(id());
            break;
        case 'Z':
            kv::kernel::sleep(500);
            break;
        case 'W':
            kv::kernel::sleep(500);
            if (const auto seen = ui::MessagePump::peek(false, 0, ui::message::timer, ui::message::timer))
                journal_.line("peeked " + hex(seen->message));
            kv::kernel::sleep(500);
            break;
        }
    }
    void onDestroy() override { ui::postQuitMessage(0); }
    void onPaint(kv::gfx::DeviceContext& context, const kv::gfx::Rect& update) override
    {
        if (fill && repaintingSlowly_) {
            context.fillRect(update, kv::gfx::Brush::solid(kv::gfx::rgb(0xFF, 0, 0)));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (fill)
            context.fillRect(paintsBeyondUpdate_ ? kv::gfx::Rect::fromSize(0, 0, 4096, 4096) : update,
                kv::gfx::Brush::solid(*fill));
        else
            Window::onPaint(context, update);
    }
    void onSettingChange(std::uint32_t, std::uint32_t) override
    {
        if (fullScreen)
            ui::setWindowPos(id(), 0, ui::screenRect(), ui::position::noZOrder | ui::position::noActivate);
    }
    void onTimer(std::uint32_t id) override
    {
        firstTimer = firstTimer ? firstTimer : id;
        if (slowPaint || captureOnTimer)
            killTimer(id);
        if (slowPaint) {
            repaintingSlowly_ = true;
            ui::invalidate(this->id());
            ui::updateWindow(this->id());
            repaintingSlowly_ = false;
        }
        if (captureOnTimer)
            if (const auto capture = ui::SurfaceMapping::captureScreen())
                journal_.line("corner " + hex(kv::gfx::toColorRef(capture->surface().at(0, 0))));
    }
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t) override
    {
        if (message == pingMessage)
            return wParam * 2 + 1;
        if (message == doneMessage)
            ++peerDone;
        return 0;
    }

private:
    Journal& journal_;
    bool keys_;
    bool paintsBeyondUpdate_ = false;
    ui::MessageLoop* nested_ = nullptr;
    bool repaintingSlowly_ = false;
};

int runWindow(const std::vector<std::string>& args)
{
    Journal journal(args[1]);
    ui::WindowCreation creation { u"Probe", kv::kernel::toUtf16(args[1]), ui::style::visible, 0,
        kv::gfx::Rect::fromSize(0, 0, 480, 640), 0 };
    bool timer = false, hotKey = false, fullScreen = false, children = false, slowPaint = false,
         captureOnTimer = false;
    std::optional<kv::gfx::ColorRef> fill;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "topmost")
            creation.exStyle |= ui::style::exTopMost;
        else if (args[i] == "hidden")
            creation.style &= ~ui::style::visible;
        else if (args[i] == "disabled")
            creation.style |= ui::style::disabled;
        else if (args[i] == "owner" && i + 1 < args.size())
            creation.owner = ui::findWindow(u"Probe", kv::kernel::toUtf16(args[++i]));
        else if (args[i] == "timer")
            timer = true;
        else if (args[i] == "slowpaint")
            slowPaint = timer = true;
        else if (args[i] == "capture")
            captureOnTimer = timer = true;
        else if (args[i] == "hotkey")
            hotKey = true;
        else if (args[i] == "fullscreen")
            fullScreen = true;
        else if (args[i] == "children")
            children = true;
        else if (args[i] == "fill" && i + 1 < args.size()) {
            const auto value = static_cast<std::uint32_t>(std::stoul(args[++i], nullptr, 16));
            fill = kv::gfx::rgb(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value));
        } else if (args[i] == "at" && i + 4 < args.size()) {
            creation.rect = kv::gfx::Rect::fromSize(std::stoi(args[i + 1]), std::stoi(args[i + 2]),
                std::stoi(args[i + 3]), std::stoi(args[i + 4]));
            i += 4;
        }
    }
    ProbeWindow window(journal, true);
    window.fill = fill;
    window.fullScreen = fullScreen;
    window.slowPaint = slowPaint;
    window.captureOnTimer = captureOnTimer;
    if (!window.create(creation))
        return 10;
    journal.line("created");
    ui::Control ok, group, hiddenChild;
    if (children
        && !(ok.create(
                 window, u"BUTTON", u"OK", kv::gfx::Rect::fromSize(10, 20, 80, 30), ui::style::visible, 1)
            && group.create(window, u"STATIC", u"Group", kv::gfx::Rect::fromSize(10, 60, 200, 100),
                ui::style::visible | ui::style::disabled, 2)
            && hiddenChild.create(group, u"EDIT", u"secret", kv::gfx::Rect::fromSize(5, 5, 50, 20), 0, 3)))
        return 13;
    if (timer && !window.setTimer(1, 200))
        return 11;
    if (hotKey && !ui::registerHotKey(window.id(), 7, ui::modifier::windows, ui::key::app1))
        return 12;
    return ui::MessageLoop::run();
}

int runPingPong(const std::vector<std::string>& args)
{
    if (args.size() != 4)
        return 20;
    Journal journal(args[1]);
    ProbeWindow window(journal, false);
    if (!window.create({ u"Probe", kv::kernel::toUtf16(args[1]), 0, 0, {}, 0 }))
        return 21;
    window.setTimer(1, 100);
    const std::uint32_t count = static_cast<std::uint32_t>(std::stoul(args[3]));
    int wrong = 0;
    bool sent = false;
    ui::Message message;
    while ((!sent || window.peerDone == 0) && ui::MessagePump::get(message)) {
        ui::MessagePump::dispatch(message);
        if (sent || window.firstTimer == 0)
            continue;
        window.killTimer(1);
        const ui::WindowId peer = ui::findWindow(u"Probe", kv::kernel::toUtf16(args[2]));
        if (peer == 0)
            return 22;
        for (std::uint32_t i = 0; i < count; ++i)
            wrong += ui::sendMessage(peer, pingMessage, i, 0) == i * 2 + 1 ? 0 : 1;
        ui::postMessage(peer, doneMessage, 0, 0);
        sent = true;
    }
    journal.line("wrong " + std::to_string(wrong));
    return wrong;
}

int runRepaint(const std::vector<std::string>& args)
{
    if (args.size() != 3)
        return 70;
    Journal journal(args[1]);
    ProbeWindow window(journal, false);
    if (!window.create({ u"Probe", kv::kernel::toUtf16(args[1]), ui::style::visible, 0,
            kv::gfx::Rect::fromSize(0, 0, 20, 20), 0 }))
        return 71;
    window.setTimer(1, 100);
    int failed = 0;
    bool updated = false;
    ui::Message message;
    // Timers up to our own messages only: this window's paint is never fetched here.
    while ((!updated || window.peerDone == 0)
        && ui::MessagePump::get(message, 0, ui::message::timer, doneMessage)) {
        ui::MessagePump::dispatch(message);
        if (updated || window.firstTimer == 0)
            continue;
        window.killTimer(1);
        const ui::WindowId peer = ui::findWindow(u"Probe", kv::kernel::toUtf16(args[2]));
        if (peer == 0)
            return 72;
        Journal peerJournal(args[2]);
        ui::invalidate(peer);
        failed += ui::updateWindow(peer) ? 0 : 1;
        peerJournal.line("updated by " + args[1]);
        failed += ui::updateWindow(peer) ? 0 : 1;
        peerJournal.line("updated by " + args[1]);
        ui::postMessage(peer, doneMessage, 0, 0);
        updated = true;
    }
    return failed;
}

int runResize(const std::vector<std::string>& args)
{
    if (args.size() != 4 && args.size() != 5)
        return 80;
    const ui::WindowId target = ui::findWindow(u"Probe", kv::kernel::toUtf16(args[1]));
    std::uint32_t flags = ui::position::noMove | ui::position::noZOrder | ui::position::noActivate;
    if (args.size() == 5 && args[4] == "noredraw")
        flags |= ui::position::noRedraw;
    const auto size = kv::gfx::Rect::fromSize(0, 0, std::stoi(args[2]), std::stoi(args[3]));
    return target != 0 && ui::setWindowPos(target, 0, size, flags) ? 0 : 81;
}

int runAct(const std::vector<std::string>& args)
{
    if (args.size() != 4)
        return 90;
    Journal journal(args[1]);
    ProbeWindow own(journal, false);
    if (!own.create(
            { u"Probe", kv::kernel::toUtf16(args[1]), 0, 0, kv::gfx::Rect::fromSize(0, 0, 10, 10), 0 }))
        return 91;
    const ui::WindowId target = ui::findWindow(u"Probe", kv::kernel::toUtf16(args[3]));
    if (!target)
        return 92;
    const std::string& verb = args[2];
    constexpr std::uint32_t inPlace
        = ui::position::noMove | ui::position::noSize | ui::position::noZOrder | ui::position::noActivate;
    if (verb == "destroy")
        ui::destroyWindow(target);
    else if (verb == "hide")
        ui::showWindow(target, ui::showHide);
    else if (verb == "poshide")
        ui::setWindowPos(target, 0, {}, inPlace | ui::position::hideWindow);
    else if (verb == "posshow")
        ui::setWindowPos(target, 0, {}, inPlace | ui::position::showWindow);
    else if (verb == "front")
        ui::setForegroundWindow(target);
    else if (verb == "flip") {
        ui::setForegroundWindow(own.id());
        ui::setForegroundWindow(target);
    } else if (verb == "hotkey")
        ui::registerHotKey(target, 9, ui::modifier::windows, ui::key::app1 + 1);
    else
        return 93;
    journal.line(verb + " " + std::to_string(ui::lastError()));
    return 0;
}

int runRemote(const std::vector<std::string>& args)
{
    if (args.size() != 3)
        return 30;
    Journal journal(args[1]);
    ProbeWindow own(journal, false);
    if (!own.create(
            { u"Probe", kv::kernel::toUtf16(args[1]), 0, 0, kv::gfx::Rect::fromSize(0, 0, 10, 10), 0 }))
        return 31;
    const ui::WindowId target = ui::findWindow(std::nullopt, kv::kernel::toUtf16(args[2]));
    journal.line("find " + std::string(target ? "ok" : "missing"));
    if (!target)
        return 32;
    std::string order = "order";
    for (ui::WindowId w = ui::firstWindow(); w != 0; w = ui::nextWindow(w))
        if (auto info = ui::windowInfo(w))
            order += " " + kv::kernel::toUtf8(info->title);
    journal.line(order);
    const bool moved = ui::setWindowPos(target, 0, kv::gfx::Rect::fromSize(10, 20, 100, 50),
        ui::position::noZOrder | ui::position::noActivate);
    const auto info = ui::windowInfo(target);
    journal.line("move " + std::string(moved ? "ok" : "failed") + " "
        + (info ? std::to_string(info->rect.left) + "," + std::to_string(info->rect.top) + ","
                    + std::to_string(info->rect.width()) + "," + std::to_string(info->rect.height())
                : "gone"));
    const bool huge
        = ui::setWindowPos(target, 0, kv::gfx::Rect::fromSize(0, 0, 100000, 10), ui::position::noZOrder);
    journal.line("huge " + std::string(huge ? "accepted" : "refused " + std::to_string(ui::lastError())));
    const bool negative
        = ui::setWindowPos(target, 0, kv::gfx::Rect::fromSize(0, 0, -5, 10), ui::position::noZOrder);
    journal.line(
        "negative " + std::string(negative ? "accepted" : "refused " + std::to_string(ui::lastError())));
    ui::setParent(target, own.id());
    const auto parented = ui::windowInfo(target);
    journal.line("parent " + std::string(parented && parented->parent == own.id() ? "ok" : "failed"));
    bool listed = false;
    for (ui::WindowId w = ui::firstWindow(); w != 0; w = ui::nextWindow(w))
        listed = listed || w == target;
    journal.line(std::string("top-level ") + (listed ? "yes" : "no"));
    ui::setParent(target, 0);
    journal.line(
        "owner " + std::string(info && info->processId != kv::kernel::currentProcessId() ? "other" : "self"));
    journal.line("answer " + std::to_string(ui::sendMessage(target, pingMessage, 20, 0)));
    // Once another process replaces the procedure, the owner hears nothing more for that window.
    const std::uint32_t previous = ui::setWindowLong(target, ui::windowLong::procedure, 0x1234);
    ui::postMessage(target, pingMessage + 10, 0, 0);
    journal.line("replaced " + std::string(previous == info->procedure ? "own" : "other") + " answer "
        + std::to_string(ui::sendMessage(target, pingMessage, 21, 0)));
    return 0;
}

int runInject()
{
    ui::keyEvent(ui::key::app1, 0);
    ui::keyEvent(ui::key::app1, ui::keyEventKeyUp | ui::keyEventSilent);
    if (!ui::unregisterFunctionKey(ui::modifier::windows, ui::key::app1))
        return 50;
    ui::keyEvent(ui::key::app1, 0);
    ui::keyEvent(ui::key::app1, ui::keyEventKeyUp);
    return 0;
}

int runNonsense(const std::string& kind)
{
    auto* connection = kv::kernel::DeviceConnection::current();
    if (!connection)
        return 60;
    if (kind == "relation")
        connection->call(kv::ipc::GetRelatedWindow { 0, 9 });
    else
        connection->call(kv::ipc::AwaitSendResult { 77, 0, 0 });
    return 61; // still connected: devd let it pass
}

int runPoke(const std::vector<std::string>& args)
{
    if (args.size() != 4 && args.size() != 5)
        return 40;
    Journal journal(args[1]);
    const auto target = static_cast<ui::WindowId>(std::stoul(args[2]));
    const auto count = std::stoul(args[3]);
    std::string posts = "post 0 of " + args[3];
    for (unsigned long i = 0; i < count; ++i)
        if (!ui::postMessage(target, ui::message::user, 0, 0)) {
            posts = "post failed at " + std::to_string(i) + " with " + std::to_string(ui::lastError());
            break;
        }
    journal.line(posts);
    if (args.size() == 4)
        return 0;
    ui::sendMessage(target, ui::message::user, 0, 0);
    journal.line("send " + std::to_string(ui::lastError()));
    ui::setWindowPos(target, 0, kv::gfx::Rect::fromSize(0, 0, 10, 10), 0);
    journal.line("move " + std::to_string(ui::lastError()));
    ui::showWindow(target, ui::show);
    journal.line("show " + std::to_string(ui::lastError()));
    ui::setTimer(target, 1, 100);
    journal.line("timer " + std::to_string(ui::lastError()));
    return 0;
}

} // namespace

int main()
{
    const auto args = words(kv::kernel::commandLine());
    if (args.size() == 1 && args[0] == "inject")
        return runInject();
    if (args.size() < 2)
        return 1;
    if (args[0] == "window")
        return runWindow(args);
    if (args[0] == "pingpong")
        return runPingPong(args);
    if (args[0] == "repaint")
        return runRepaint(args);
    if (args[0] == "resize")
        return runResize(args);
    if (args[0] == "remote")
        return runRemote(args);
    if (args[0] == "act")
        return runAct(args);
    if (args[0] == "poke")
        return runPoke(args);
    if (args[0] == "nonsense")
        return runNonsense(args[1]);
    return 2;
}
