/*
 * Has a probe program play sounds and vibrate on an emulated device, then compares what the probe
 * reports with what the device recorded. A wave file built in memory goes onto the device, the
 * probe gets a command line, and the test moves device time forward by hand. The outcome is read
 * from the probe's exit code and last journal line, the device's list of sounds, and the event
 * log.
 */
#include "tests/scenarios/ServiceProbeTest.h"

#include <chrono>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;

    // Two seconds of 8-bit mono at 8000 Hz, written field by field.
    std::string twoSecondWave()
    {
        std::string file;
        // Lowest byte first, as RIFF requires whatever the host's byte order: 16000 (0x3E80) is
        // written as 80 3E 00 00.
        const auto put32 = [&](std::uint32_t value) {
            for (int i = 0; i < 4; ++i)
                file += static_cast<char>((value >> (8 * i)) & 0xff);
        };
        const auto put16 = [&](std::uint16_t value) {
            file += static_cast<char>(value & 0xff);
            file += static_cast<char>(value >> 8);
        };
        const std::uint32_t samples = 16000;
        file += "RIFF";
        // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36, so 16036 here in a file of 16044 bytes.
        put32(36 + samples);
        file += "WAVEfmt ";
        put32(16);
        put16(1);
        put16(1);
        put32(8000);
        put32(8000);
        put16(1);
        put16(8);
        file += "data";
        put32(samples);
        // 8-bit PCM is unsigned, so 0x80 is the middle level and the sound is silence.
        file.append(samples, static_cast<char>(0x80));
        return file;
    }

    class SoundScenarioTest : public ServiceProbeTest { };

    TEST_F(SoundScenarioTest, APlayCallLastsTheSoundsDurationOfDeviceTimeAndIsLogged)
    {
        ASSERT_TRUE(writeDeviceFile(u"\\Windows\\Two.wav", twoSecondWave()));
        const auto pid = run(probePath, u"play \\windows\\two.wav");
        ASSERT_TRUE(pid);
        // One millisecond short of the end, so the two steps pin the duration to exactly 2000 ms.
        ASSERT_TRUE(advance(1999ms));
        EXPECT_TRUE(isRunning(*pid)) << "the play call returned before the sound ended";
        ASSERT_TRUE(advance(1ms));
        EXPECT_EQ(waitForExit(*pid), 0);
        EXPECT_EQ(journal().back(), "play ok 2000");

        auto sounds = device().sounds();
        ASSERT_TRUE(sounds) << sounds.error();
        ASSERT_EQ(sounds.value().size(), 1u);
        EXPECT_EQ(sounds.value()[0].format, "PCM 8-bit mono 8000 Hz");
        EXPECT_EQ(sounds.value()[0].durationMs, 2000u);
        EXPECT_TRUE(logged("sound \\windows\\two.wav PCM 8-bit mono 8000 Hz 2000 ms"));
    }

    TEST_F(SoundScenarioTest, AMalformedOrMissingFilePlaysNothingAndFailsAtOnce)
    {
        std::string truncated = twoSecondWave();
        // Keeps the 44-byte header and 56 samples, while the header still announces 16000.
        truncated.resize(100);
        ASSERT_TRUE(writeDeviceFile(u"\\Windows\\Broken.wav", truncated));
        ASSERT_TRUE(writeDeviceFile(u"\\Windows\\Text.wav", "not a wave file at all"));
        for (const char16_t* path :
            { u"\\Windows\\Broken.wav", u"\\Windows\\Text.wav", u"\\Windows\\None.wav" }) {
            EXPECT_EQ(probe(u"play " + std::u16string(path)), 1);
            EXPECT_EQ(journal().back(), "play failed 0");
        }
        auto sounds = device().sounds();
        ASSERT_TRUE(sounds) << sounds.error();
        // A failed attempt is recorded too, with a failure text in place of a format.
        ASSERT_EQ(sounds.value().size(), 3u);
        for (const auto& sound : sounds.value()) {
            EXPECT_TRUE(sound.format.empty());
            EXPECT_FALSE(sound.failure.empty());
        }
        EXPECT_TRUE(logged("sound \\Windows\\Broken.wav not played: truncated"));
    }

    TEST_F(SoundScenarioTest, VibrationIsTheSecondLedOfAPhoneAndItsIntervalIsLogged)
    {
        const auto pid = run(probePath, u"vibrate 2000");
        ASSERT_TRUE(pid);
        ASSERT_TRUE(advance(2s));
        EXPECT_EQ(waitForExit(*pid), 0);
        EXPECT_EQ(journal().back(), "leds 2");
        EXPECT_TRUE(logged("vibration on"));
        EXPECT_TRUE(logged("vibration off after 2000 ms"));
    }

} // namespace
} // namespace kv::test
