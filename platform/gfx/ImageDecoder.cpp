/*
 * Recognises an image by its leading bytes and passes it to the decoder for that format.
 * loadImageFile reads a whole file into memory and then takes the same path as decodeImage, so
 * file names and extensions play no part.
 */
#include "platform/gfx/ImageDecoder.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace kv::gfx {

namespace {

    bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic)
    {
        // The length is tested first, so input shorter than the signature is never read past its
        // end.
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    }

} // namespace

ImageFormat detectImageFormat(std::span<const std::uint8_t> bytes)
{
    if (startsWith(bytes, { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A }))
        return ImageFormat::Png;
    if (startsWith(bytes, { 0xFF, 0xD8, 0xFF }))
        return ImageFormat::Jpeg;
    if (startsWith(bytes, { 'G', 'I', 'F', '8', '7', 'a' })
        || startsWith(bytes, { 'G', 'I', 'F', '8', '9', 'a' }))
        return ImageFormat::Gif;
    if (startsWith(bytes, { 'B', 'M' }))
        return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

Bitmap decodeImage(std::span<const std::uint8_t> bytes, const ImageLimits& limits)
{
    // Applied here too, since callers may pass bytes that did not come through loadImageFile.
    if (bytes.size() > limits.maxFileBytes)
        return Bitmap {};
    switch (detectImageFormat(bytes)) {
    case ImageFormat::Bmp:
        return decodeBmp(bytes, limits);
    case ImageFormat::Png:
        return decodePng(bytes, limits);
    case ImageFormat::Jpeg:
        return decodeJpeg(bytes, limits);
    case ImageFormat::Gif:
        return decodeGif(bytes, limits);
    case ImageFormat::Unknown:
        break;
    }
    return Bitmap {};
}

Bitmap loadImageFile(const std::filesystem::path& file, const ImageLimits& limits)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (error || size > limits.maxFileBytes)
        return Bitmap {};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Bitmap {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read, for example when the file shrank after its size was taken, gives no image.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
        return Bitmap {};
    return decodeImage(bytes, limits);
}

} // namespace kv::gfx
