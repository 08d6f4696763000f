/*
 * Keeps the process's current screen behind a mutex and makes drawing contexts over a screen's
 * pixels. Screens are handed out with shared ownership, so a caller that still holds the former
 * one after setCurrent goes on drawing into that one. The lock covers only the exchange of the
 * pointer, not the drawing.
 */
#include "platform/gfx/Screen.h"

#include <mutex>

namespace kv::gfx {

namespace {

    std::mutex& currentMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    std::shared_ptr<Screen>& currentScreen()
    {
        static std::shared_ptr<Screen> screen;
        return screen;
    }

} // namespace

std::shared_ptr<Screen> Screen::create(int width, int height, int dpiX, int dpiY)
{
    // A resolution of zero or less gives null too, just like a size that Bitmap::create refuses.
    if (dpiX <= 0 || dpiY <= 0)
        return nullptr;
    Bitmap pixels = Bitmap::create(width, height);
    if (!pixels)
        return nullptr;
    DeviceCaps caps { dpiX, dpiY, width, height, 32 };
    return std::shared_ptr<Screen>(new Screen(std::move(pixels), caps));
}

std::shared_ptr<Screen> Screen::current()
{
    std::lock_guard lock(currentMutex());
    auto& screen = currentScreen();
    // Made on first use, and again after setCurrent(nullptr); the held lock keeps two threads from
    // each making a different default.
    if (!screen)
        screen = create(480, 640, 192, 192);
    return screen;
}

void Screen::setCurrent(std::shared_ptr<Screen> screen)
{
    std::lock_guard lock(currentMutex());
    currentScreen() = std::move(screen);
}

DeviceContext Screen::context(DamageSink damage) const
{
    return DeviceContext::forSurface(
        pixels_.surface(), caps_, pixels_.surface().bounds(), std::move(damage), pixels_);
}

} // namespace kv::gfx
