/*
 * Answers what programs ask about the platform version and the usable screen area. The version
 * follows the profile's generation, read once at construction. The work area is computed from the
 * current screen on each request until a program sets one, which then holds for every caller until
 * forgetSettings drops it.
 */
#include "emulator/devd/SystemInfoService.h"

#include "emulator/devd/MessageService.h"
#include "emulator/devd/ScreenService.h"
#include "emulator/devd/WindowManager.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/ui/MessageNumbers.h"

namespace kv::devd {

using namespace kv::ipc;

namespace {
    // The task bar across the top of the screen, in 96-dpi units.
    constexpr std::uint32_t taskBarHeight = 26;
} // namespace

SystemInfoService::SystemInfoService(
    DeviceContext& device, ScreenService& screen, WindowManager& windows, MessageService& messages)
    : device_(device)
    , screen_(screen)
    , windows_(windows)
    , messages_(messages)
{
    // Without a profile the major version keeps its default of 5.
    if (const auto& profile = device_.profile)
        majorVersion_ = profile->platformMajorVersion;
}

Answer<VersionReply> SystemInfoService::handle(const Caller&, const GetVersion&)
{
    // Generation 4 is the handheld's 4.20 (build 1081), generation 5 its 5.01 (build 1700).
    return majorVersion_ >= 5 ? VersionReply { kernel::platformIdWindowsCe, majorVersion_, 1, 1700 }
                              : VersionReply { kernel::platformIdWindowsCe, majorVersion_, 20, 1081 };
}

Answer<WorkAreaReply> SystemInfoService::handle(const Caller&, const GetWorkArea&)
{
    if (workArea_)
        return WorkAreaReply { *workArea_ };
    const DeviceScreen& screen = screen_.screen();
    // Scales the bar to the screen's dpi; adding 48, half of 96, rounds to the nearest pixel. At
    // 128 dpi, 26 units are 34.67 pixels and give 35.
    const auto bar = static_cast<std::int32_t>((taskBarHeight * screen.dpi() + 48) / 96);
    const auto width = static_cast<std::int32_t>(screen.width());
    const auto height = static_cast<std::int32_t>(screen.height());
    // The area starts below the bar and loses its height: a 320 pixel high screen at 96 dpi gives
    // top 26 and height 294.
    return WorkAreaReply { WireRect { 0, bar, width, height - bar } };
}

Answer<ErrorReply> SystemInfoService::handle(const Caller&, const SetWorkArea& request)
{
    if (request.area.width <= 0 || request.area.height <= 0)
        return ErrorReply { errorInvalidParameter };
    workArea_ = request.area;
    if (request.flags & kernel::parameterSendChange) {
        const WindowTable& windows = windows_.windows();
        // Walks a copy of the window ids and looks each one up again, so a change to the stack
        // while messages go out cannot upset the loop, and a window that is gone is skipped.
        for (std::uint32_t id : std::vector<std::uint32_t>(windows.stack()))
            if (const DeviceWindow* window = windows.find(id))
                messages_.notify(*window, ui::message::settingChange, kernel::parameterSetWorkArea, 0);
    }
    return ErrorReply {};
}

void SystemInfoService::forgetSettings()
{
    workArea_.reset();
}

} // namespace kv::devd
