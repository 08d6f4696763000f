/*
 * Checks when WrongAttempts calls the wipe callback it was given. Each countOne() stands for one
 * wrong OK and is measured against the hard-reset settings, which the tests write through Settings
 * into a temporary registry. The callback merely increments a local number, so a test sees how
 * often a wipe would have happened. The temporary registry must exist before Settings is used.
 */
#include "app/unlock/WrongAttempts.h"

#include "common/Settings.h"
#include "tests/platform/kernel/RegistryTemporaryDatabase.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace kv::unlock {
namespace {

    struct Case {
        const char* name;
        bool hardReset;
        std::optional<int> count; // nullopt: the setting is missing (default 8)
        int wrongOks;
        int wipes;
    };

    // GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
    // struct.
    void PrintTo(const Case& test, std::ostream* out)
    {
        *out << test.name;
    }

    class WrongAttemptsTest : public ::testing::TestWithParam<Case> {
    protected:
        // Built before the test body runs, so the settings written there land in the temporary
        // database.
        kernel::RegistryTemporaryDatabase registry_;
    };

    TEST_P(WrongAttemptsTest, WipesExactlyWhenTheCountReachesTheThreshold)
    {
        const Case& test = GetParam();
        Settings settings;
        ASSERT_TRUE(settings.SetHardReset(test.hardReset));
        // Without a value nothing is written, which leaves the default threshold in force.
        if (test.count) {
            ASSERT_TRUE(settings.SetHardReset_Count(*test.count));
        }
        int wipes = 0;
        WrongAttempts attempts([&wipes] { ++wipes; });
        for (int i = 0; i < test.wrongOks; ++i)
            attempts.countOne();
        EXPECT_EQ(wipes, test.wipes);
    }

    // Zero and negative thresholds wipe at the first wrong OK, because a count of 1 has already
    // passed them; testing for equality alone would miss these. With the setting off, five wrong
    // OKs against a threshold of 1 do nothing.
    INSTANTIATE_TEST_SUITE_P(Threshold, WrongAttemptsTest,
        ::testing::Values(Case { "OffNeverCounts", false, 1, 5, 0 }, Case { "TwoOfThree", true, 3, 2, 0 },
            Case { "ThirdOfThree", true, 3, 3, 1 }, Case { "ZeroWipesAtOnce", true, 0, 1, 1 },
            Case { "OneWipesAtOnce", true, 1, 1, 1 }, Case { "NegativeWipesAtOnce", true, -5, 1, 1 },
            Case { "DefaultIsEight", true, std::nullopt, 7, 0 },
            Case { "EighthOfDefault", true, std::nullopt, 8, 1 }),
        [](const auto& param) { return param.param.name; });

    TEST(WrongAttemptsFreshTest, ASuccessfulOkAndANewDialogStartFromZero)
    {
        kernel::RegistryTemporaryDatabase registry;
        Settings settings;
        ASSERT_TRUE(settings.SetHardReset(true));
        ASSERT_TRUE(settings.SetHardReset_Count(3));
        int wipes = 0;
        // The first object counts to 2, is cleared and counts to 1; the second then counts to 1 on
        // its own. Neither has reached 3, so there is no wipe until the second gets two more.
        // Without clear(), the third call on the first object would have wiped.
        WrongAttempts first([&wipes] { ++wipes; });
        first.countOne();
        first.countOne();
        first.clear();
        first.countOne();
        WrongAttempts second([&wipes] { ++wipes; });
        second.countOne();
        EXPECT_EQ(wipes, 0);
        second.countOne();
        second.countOne();
        EXPECT_EQ(wipes, 1);
    }

    TEST(WrongAttemptsFreshTest, ASettingChangedMidwayIsReadAtTheNextWrongOk)
    {
        kernel::RegistryTemporaryDatabase registry;
        Settings settings;
        ASSERT_TRUE(settings.SetHardReset(true));
        ASSERT_TRUE(settings.SetHardReset_Count(5));
        int wipes = 0;
        WrongAttempts attempts([&wipes] { ++wipes; });
        attempts.countOne();
        attempts.countOne();
        // Two attempts are already counted when the threshold drops from 5 to 3, so the next one
        // is the third and wipes. A threshold cached at construction would still be 5.
        ASSERT_TRUE(settings.SetHardReset_Count(3));
        attempts.countOne();
        EXPECT_EQ(wipes, 1);
    }

} // namespace
} // namespace kv::unlock
