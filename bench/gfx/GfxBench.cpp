// Full-screen copies at the VGA size against memcpy of one frame in the same run, and a line
// of text drawn with a warm glyph cache.

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/Screen.h"
#include "tests/platform/gfx/ImageFixtures.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace kv::gfx;

constexpr int kWidth = 480;
constexpr int kHeight = 640;
// 480 by 640 is 307,200 pixels; the cast makes the whole product be computed as size_t.
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kWidth) * kHeight * sizeof(Pixel);

// A screen and a full-screen memory frame to copy from, a quarter of it key-coloured.
struct Frames {
    // Members are built in the order they are declared, and each context needs the one above it,
    // so this order must stay.
    std::shared_ptr<Screen> screen = Screen::create(kWidth, kHeight, 192, 192);
    DeviceContext screenDc = screen->context();
    DeviceContext memory = DeviceContext::createCompatible(&screenDc);
    Bitmap frame = Bitmap::create(kWidth, kHeight);

    Frames()
    {
        // Selecting the bitmap makes the memory context read from frame, whose pixels are filled
        // in below.
        memory.selectBitmap(frame);
        const Surface s = frame.surface();
        // The key colour runs in diagonals: row 0 has it at x = 0, 4, 8 and row 1 at x = 3, 7, 11.
        // Skipped pixels thus never form long runs.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                s.set(x, y,
                    (x + y) % 4 == 0 ? toPixel(0x7B7B00)
                                     : static_cast<Pixel>(x * 977 + y * 131) & kPixelMask);
    }
};

// Counts the bytes of one destination frame per iteration, so the copies can be compared directly
// with memcpy, even when the source is smaller.
void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<Pixel> from(kFrameBytes / sizeof(Pixel), 0x123456), to(kFrameBytes / sizeof(Pixel));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        // Makes the compiler assume the memory is read afterwards, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_MemcpyFrame);

void BM_FullScreenSourceCopy(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        f.screenDc.bitBlt(0, 0, kWidth, kHeight, f.memory, 0, 0, rop::SourceCopy);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_FullScreenSourceCopy);

void BM_FullScreenTransparentCopy(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        // The last argument must be the key colour that Frames writes, or no pixel would be
        // skipped.
        f.screenDc.transparentBlt(0, 0, kWidth, kHeight, f.memory, 0, 0, kWidth, kHeight, 0x7B7B00);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_FullScreenTransparentCopy);

void BM_FullScreenStretchFromQvga(benchmark::State& state)
{
    Frames f;
    for (auto _ : state) {
        // A 240 by 320 corner of the frame is doubled each way, so one source pixel covers four on
        // the screen.
        f.screenDc.stretchBlt(
            0, 0, kWidth, kHeight, f.memory, 0, 0, kWidth / 2, kHeight / 2, rop::SourceCopy);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_FullScreenStretchFromQvga);

void BM_DrawTextLineWarmCache(benchmark::State& state)
{
    Frames f;
    // The height is 24 scaled from 96 to the screen's 192 dots per inch, with 48 added for
    // rounding: 4656 / 96 gives 48. The minus sign asks for character height, as in Win32.
    f.screenDc.selectFont(Font::create(
        FontDescription { u"Tahoma", -((24 * 192 + 48) / 96), 700, true, FontQuality::ClearType, 0x20 }));
    f.screenDc.setBackgroundMode(BackgroundMode::Transparent);
    Rect line { 0, 100, kWidth, 160 };
    f.screenDc.drawText(u"Wednesday, 16 December 2026", line, 37); // warms the cache
    for (auto _ : state) {
        // Each pass gets its own rectangle, so a change made by drawText cannot carry over into
        // the next.
        Rect r = line;
        benchmark::DoNotOptimize(f.screenDc.drawText(u"Wednesday, 16 December 2026", r, 37));
    }
}
BENCHMARK(BM_DrawTextLineWarmCache);

void BM_DecodeSkinBackgroundJpeg(benchmark::State& state)
{
    const auto jpeg = fixtures::makeJpeg(fixtures::testPattern(480, 600, 200), 85);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeImage(jpeg));
    // This rate counts compressed bytes, so it cannot be set beside the frame copies above.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * jpeg.size()));
}
BENCHMARK(BM_DecodeSkinBackgroundJpeg);

} // namespace

BENCHMARK_MAIN();
