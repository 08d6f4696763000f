#pragma once

// What the wave-file player needs to know about a sound before it plays it: a RIFF/WAVE file
// with PCM samples of 8 or 16 bits, one or two channels, any rate. Everything else, and every
// file whose structure does not hold together, is refused with a reason; sounds come from
// wherever the user picked them, so nothing here trusts a size field.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace kv::shell {

struct WaveFormat {
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataBytes = 0;
    // How long the samples take to play, rounded up to whole milliseconds.
    std::uint32_t durationMs = 0;

    // "PCM 16-bit stereo 22050 Hz", for logs.
    std::string describe() const;
};

// Reads up to `into.size()` bytes at `offset`; returns how many it read.
using ReadAt = std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> into)>;

// The format of a wave file of `size` bytes; nullopt with `failure` set when it is not one the
// player takes. Only the chunk headers and the format chunk are read, never the samples.
std::optional<WaveFormat> readWaveFormat(const ReadAt& read, std::uint64_t size, std::string& failure);
std::optional<WaveFormat> readWaveFormat(std::span<const std::uint8_t> bytes, std::string& failure);
std::optional<WaveFormat> readWaveFile(const std::filesystem::path& hostPath, std::string& failure);

} // namespace kv::shell
