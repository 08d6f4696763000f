// JPEG through libjpeg-turbo. Its errors arrive by longjmp, so everything between the jump
// target and libjpeg is plain C data: the one function that calls setjmp owns no objects with
// destructors, and the bitmap it fills lives in its caller's frame.

#include "platform/gfx/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace kv::gfx {

namespace {

    // Libjpeg's own allocations are capped too: a hostile progressive file cannot ask for more.
    constexpr long kMaxDecoderMemory = 192L * 1024 * 1024;

    struct ErrorManager {
        jpeg_error_mgr base;
        std::jmp_buf jump;
        bool truncated;
    };

    [[noreturn]] void failDecoding(j_common_ptr info)
    {
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
    }

    void noteWarning(j_common_ptr info, int level)
    {
        auto* errors = reinterpret_cast<ErrorManager*>(info->err);
        if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
            errors->truncated = true;
    }

    void discardMessage(j_common_ptr)
    {
    }

    // Decodes into *out; false on any failure. Only C objects live in this frame.
    bool runDecoder(const std::uint8_t* data, std::size_t size, const ImageLimits* limits, Bitmap* out)
    {
        jpeg_decompress_struct info;
        ErrorManager errors;
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = failDecoding;
        errors.base.emit_message = noteWarning;
        errors.base.output_message = discardMessage;
        errors.truncated = false;
        if (setjmp(errors.jump)) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = kMaxDecoderMemory;
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        jpeg_read_header(&info, TRUE);
        if (!limits->allows(info.image_width, info.image_height)) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        if (info.output_components != 3 || !limits->allows(info.output_width, info.output_height)) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        *out = Bitmap::create(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
        if (!*out) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        const Surface surface = out->surface();
        JSAMPARRAY line = (*info.mem->alloc_sarray)(
            reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 3, 1);
        while (info.output_scanline < info.output_height && !errors.truncated) {
            const int y = static_cast<int>(info.output_scanline);
            if (jpeg_read_scanlines(&info, line, 1) != 1)
                break;
            Pixel* target = surface.row(y);
            for (int x = 0; x < surface.width(); ++x) {
                const JSAMPLE* p = line[0] + x * 3;
                target[x] = (Pixel { p[0] } << 16) | (Pixel { p[1] } << 8) | p[2];
            }
        }
        const bool complete = info.output_scanline == info.output_height && !errors.truncated;
        if (complete)
            jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        return complete && !errors.truncated;
    }

} // namespace

Bitmap decodeJpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits)
{
    if (bytes.empty() || bytes.size() > limits.maxFileBytes)
        return Bitmap {};
    Bitmap result;
    if (!runDecoder(bytes.data(), bytes.size(), &limits, &result))
        return Bitmap {};
    return result;
}

} // namespace kv::gfx
