/*
 * Checks that registry values written by programs on the emulated device outlast a restart and
 * stay whole when two processes write at once. A hammer program does the writing and reports
 * through its exit code. The tests then read the same key from the host side, which works because
 * both sides share one registry.
 */
#include "tests/harness/DeviceTest.h"

#include "platform/kernel/DefaultRegistry.h"
#include "platform/kernel/TextConversion.h"

namespace kv::test {
namespace {

    using kernel::RegistryRoot;

    const std::filesystem::path programs = KV_SCENARIO_PROGRAMS;
    constexpr std::u16string_view hammerPath = u"\\Windows\\RegistryHammer.exe";
    constexpr std::u16string_view hammerKey = u"Software\\Scenario\\Hammer";

    class RegistryScenarioTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            DeviceTest::SetUp();
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(pushProgram(programs / "RegistryHammer", hammerPath));
        }
    };

    TEST_F(RegistryScenarioTest, ValuesWrittenOnTheDeviceSurviveARestartOfDevd)
    {
        auto writer = run(hammerPath, u"Solo 3");
        ASSERT_TRUE(writer);
        // The writer has to finish before the restart, so that all three rounds are stored and no
        // process is left to be ended by it.
        ASSERT_EQ(waitForExit(*writer), std::optional<std::int32_t>(0));

        ASSERT_TRUE(restartDevice());
        EXPECT_EQ(readRegistryString(RegistryRoot::localMachine, hammerKey, u"Shared"), u"Solo:3");
        EXPECT_EQ(readRegistryDword(RegistryRoot::localMachine, hammerKey, u"count_solo"), 3u);
        // The factory keys are still there next to them.
        EXPECT_TRUE(readRegistryDword(RegistryRoot::currentUser,
            std::u16string(u"ControlPanel\\Notifications\\") + kernel::smsNotificationClass, u"Options"));

        auto status = device().status();
        ASSERT_TRUE(status) << status.error();
        EXPECT_EQ(status.value().processCount, 0u);
    }

    TEST_F(RegistryScenarioTest, TwoProcessesHammeringTheSameValuesLeaveAConsistentRegistry)
    {
        // Must match the 150 in both argument strings, since the counters are compared with it.
        constexpr int rounds = 150;
        auto first = run(hammerPath, u"A 150");
        // Started before the first is waited for, so that the two can overlap. Waiting in between
        // would run them one after the other and test nothing shared.
        auto second = run(hammerPath, u"B 150");
        ASSERT_TRUE(first && second);
        EXPECT_EQ(waitForExit(*first), std::optional<std::int32_t>(0)) << "hammer A saw a torn or lost value";
        EXPECT_EQ(waitForExit(*second), std::optional<std::int32_t>(0))
            << "hammer B saw a torn or lost value";

        EXPECT_EQ(
            readRegistryDword(RegistryRoot::localMachine, hammerKey, u"Count_A"), std::uint32_t { rounds });
        EXPECT_EQ(
            readRegistryDword(RegistryRoot::localMachine, hammerKey, u"Count_B"), std::uint32_t { rounds });
        auto shared = readRegistryString(RegistryRoot::localMachine, hammerKey, u"Shared");
        ASSERT_TRUE(shared);
        // Either process may write last, so both final values are right. Anything else would be a
        // mixture or a lost last round.
        EXPECT_TRUE(*shared == u"A:150" || *shared == u"B:150") << kernel::toUtf8(*shared);

        kernel::RegistryHandle key;
        ASSERT_EQ(kernel::regOpenKey(RegistryRoot::localMachine, hammerKey, key), kernel::regSuccess);
        kernel::RegistryKeyInfo info;
        ASSERT_EQ(kernel::regQueryInfoKey(key, info), kernel::regSuccess);
        EXPECT_EQ(info.subKeyCount, 0u) << "a scratch key outlived its deletion";
        // The three values are Shared, Count_A and Count_B. More would mean leftovers from the
        // rounds.
        EXPECT_EQ(info.valueCount, 3u);
    }

} // namespace
} // namespace kv::test
