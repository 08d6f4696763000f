#include "emulator/control/DeviceLauncher.h"

#include "emulator/device/DeviceFolder.h"
#include "emulator/device/DeviceProfile.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::emu {
namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    // Stand-ins for devd that fail in the ways a broken build or device folder makes it fail.
    class DeviceLauncherTest : public ::testing::Test {
    protected:
        // Every test starts from a device that is complete, so a refusal comes from what the test
        // itself changed.
        void SetUp() override
        {
            ASSERT_FALSE(scratch_.empty());
            ASSERT_TRUE(createDeviceFolder(device_, "vga"));
        }

        fs::path script(const std::string& name, const std::string& body)
        {
            fs::path file = scratch_ / name;
            // The temporary stream closes at the end of this statement. That matters, because
            // Linux refuses to execute a file that is still open for writing.
            std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
            fs::permissions(file, fs::perms::owner_all);
            return file;
        }

        BootOptions with(const fs::path& devd, std::chrono::milliseconds timeout = 5s)
        {
            BootOptions options;
            options.devdExecutable = devd;
            options.startTimeout = timeout;
            return options;
        }

        test::TemporaryFolder folder_ { "kv-launcher" };
        const fs::path& scratch_ = folder_.path();
        // Built from scratch_, which refers into folder_, so these three members depend on their
        // order of declaration.
        const fs::path device_ = scratch_ / "device";
    };

    TEST_F(DeviceLauncherTest, ADevdThatDiesEarlyIsReportedWithItsLastWords)
    {
        // The script writes to the error stream and echoes its arguments there, so one error text
        // shows the captured output, the exit status and the command line it was given.
        auto booted = bootDevice(device_,
            with(script("dying-devd",
                "echo \"devd: cannot open registry.db\" >&2\necho \"arguments: $*\" >&2\nexit 3")));
        ASSERT_FALSE(booted);
        EXPECT_NE(booted.error().find("exited with status 3"), std::string::npos) << booted.error();
        EXPECT_NE(booted.error().find("devd: cannot open registry.db"), std::string::npos) << booted.error();
        // It was told which device and clock to run.
        EXPECT_NE(booted.error().find("--device " + fs::absolute(device_).string() + " --clock manual"),
            std::string::npos)
            << booted.error();
    }

    TEST_F(DeviceLauncherTest, ADevdThatNeverListensIsStoppedAfterTheWait)
    {
        // With exec, sleep takes over the shell's process, so stopping that process stops the
        // sleep too. A plain sleep would be a grandchild that could outlive the shell.
        auto booted
            = bootDevice(device_, with(script("silent-devd", "echo starting >&2\nexec sleep 60"), 300ms));
        ASSERT_FALSE(booted);
        EXPECT_NE(booted.error().find("did not take connections within 300 ms: starting"), std::string::npos)
            << booted.error();
        // The stand-in was killed and reaped: nothing of it is left to wait for.
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        // ECHILD means this process has no children at all. A child still running would have made
        // waitpid return 0, and a dead one not yet reaped would have returned its pid.
        EXPECT_EQ(errno, ECHILD);
    }

    TEST_F(DeviceLauncherTest, RefusesBeforeStartingAnything)
    {
        struct Case {
            const char* name;
            fs::path dir;
            fs::path devd;
            const char* reasonPart;
        };
        // The second case passes the parent of the device folder, which exists but holds no
        // device.
        const Case cases[] = {
            { "missing devd", device_, scratch_ / "no-such-devd", "devd not found" },
            { "not a device folder", scratch_, script("never-run", "touch \"$0.started\""),
                "not a device folder" },
        };
        for (const Case& c : cases) {
            auto booted = bootDevice(c.dir, with(c.devd));
            ASSERT_FALSE(booted) << c.name;
            EXPECT_NE(booted.error().find(c.reasonPart), std::string::npos)
                << c.name << ": " << booted.error();
        }
        EXPECT_FALSE(fs::exists(scratch_ / "never-run.started"));
    }

    TEST_F(DeviceLauncherTest, ALinkPlantedAsTheConsoleFileIsNotFollowed)
    {
        const fs::path outside = scratch_ / "outside.txt";
        std::ofstream(outside) << "untouched";
        // The link is in place before the boot, under the console file's name, so opening that
        // name in the ordinary way would write into outside.txt.
        fs::create_symlink(outside, devicePaths::logFolder(device_) / "devd-console.txt");
        auto booted = bootDevice(device_, with(script("talking-devd", "echo overwritten; exit 3")));
        // The script exits with 3, so the boot fails either way; the content check below is what
        // tells whether the link was followed.
        EXPECT_FALSE(booted);
        std::ifstream in(outside);
        std::string content;
        std::getline(in, content);
        EXPECT_EQ(content, "untouched");
    }

    TEST_F(DeviceLauncherTest, MalformedProfilesAreRefusedBeforeDevdStarts)
    {
        const std::string valid = profileToJson(*findDeviceProfile("vga"));
        // Swaps one value in the valid JSON: the text from the field's name up to the next comma
        // or brace is replaced, so "dpi": 192 becomes "dpi": 0. The value is raw JSON, so strings
        // bring their own quotes. It relies on the field being present, on one space after the
        // colon, and on old values without commas or braces.
        auto withField = [&](const std::string& field, const std::string& value) {
            const std::size_t start = valid.find("\"" + field + "\": ");
            const std::size_t end = valid.find_first_of(",}", start);
            return valid.substr(0, start) + "\"" + field + "\": " + value + valid.substr(end);
        };
        struct Case {
            const char* protects;
            std::string content;
            const char* reasonPart;
        };
        const Case cases[] = {
            { "text that is not JSON", "vga", "not a flat JSON object" },
            { "an empty file", "", "not a flat JSON object" },
            { "a field of the wrong type", withField("dpi", "\"192\""), "wrong type" },
            { "a missing field", "{\"profile\": \"vga\"}", "lacks a field" },
            { "a zero screen side", withField("screenWidth", "0"), "empty screen" },
            { "a screen too large to allocate", withField("screenHeight", "100000"), "screen side above" },
            { "a screen side past 32 bits", withField("screenWidth", "4294967296"), "wrong type" },
            { "a dpi of zero", withField("dpi", "0"), "dots per inch" },
            { "an absurd dpi", withField("dpi", "1000000"), "dots per inch" },
            { "an unknown generation", withField("platformMajorVersion", "6"), "generation" },
            { "an empty locale", withField("locale", "\"\""), "locale" },
            { "a locale with control characters", withField("locale", "\"en\\u001b[2J\""), "locale" },
            { "an empty profile name", withField("profile", "\"\""), "profile name" },
            { "no memory", withField("memoryBytes", "0"), "memory size" },
            { "memory past 32-bit status", withField("memoryBytes", "8589934592"), "memory size" },
        };
        const fs::path devd = script("never-run", "touch \"$0.started\"");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.protects);
            // Just the profile file changes from case to case; the rest of the device folder stays
            // valid.
            std::ofstream(devicePaths::profile(device_), std::ios::trunc) << c.content;
            auto booted = bootDevice(device_, with(devd));
            ASSERT_FALSE(booted);
            EXPECT_NE(booted.error().find("cannot boot"), std::string::npos) << booted.error();
            EXPECT_NE(booted.error().find(c.reasonPart), std::string::npos) << booted.error();
        }
        // One check after the loop covers all the cases, as they share the same script and marker.
        EXPECT_FALSE(fs::exists(scratch_ / "never-run.started"));
        // The limits leave every shipped profile bootable.
        for (const DeviceProfile& profile : deviceProfiles())
            EXPECT_TRUE(profileFromJson(profileToJson(profile))) << profile.name;
    }

} // namespace
} // namespace kv::emu
