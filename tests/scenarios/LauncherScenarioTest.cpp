// The launchers on their own: KV_ShutDown presses the power key, KV_Lock-n-Shut starts the lock by
// its fixed path and switches off 6.3 s later whatever became of the start.

#include "tests/harness/DeviceTest.h"

#include <chrono>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;

    const std::filesystem::path suite = KV_SUITE_PROGRAMS;

    class LauncherTest : public DeviceTest {
    protected:
        std::u16string powerState()
        {
            auto status = device().status();
            if (!status) {
                ADD_FAILURE() << "status: " << status.error();
                return {};
            }
            return status.value().powerState;
        }
    };

    TEST_F(LauncherTest, ShutDownSwitchesTheDeviceOffAtOnce)
    {
        constexpr std::u16string_view path = u"\\Program Files\\Korvalo\\KV_ShutDown.exe";
        ASSERT_TRUE(pushProgram(suite / "KV_ShutDown.exe", path));
        const auto pid = run(path);
        ASSERT_TRUE(pid);
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        EXPECT_EQ(powerState(), u"suspend");
    }

    TEST_F(LauncherTest, LockAndShutWithoutTheSuiteInPlaceOnlySwitchesOffAfterItsWait)
    {
        // Installed somewhere else: neither fixed path leads anywhere but the power-off one.
        constexpr std::u16string_view launcher = u"\\Storage Card\\KV_Lock-n-Shut.exe";
        ASSERT_TRUE(pushProgram(suite / "KV_Lock-n-Shut.exe", launcher));
        ASSERT_TRUE(pushProgram(suite / "KV_ShutDown.exe", u"\\Program Files\\Korvalo\\KV_ShutDown.exe"));
        const auto pid = run(launcher);
        ASSERT_TRUE(pid);
        ASSERT_TRUE(sync());
        ASSERT_TRUE(advance(6299ms));
        EXPECT_EQ(powerState(), u"on");
        ASSERT_TRUE(advance(1ms));
        EXPECT_EQ(waitForExit(*pid), std::optional<std::int32_t>(0));
        EXPECT_EQ(powerState(), u"suspend");
    }

} // namespace
} // namespace kv::test
