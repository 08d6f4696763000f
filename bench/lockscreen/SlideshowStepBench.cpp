// One slideshow step of the locked screen at 480 × 640: the next image of the background list, a
// 2-megapixel JPEG made when the benchmark starts, decoded, stretched over the screen and copied
// into the window's surface, with the settings read from a registry as the step reads them. The
// goal is a step within 60 ms.

#include "app/lockscreen/CaptureBuffers.h"
#include "common/PathList.h"
#include "common/Settings.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Screen.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/Registry.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kv::gfx;

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kDpi = 192;
// 2 megapixels in a camera's 4:3.
constexpr int kImageWidth = 1632;
constexpr int kImageHeight = 1224;

// A photograph-like picture: smooth gradients with fine detail, so the file is of a camera's size.
void writeJpeg(const std::filesystem::path& file, int seed)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        std::abort();
    jpeg_compress_struct compress {};
    jpeg_error_mgr errors {};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    jpeg_stdio_dest(&compress, out);
    compress.image_width = kImageWidth;
    compress.image_height = kImageHeight;
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, 85, TRUE);
    jpeg_start_compress(&compress, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(kImageWidth) * 3);
    unsigned noise = static_cast<unsigned>(seed) * 2654435761u + 1;
    while (compress.next_scanline < compress.image_height) {
        const int y = static_cast<int>(compress.next_scanline);
        for (int x = 0; x < kImageWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = static_cast<int>((noise >> 16) & 15);
            row[x * 3 + 0] = static_cast<JSAMPLE>((x * 255 / kImageWidth + grain + seed * 40) & 255);
            row[x * 3 + 1] = static_cast<JSAMPLE>((y * 255 / kImageHeight + grain) & 255);
            row[x * 3 + 2]
                = static_cast<JSAMPLE>(((x + y) * 255 / (kImageWidth + kImageHeight) + grain) & 255);
        }
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    std::fclose(out);
}

// A device root with two such images and a registry asking for stretched background images.
class SlideshowDevice {
public:
    SlideshowDevice()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-bench-slideshow-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        std::filesystem::create_directory(folder_ / "root");
        kv::kernel::setDeviceRoots({ folder_ / "root", {} });
        kv::kernel::setRegistryPath((folder_ / "registry.db").string());
        kv::Settings settings;
        settings.SetUseBackground(true);
        settings.SetFillScreen(true);
        for (int i = 0; i < 2; ++i) {
            const std::string name = "photo" + std::to_string(i) + ".jpg";
            writeJpeg(folder_ / "root" / name, i);
            images.add(u"\\photo" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".jpg");
        }
        images.setFlag(1);
        fileBytes = static_cast<double>(std::filesystem::file_size(folder_ / "root" / "photo0.jpg"));
    }
    ~SlideshowDevice()
    {
        kv::kernel::setRegistryPath("");
        kv::kernel::setDeviceRoots({});
        std::filesystem::remove_all(folder_);
    }

    kv::PathList images;
    double fileBytes = 0;

private:
    std::filesystem::path folder_;
};

void BM_SlideshowStep(benchmark::State& state)
{
    Screen::setCurrent(Screen::create(kWidth, kHeight, kDpi, kDpi));
    SlideshowDevice device;
    std::vector<Pixel> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    Surface surface(pixels.data(), kWidth, kHeight, kWidth);
    DeviceContext window = DeviceContext::forSurface(
        surface, DeviceCaps { kDpi, kDpi, kWidth, kHeight, 32 }, surface.bounds(), [](const Rect&) {});
    kv::CaptureBuffers buffers;
    buffers.create(kWidth, kHeight);
    for (auto _ : state) {
        // Each step moves to the other image, so each one decodes its file anew.
        buffers.prepareBackground(device.images, 0, false);
        buffers.copyBackground(window, surface.bounds());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    // A step that drew no image would leave the screen picture (black here) or white.
    const Pixel middle = pixels[static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2] & kPixelMask;
    state.counters["imageShown"] = middle != 0 && middle != 0xFFFFFF ? 1 : 0;
    state.counters["jpegBytes"] = device.fileBytes;
}
BENCHMARK(BM_SlideshowStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
