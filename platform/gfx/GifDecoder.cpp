// GIF through giflib, record by record, so that only the first frame is ever decoded and its
// size is checked before anything is allocated for it.

#include "platform/gfx/ImageDecoder.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace kv::gfx {

namespace {

    // The read position must stay within the bytes, since readFromMemory subtracts it from their
    // size without a sign.
    struct MemoryReader {
        std::span<const std::uint8_t> bytes;
        std::size_t position = 0;
    };

    int readFromMemory(GifFileType* gif, GifByteType* buffer, int count)
    {
        auto* reader = static_cast<MemoryReader*>(gif->UserData);
        if (count <= 0)
            return 0;
        const std::size_t available = reader->bytes.size() - reader->position;
        // Near the end this gives fewer bytes than asked, or 0, which giflib treats as a read
        // failure.
        const std::size_t taken = std::min(available, static_cast<std::size_t>(count));
        std::memcpy(buffer, reader->bytes.data() + reader->position, taken);
        reader->position += taken;
        return static_cast<int>(taken);
    }

    struct GifCloser {
        void operator()(GifFileType* gif) const
        {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
    };

    Pixel colorAt(const ColorMapObject* map, int index)
    {
        // A missing map or an index beyond its colours gives black instead of reading outside the
        // table.
        if (!map || index < 0 || index >= map->ColorCount)
            return 0;
        const GifColorType& c = map->Colors[index];
        return (Pixel { c.Red } << 16) | (Pixel { c.Green } << 8) | c.Blue;
    }

    // Expects the image descriptor to have been read already, with the pixel lines next in the
    // stream.
    Bitmap decodeFirstFrame(GifFileType* gif, const ImageLimits& limits)
    {
        const GifImageDesc& frame = gif->Image;
        if (!limits.allows(frame.Width, frame.Height))
            return Bitmap {};
        // The frame's own colour map takes precedence over the global one.
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!map)
            return Bitmap {};
        Bitmap canvas = Bitmap::create(gif->SWidth, gif->SHeight);
        if (!canvas)
            return Bitmap {};
        const Surface out = canvas.surface();
        // The frame may cover only part of the canvas, so the rest shows the background colour, or
        // black without a global map.
        out.fill(out.bounds(), colorAt(gif->SColorMap, gif->SBackGroundColor));

        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
        std::vector<int> rowOrder;
        rowOrder.reserve(static_cast<std::size_t>(frame.Height));
        // Interlaced lines arrive in four passes. For a height of 10 the order is 0, 8, then 4,
        // then 2, 6, then 1, 3, 5, 7, 9.
        if (frame.Interlace) {
            constexpr int starts[] = { 0, 4, 2, 1 };
            constexpr int steps[] = { 8, 8, 4, 2 };
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < frame.Height; y += steps[pass])
                    rowOrder.push_back(y);
        } else {
            for (int y = 0; y < frame.Height; ++y)
                rowOrder.push_back(y);
        }
        for (int y : rowOrder) {
            // Each line must be read even when it falls outside the canvas, because the next call
            // continues from there. A truncated frame gives no image, not a partial one.
            if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK)
                return Bitmap {};
            const int canvasY = frame.Top + y;
            if (canvasY < 0 || canvasY >= out.height())
                continue;
            Pixel* target = out.row(canvasY);
            for (int x = 0; x < frame.Width; ++x) {
                const int canvasX = frame.Left + x;
                // A frame may reach past the logical screen, so pixels beyond the canvas are
                // dropped.
                if (canvasX >= 0 && canvasX < out.width())
                    target[canvasX] = colorAt(map, line[static_cast<std::size_t>(x)]);
            }
        }
        return canvas;
    }

} // namespace

Bitmap decodeGif(std::span<const std::uint8_t> bytes, const ImageLimits& limits)
{
    if (bytes.empty() || bytes.size() > limits.maxFileBytes)
        return Bitmap {};
    // Declared before the GIF handle, so it outlives the handle that keeps a pointer to it.
    MemoryReader reader { bytes, 0 };
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readFromMemory, &error));
    // This checks the canvas size; the frame's size is known only later and is checked separately.
    if (!gif || !limits.allows(gif->SWidth, gif->SHeight))
        return Bitmap {};
    // Skips extensions until the first image descriptor; a file that ends before one gives no
    // image.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK)
            return Bitmap {};
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            if (DGifGetImageDesc(gif.get()) != GIF_OK)
                return Bitmap {};
            return decodeFirstFrame(gif.get(), limits);
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif.get(), &code, &extension) != GIF_OK)
                return Bitmap {};
            // All sub-blocks of an extension must be consumed before the next record type can be
            // read.
            while (extension) {
                if (DGifGetExtensionNext(gif.get(), &extension) != GIF_OK)
                    return Bitmap {};
            }
            break;
        }
        default:
            return Bitmap {};
        }
    }
}

} // namespace kv::gfx
