/*
 * Walks the chunks of a RIFF/WAVE file through a ReadAt callback and derives the playing time from
 * the data chunk's size. The memory and file overloads wrap their source in such a callback and
 * hand over its size, so the structure checks live in one place. The format chunk must come before
 * the data chunk, whose header ends the walk; later chunks are not looked at. Each refusal fills
 * failure, which success leaves as it was.
 */
#include "platform/shell/WaveFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace kv::shell {

namespace {

    constexpr std::uint16_t formatPcm = 1;
    constexpr std::uint32_t formatChunkMinimum = 16;

    std::uint16_t le16(const std::uint8_t* bytes)
    {
        return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    }

    // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more shifted
    // by 24 would not fit a signed int.
    std::uint32_t le32(const std::uint8_t* bytes)
    {
        return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8)
            | (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    }

    bool tagIs(const std::uint8_t* bytes, const char* tag)
    {
        return std::memcmp(bytes, tag, 4) == 0;
    }

    // The tag comes from the file and goes into a failure message, so bytes outside printable
    // ASCII turn into '?'.
    std::string tagText(const std::uint8_t* bytes)
    {
        std::string text;
        for (int i = 0; i < 4; ++i)
            text += bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : '?';
        return text;
    }

    // A short read counts as a failure, so that no half-filled buffer gets parsed.
    template<std::size_t N>
    bool readExactly(const ReadAt& read, std::uint64_t offset, std::array<std::uint8_t, N>& into)
    {
        return read(offset, into) == N;
    }

    // Fills failure with the first rule broken. Passing guarantees a frame of 1, 2 or 4 bytes and
    // a nonzero rate, both of which readWaveFormat later divides by.
    bool checkFormat(const WaveFormat& format, std::uint16_t tag, std::uint32_t byteRate,
        std::uint16_t blockAlign, std::string& failure)
    {
        if (tag != formatPcm) {
            failure = "not PCM (format tag " + std::to_string(tag) + ")";
            return false;
        }
        if (format.channels != 1 && format.channels != 2) {
            failure = std::to_string(format.channels) + " channels (1 or 2 play)";
            return false;
        }
        if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
            failure = std::to_string(format.bitsPerSample) + "-bit samples (8 or 16 play)";
            return false;
        }
        if (format.samplesPerSecond == 0) {
            failure = "a sample rate of 0";
            return false;
        }
        const std::uint32_t frameBytes = format.channels * format.bitsPerSample / 8u;
        // 16-bit stereo at 22050 Hz has 4-byte frames, so the byte rate must be 88200. The product
        // is taken in 64 bits so that a huge rate cannot wrap around to a matching value.
        if (blockAlign != frameBytes
            || std::uint64_t { byteRate } != std::uint64_t { format.samplesPerSecond } * frameBytes) {
            failure = "block size or byte rate does not match the sample format";
            return false;
        }
        return true;
    }

} // namespace

std::string WaveFormat::describe() const
{
    return "PCM " + std::to_string(bitsPerSample) + "-bit " + (channels == 1 ? "mono" : "stereo") + " "
        + std::to_string(samplesPerSecond) + " Hz";
}

std::optional<WaveFormat> readWaveFormat(const ReadAt& read, std::uint64_t size, std::string& failure)
{
    std::array<std::uint8_t, 12> riff {};
    if (size < riff.size() || !readExactly(read, 0, riff)) {
        failure = "too short for a RIFF header";
        return std::nullopt;
    }
    if (!tagIs(riff.data(), "RIFF") || !tagIs(riff.data() + 8, "WAVE")) {
        failure = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    // The size field leaves out the 8 bytes of tag and size at the front; 64-bit arithmetic keeps
    // a value near the 32-bit limit from wrapping below the file size. A file longer than riffEnd
    // passes, and its tail is ignored.
    const std::uint64_t riffEnd = 8 + std::uint64_t { le32(riff.data() + 4) };
    if (riffEnd > size) {
        failure = "truncated: the RIFF chunk claims " + std::to_string(riffEnd) + " bytes, the file has "
            + std::to_string(size);
        return std::nullopt;
    }

    std::optional<WaveFormat> format;
    std::uint64_t position = riff.size();
    // Fewer than 8 bytes left cannot hold a chunk header and end the walk without an error of
    // their own.
    while (position + 8 <= riffEnd) {
        std::array<std::uint8_t, 8> header {};
        if (!readExactly(read, position, header)) {
            failure = "cannot read the chunk at " + std::to_string(position);
            return std::nullopt;
        }
        const std::uint32_t chunkSize = le32(header.data() + 4);
        const std::uint64_t body = position + header.size();
        if (body + chunkSize > riffEnd) {
            failure = "chunk '" + tagText(header.data()) + "' runs past the end of the file";
            return std::nullopt;
        }
        if (tagIs(header.data(), "fmt ")) {
            if (format) {
                failure = "two format chunks";
                return std::nullopt;
            }
            std::array<std::uint8_t, formatChunkMinimum> fields {};
            // A longer format chunk is accepted: its first 16 bytes are used and the walk skips
            // the rest by chunkSize.
            if (chunkSize < formatChunkMinimum || !readExactly(read, body, fields)) {
                failure = "format chunk of " + std::to_string(chunkSize) + " bytes";
                return std::nullopt;
            }
            WaveFormat parsed;
            parsed.channels = le16(fields.data() + 2);
            parsed.samplesPerSecond = le32(fields.data() + 4);
            parsed.bitsPerSample = le16(fields.data() + 14);
            if (!checkFormat(
                    parsed, le16(fields.data()), le32(fields.data() + 8), le16(fields.data() + 12), failure))
                return std::nullopt;
            format = parsed;
        } else if (tagIs(header.data(), "data")) {
            if (!format) {
                failure = "samples before the format chunk";
                return std::nullopt;
            }
            const std::uint32_t frameBytes = format->channels * format->bitsPerSample / 8u;
            if (chunkSize % frameBytes != 0) {
                failure = "the samples do not end on a whole frame";
                return std::nullopt;
            }
            const std::uint64_t frames = chunkSize / frameBytes;
            format->dataBytes = chunkSize;
            // Adding the rate minus 1 before dividing rounds up: 22051 frames at 22050 Hz give
            // 22073049 / 22050, so 1001 ms, where plain division would give 1000.
            format->durationMs = static_cast<std::uint32_t>(
                (frames * 1000 + format->samplesPerSecond - 1) / format->samplesPerSecond);
            return format;
        }
        // Chunks are padded to an even length.
        position = body + chunkSize + (chunkSize & 1u);
    }
    failure = format ? "no samples (no data chunk)" : "no format chunk";
    return std::nullopt;
}

std::optional<WaveFormat> readWaveFormat(std::span<const std::uint8_t> bytes, std::string& failure)
{
    const ReadAt read = [bytes](std::uint64_t offset, std::span<std::uint8_t> into) -> std::size_t {
        // Returning early also keeps the subtraction below from wrapping.
        if (offset >= bytes.size())
            return 0;
        const std::size_t count = std::min<std::uint64_t>(into.size(), bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, into.begin());
        return count;
    };
    return readWaveFormat(read, bytes.size(), failure);
}

std::optional<WaveFormat> readWaveFile(const std::filesystem::path& hostPath, std::string& failure)
{
    std::ifstream in(hostPath, std::ios::binary);
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(hostPath, error);
    if (!in || error) {
        failure = "cannot read the file";
        return std::nullopt;
    }
    const ReadAt read = [&in](std::uint64_t offset, std::span<std::uint8_t> into) -> std::size_t {
        // A short read leaves the end and fail flags set, and with them set the next read would
        // fail; clearing them makes each call independent.
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
        return static_cast<std::size_t>(in.gcount());
    };
    return readWaveFormat(read, size, failure);
}

} // namespace kv::shell
