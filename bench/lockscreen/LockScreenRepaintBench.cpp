// A full repaint of the locked screen at 480 × 640 (its background copied into the window's
// surface, as every paint does) against memcpy of one frame, in the same run. The goal is a
// repaint within 15 frame copies.

#include "app/lockscreen/CaptureBuffers.h"
#include "platform/gfx/DeviceContext.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace kv::gfx;

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr std::size_t kFramePixels = static_cast<std::size_t>(kWidth) * kHeight;

void BM_LockScreenFullRepaint(benchmark::State& state)
{
    kv::CaptureBuffers buffers;
    buffers.create(kWidth, kHeight);
    buffers.prepareBackground(0, false);
    // The window's surface, with its damage reported as the window's paint reports it.
    std::vector<Pixel> window(kFramePixels);
    const Surface surface(window.data(), kWidth, kHeight, kWidth);
    Rect damage;
    DeviceContext context = DeviceContext::forSurface(surface, DeviceCaps { 192, 192, kWidth, kHeight, 32 },
        surface.bounds(), [&damage](const Rect& area) { damage = damage.unite(area); });
    for (auto _ : state) {
        buffers.copyBackground(context, surface.bounds());
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LockScreenFullRepaint);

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
