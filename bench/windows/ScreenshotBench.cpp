// Composing the 480 × 640 screen from three overlapping window surfaces and writing it as PNG,
// as `devctl screenshot` does, against the floor: writing the same PNG of an already composed
// frame, and a memcpy of one frame.

#include "emulator/devd/ScreenComposer.h"
#include "platform/gfx/PngWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace kv::devd;

constexpr int screenWidth = 480, screenHeight = 640;

// The scene the benchmarks compose. A surface is stored under the id its window was given, so the
// two tables belong together and go to composeScreen as a pair.
struct Desk {
    WindowTable windows;
    SurfaceStore surfaces;

    Desk()
    {
        // Each rect is x, y, width, height. The first window covers the whole screen, the second
        // lies inside it, and the third ends at 560 + 80 = 640, the bottom edge.
        const struct {
            kv::ipc::WireRect rect;
            kv::gfx::Pixel colour;
        } layout[] = { { { 0, 0, 480, 640 }, 0x00C06030 }, { { 40, 80, 400, 300 }, 0x004040E0 },
            { { 0, 560, 480, 80 }, 0x0040C040 } };
        for (const auto& [rect, colour] : layout) {
            kv::ipc::CreateWindow request;
            request.rect = rect;
            request.style = 0x10000000; // visible
            DeviceWindow& window = windows.create(1, 1, request);
            surfaces.resize(window.id, rect.width, rect.height);
            const kv::gfx::Surface pixels = surfaces.find(window.id)->pixels();
            // The fill must come before the dots, which are drawn over it. Their first column
            // shifts by one per dotted row: y = 0 starts at x = 0, y = 7 at x = 1, and y = 35 is
            // back at 0.
            pixels.fill(pixels.bounds(), colour);
            // Some detail, so the PNG is not all flat colour.
            for (int y = 0; y < pixels.height(); y += 7)
                for (int x = (y / 7) % 5; x < pixels.width(); x += 5)
                    pixels.set(x, y, 0x00202020);
        }
    }
};

// The process id keeps runs at the same time apart. Benchmarks of one run share the name, so each
// removes the file after its loop.
std::filesystem::path outputFile()
{
    return std::filesystem::temp_directory_path()
        / ("kv-screenshot-bench-" + std::to_string(::getpid()) + ".png");
}

void composeAndWritePng(benchmark::State& state)
{
    Desk desk;
    const auto file = outputFile();
    for (auto _ : state) {
        const kv::gfx::Bitmap screen = composeScreen(desk.windows, desk.surfaces, screenWidth, screenHeight);
        if (!kv::gfx::writePngFile(file, screen.surface()))
            state.SkipWithError("cannot write");
    }
    std::filesystem::remove(file);
}

void composeOnly(benchmark::State& state)
{
    Desk desk;
    for (auto _ : state)
        benchmark::DoNotOptimize(composeScreen(desk.windows, desk.surfaces, screenWidth, screenHeight));
}

// Composes once before the loop, so only the PNG encoding and the file write are timed.
void writePngOfComposedFrame(benchmark::State& state)
{
    Desk desk;
    const kv::gfx::Bitmap screen = composeScreen(desk.windows, desk.surfaces, screenWidth, screenHeight);
    const auto file = outputFile();
    for (auto _ : state)
        if (!kv::gfx::writePngFile(file, screen.surface()))
            state.SkipWithError("cannot write");
    std::filesystem::remove(file);
}

void memcpyFrame(benchmark::State& state)
{
    // Both frames are allocated and filled before timing starts: 480 * 640 = 307,200 pixels.
    std::vector<kv::gfx::Pixel> from(screenWidth * screenHeight, 1), to(screenWidth * screenHeight);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(kv::gfx::Pixel));
        benchmark::DoNotOptimize(to.data());
    }
}

BENCHMARK(composeAndWritePng)->Unit(benchmark::kMillisecond);
BENCHMARK(composeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(writePngOfComposedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(memcpyFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
