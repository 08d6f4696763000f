#include "emulator/control/DeviceLauncher.h"

#include "emulator/device/DeviceFolder.h"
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
        void SetUp() override
        {
            ASSERT_FALSE(scratch_.empty());
            ASSERT_TRUE(createDeviceFolder(device_, "vga"));
        }

        fs::path script(const std::string& name, const std::string& body)
        {
            fs::path file = scratch_ / name;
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
        const fs::path device_ = scratch_ / "device";
    };

    TEST_F(DeviceLauncherTest, ADevdThatDiesEarlyIsReportedWithItsLastWords)
    {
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
        auto booted
            = bootDevice(device_, with(script("silent-devd", "echo starting >&2\nexec sleep 60"), 300ms));
        ASSERT_FALSE(booted);
        EXPECT_NE(booted.error().find("did not take connections within 300 ms: starting"), std::string::npos)
            << booted.error();
        // The stand-in was killed and reaped: nothing of it is left to wait for.
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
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

} // namespace
} // namespace kv::emu
