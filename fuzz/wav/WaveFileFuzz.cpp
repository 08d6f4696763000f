// Feeds arbitrary bytes to the wave-file reader. A file is either refused with a reason or gives a
// playable format whose samples lie inside the file and whose duration matches them.
#include "platform/shell/WaveFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string failure;
    const auto format = kv::shell::readWaveFormat(std::span(data, size), failure);
    if (!format) {
        if (failure.empty())
            std::abort();
        return 0;
    }
    const std::uint64_t frameBytes = format->channels * format->bitsPerSample / 8u;
    const std::uint64_t frames = format->dataBytes / frameBytes;
    const bool consistent = (format->channels == 1 || format->channels == 2)
        && (format->bitsPerSample == 8 || format->bitsPerSample == 16) && format->samplesPerSecond != 0
        && format->dataBytes <= size && format->dataBytes % frameBytes == 0
        && std::uint64_t { format->durationMs } * format->samplesPerSecond >= frames * 1000
        && (format->durationMs == 0
            || std::uint64_t { format->durationMs - 1 } * format->samplesPerSecond < frames * 1000);
    if (!consistent)
        std::abort();
    return 0;
}
