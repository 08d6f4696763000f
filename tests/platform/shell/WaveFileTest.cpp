/*
 * Feeds readWaveFormat with wave files assembled in memory and checks both outcomes: a format with
 * duration, data size and description, or no format and a failure text. WaveBuilder starts as a
 * valid file and the tests change its fields, add chunks ahead of the format or patch bytes of the
 * finished file. Block size and byte rate are worked out from the other fields, so a file that
 * contradicts itself there has to be patched after it is built.
 */
#include "platform/shell/WaveFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv::shell {
namespace {

    // A wave file built chunk by chunk, so each case can break exactly one thing.
    struct WaveBuilder {
        // The defaults give one second of sound: 8000 one-byte frames at 8000 frames a second.
        std::uint16_t formatTag = 1;
        std::uint16_t channels = 1;
        std::uint32_t rate = 8000;
        std::uint16_t bits = 8;
        std::uint32_t dataBytes = 8000;
        // Whole chunks with their tag, size and any padding; build() copies them in as they are.
        std::vector<std::vector<std::uint8_t>> extraChunksBeforeFormat;

        // Low byte first, as wave files store numbers: 0x1234 is appended as 34 12. Bits above the
        // lower sixteen are dropped.
        static void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
        {
            out.push_back(static_cast<std::uint8_t>(value));
            out.push_back(static_cast<std::uint8_t>(value >> 8));
        }
        // The low half goes first, so 0x01020304 becomes 04 03 02 01.
        static void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
        {
            put16(out, value & 0xffff);
            put16(out, value >> 16);
        }
        // The tag must have at least four characters, which is why "fmt " carries its trailing
        // space; the terminating null is not written.
        static void putTag(std::vector<std::uint8_t>& out, const char* tag)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<std::uint8_t>(tag[i]));
        }

        // Bytes in one frame, a sample for each channel: 2 channels of 16 bits give 4. No channels
        // give 0.
        std::uint16_t blockAlign() const { return static_cast<std::uint16_t>(channels * bits / 8); }

        std::vector<std::uint8_t> formatChunk() const
        {
            std::vector<std::uint8_t> chunk;
            putTag(chunk, "fmt ");
            // Counts only the fields that follow, 2 + 2 + 4 + 4 + 2 + 2 bytes; with tag and size
            // the chunk takes 24.
            put32(chunk, 16);
            put16(chunk, formatTag);
            put16(chunk, channels);
            put32(chunk, rate);
            // Bytes per second, for example 44100 * 4 = 176400 for 16-bit stereo.
            put32(chunk, rate * blockAlign());
            put16(chunk, blockAlign());
            put16(chunk, bits);
            return chunk;
        }

        std::vector<std::uint8_t> build() const
        {
            std::vector<std::uint8_t> body;
            putTag(body, "WAVE");
            for (const auto& chunk : extraChunksBeforeFormat)
                body.insert(body.end(), chunk.begin(), chunk.end());
            const auto format = formatChunk();
            body.insert(body.end(), format.begin(), format.end());
            putTag(body, "data");
            put32(body, dataBytes);
            // 0x80 is silence in unsigned 8-bit samples. No padding byte follows an odd length;
            // the one-byte case below shows that the reader accepts this for the last chunk.
            body.resize(body.size() + dataBytes, 0x80);
            std::vector<std::uint8_t> file;
            putTag(file, "RIFF");
            // The RIFF size leaves out its own tag and size field, so the default file of 8044
            // bytes states 8036.
            put32(file, static_cast<std::uint32_t>(body.size()));
            file.insert(file.end(), body.begin(), body.end());
            return file;
        }
    };

    // A chunk the reader has no use for. The size field holds the bare size while an odd length
    // gets one more byte: size 5 takes 8 + 5 + 1 = 14 bytes, size 4 takes 12.
    std::vector<std::uint8_t> listChunk(std::uint32_t size)
    {
        std::vector<std::uint8_t> chunk;
        WaveBuilder::putTag(chunk, "LIST");
        WaveBuilder::put32(chunk, size);
        chunk.resize(chunk.size() + size + (size & 1), 'x');
        return chunk;
    }

    TEST(WaveFileTest, PlayableFormatsGiveTheirDuration)
    {
        struct Case {
            const char* name;
            std::uint16_t channels;
            std::uint32_t rate;
            std::uint16_t bits;
            std::uint32_t dataBytes;
            std::uint32_t durationMs;
            const char* description;
        };
        // Duration is frames over rate, rounded up to whole milliseconds: 200 bytes of 16-bit mono
        // are 100 frames, which at 11025 Hz last 9.07 ms and count as 10. A file without samples
        // is still valid and lasts 0 ms.
        const Case cases[] = {
            { "2 s of 8-bit mono", 1, 8000, 8, 16000, 2000, "PCM 8-bit mono 8000 Hz" },
            { "1 s of 16-bit stereo", 2, 44100, 16, 176400, 1000, "PCM 16-bit stereo 44100 Hz" },
            { "an odd rate rounds up", 1, 11025, 16, 2 * 100, 10, "PCM 16-bit mono 11025 Hz" },
            { "no samples at all", 2, 22050, 8, 0, 0, "PCM 8-bit stereo 22050 Hz" },
            { "one frame at 1 Hz", 1, 1, 8, 1, 1000, "PCM 8-bit mono 1 Hz" },
        };
        for (const Case& c : cases) {
            WaveBuilder builder;
            builder.channels = c.channels;
            builder.rate = c.rate;
            builder.bits = c.bits;
            builder.dataBytes = c.dataBytes;
            std::string failure;
            const auto format = readWaveFormat(builder.build(), failure);
            ASSERT_TRUE(format) << c.name << ": " << failure;
            EXPECT_EQ(format->durationMs, c.durationMs) << c.name;
            EXPECT_EQ(format->dataBytes, c.dataBytes) << c.name;
            EXPECT_EQ(format->describe(), c.description) << c.name;
        }
    }

    TEST(WaveFileTest, OtherChunksAreSkippedWithTheirPadding)
    {
        WaveBuilder builder;
        // An odd and an even size together: a reader that forgot the padding after 5 bytes would
        // look for the next tag one byte early, and one that added padding after 4 would look one
        // byte late.
        builder.extraChunksBeforeFormat = { listChunk(5), listChunk(4) };
        std::string failure;
        const auto format = readWaveFormat(builder.build(), failure);
        ASSERT_TRUE(format) << failure;
        EXPECT_EQ(format->durationMs, 1000u);
    }

    TEST(WaveFileTest, MalformedOrUnplayableFilesAreRefusedWithAReason)
    {
        using Bytes = std::vector<std::uint8_t>;
        // Only a part of the reason is compared, so the wording around it can change.
        struct Case {
            const char* name;
            std::function<Bytes()> make;
            const char* reasonContains;
        };
        // Returns a function that applies the change to a fresh builder when called, so the
        // derived fields follow the change and cases cannot affect one another.
        const auto withBuilder = [](std::function<void(WaveBuilder&)> change) {
            return [change] {
                WaveBuilder builder;
                change(builder);
                return builder.build();
            };
        };
        // Changes one byte of the finished default file and leaves the rest as it was. Setting
        // byte 28 to 0x41 turns the byte rate 8000 (0x1F40) into 8001, which no longer matches
        // rate times block size.
        const auto patched = [](std::size_t offset, std::uint8_t value) {
            return [offset, value] {
                Bytes file = WaveBuilder {}.build();
                file[offset] = value;
                return file;
            };
        };
        // Offsets in a plain file: RIFF size at 4, "fmt " at 12, format fields from 20, "data" at 36.
        const Case cases[] = {
            { "empty file", [] { return Bytes {}; }, "too short" },
            { "not RIFF", patched(0, 'X'), "not a RIFF/WAVE" },
            { "not WAVE", patched(8, 'A'), "not a RIFF/WAVE" },
            { "compressed samples", withBuilder([](WaveBuilder& b) { b.formatTag = 2; }), "not PCM" },
            { "extensible format", withBuilder([](WaveBuilder& b) { b.formatTag = 0xfffe; }), "not PCM" },
            { "24-bit samples", withBuilder([](WaveBuilder& b) { b.bits = 24; }), "24-bit" },
            { "six channels", withBuilder([](WaveBuilder& b) { b.channels = 6; }), "6 channels" },
            { "no channels", withBuilder([](WaveBuilder& b) { b.channels = 0; }), "0 channels" },
            { "rate of 0", withBuilder([](WaveBuilder& b) { b.rate = 0; }), "sample rate of 0" },
            { "block size lies", patched(32, 3), "block size" },
            { "byte rate lies", patched(28, 0x41), "byte rate" },
            { "truncated samples",
                [] {
                    Bytes file = WaveBuilder {}.build();
                    // Both size fields still count the byte that is removed here.
                    file.resize(file.size() - 1);
                    return file;
                },
                "truncated" },
            { "data chunk past the RIFF end",
                [] {
                    Bytes file = WaveBuilder {}.build();
                    // 8000 is 0x1F40, so the data chunk now claims 0x1FFF = 8191 bytes where 8000
                    // follow.
                    file[40] = 0xff; // data size low byte
                    return file;
                },
                "runs past" },
            { "half a 16-bit frame", withBuilder([](WaveBuilder& b) {
                 b.bits = 16;
                 // Frames are 2 bytes here, so 3 bytes make one and a half.
                 b.dataBytes = 3;
             }),
                "whole frame" },
            { "format chunk too small", patched(16, 14), "format chunk of 14" },
            { "no data chunk",
                [] {
                    Bytes file = WaveBuilder {}.build();
                    // Keeps the 12 bytes of RIFF header and the 24 of the format chunk.
                    file.resize(36);
                    // 36 - 8 = 28. The RIFF size must agree with the shortened file, or the case
                    // would break two things at once; the two upper bytes are zero already.
                    file[4] = 28;
                    file[5] = 0;
                    return file;
                },
                "no data chunk" },
            { "samples before the format",
                [] {
                    Bytes file = WaveBuilder {}.build();
                    // Renames the format chunk, so its 16 bytes read as samples that come before
                    // any format.
                    std::copy_n("data", 4, file.begin() + 12);
                    return file;
                },
                "before the format" },
            { "two format chunks", withBuilder([](WaveBuilder& b) {
                 // The extra chunk equals the builder's own: a second format is refused even when
                 // both agree.
                 b.extraChunksBeforeFormat = { WaveBuilder {}.formatChunk() };
             }),
                "two format chunks" },
        };
        for (const Case& c : cases) {
            // Fresh for each case, so a reason left by an earlier one cannot satisfy the check.
            std::string failure;
            EXPECT_FALSE(readWaveFormat(c.make(), failure)) << c.name;
            EXPECT_NE(failure.find(c.reasonContains), std::string::npos) << c.name << ": " << failure;
        }
    }

} // namespace
} // namespace kv::shell
