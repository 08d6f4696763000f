// Repaints of the locked screen at 480 × 640 against memcpy of one frame, in the same run: the
// background alone (copied into the window's surface, as every paint does), and the background with
// the status display over it (battery and memory corners, time, date and four counter icons, with
// the settings read from a registry as every paint reads them). The goal is a repaint within 15
// frame copies.

#include "app/lockscreen/CaptureBuffers.h"
#include "app/lockscreen/LockDialog.h"
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/SkinStore.h"
#include "app/monitor/NotificationMonitor.h"
#include "app/res/ProgramResources.h"
#include "common/PathList.h"
#include "common/Settings.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Screen.h"
#include "platform/kernel/Registry.h"
#include "platform/ui/ResourceTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kv::gfx;

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kDpi = 192;
constexpr std::size_t kFramePixels = static_cast<std::size_t>(kWidth) * kHeight;

// A window's surface of the screen's size, with its damage reported as the window's paint reports
// it, and the locked screen's background ready to be copied into it.
class WindowSurface {
public:
    WindowSurface()
        : pixels_(kFramePixels)
        , surface_(pixels_.data(), kWidth, kHeight, kWidth)
        , context_(DeviceContext::forSurface(surface_, DeviceCaps { kDpi, kDpi, kWidth, kHeight, 32 },
              surface_.bounds(), [this](const Rect& area) { damage_ = damage_.unite(area); }))
    {
        buffers_.create(kWidth, kHeight);
        buffers_.prepareBackground(noImages_, 0, false);
    }
    DeviceContext& context() { return context_; }
    const Pixel* data() const { return pixels_.data(); }
    void copyBackground() { buffers_.copyBackground(context_, surface_.bounds()); }

private:
    kv::PathList noImages_;
    kv::CaptureBuffers buffers_;
    std::vector<Pixel> pixels_;
    Surface surface_;
    Rect damage_;
    DeviceContext context_;
};

// The settings of a locked screen that shows everything, in a registry of its own.
class ShowEverything {
public:
    ShowEverything()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-bench-status-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        kv::kernel::setRegistryPath((folder_ / "registry.db").string());
        kv::Settings settings;
        settings.SetShowAlarm(true);
        settings.SetShowEmail(true);
        settings.SetShowMessage(true);
        settings.SetShowCallInf(true);
        settings.SetShowShadow(true);
        settings.SetTextColor(0x0000FFFF);
    }
    ~ShowEverything()
    {
        kv::kernel::setRegistryPath("");
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path folder_;
};

// The locked screen as far as its status display sees it, with the free memory measured.
class MeasuredLockDialog : public kv::LockDialog {
public:
    MeasuredLockDialog() { onTimer(memoryTimer); }
};

void BM_LockScreenFullRepaint(benchmark::State& state)
{
    WindowSurface window;
    for (auto _ : state) {
        window.copyBackground();
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LockScreenFullRepaint);

void BM_LockScreenRepaintWithStatus(benchmark::State& state)
{
    Screen::setCurrent(Screen::create(kWidth, kHeight, kDpi, kDpi));
    kv::setDisplayDpi({ kDpi, kDpi });
    kv::ui::setProgramResources(kv::res::programResources());
    kv::SkinStore::global().loadBuiltin();
    const ShowEverything settings;
    kv::NotificationMonitor monitor;
    monitor.setCounts({ 2, 3, 14 }, 1);
    MeasuredLockDialog dialog;
    dialog.setNotificationMonitor(&monitor);
    kv::StatusDisplay status(dialog);
    status.createFonts();
    WindowSurface window;
    for (auto _ : state) {
        window.copyBackground();
        status.Draw(window.context());
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    // How much the status display covers, so that a figure without it shows as such.
    window.copyBackground();
    const std::vector<Pixel> background(window.data(), window.data() + kFramePixels);
    status.Draw(window.context());
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < kFramePixels; ++i)
        drawn += window.data()[i] != background[i];
    state.counters["statusPixels"] = static_cast<double>(drawn);
    kv::SkinStore::global().unload();
}
BENCHMARK(BM_LockScreenRepaintWithStatus);

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<Pixel> from(kFramePixels, 0x123456), to(kFramePixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFramePixels * sizeof(Pixel));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame);

} // namespace

BENCHMARK_MAIN();
