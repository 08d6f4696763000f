/*
 * Checks modules, processes, the work area and the Bluetooth radio from inside a program on the
 * device. Each test starts the probe with a command, takes its exit code and then reads the
 * journal the probe wrote. The journal goes on growing over the runs of one test, so the tests
 * look at its last lines or filter it. Where the radio is concerned, the device's own console is
 * asked as well and its answer set beside the probe's.
 */
#include "tests/scenarios/ServiceProbeTest.h"

namespace kv::test {
namespace {

    class ModuleScenarioTest : public ServiceProbeTest { };

    TEST_F(ModuleScenarioTest, ALibraryLoadsByDevicePathItsExportRunsAndItIsListedAmongTheModules)
    {
        ASSERT_TRUE(pushProgram(KV_SAMPLE_LIBRARY, u"\\Program Files\\Korvalo\\CardMatch.dll"));
        // The path is spelled in another case than the file was stored under. Loading must succeed
        // all the same, and the module list must give the stored spelling.
        ASSERT_EQ(probe(u"library \\program files\\KORVALO\\cardmatch.dll"), 0);
        const std::vector<std::string> expected = {
            "started library \\program files\\KORVALO\\cardmatch.dll",
            "add 42",
            "missing",
            "module \\Program Files\\Scenario\\ServiceProbe.exe",
            "module \\Program Files\\Korvalo\\CardMatch.dll",
            "after unload \\Program Files\\Scenario\\ServiceProbe.exe",
        };
        EXPECT_EQ(journal(), expected);
    }

    TEST_F(ModuleScenarioTest, TheProcessSnapshotListsEveryRunningProgramByItsPath)
    {
        // The timer of 60000 ms keeps this probe running while the second one takes the snapshot.
        const auto sleeper = run(probePath, u"timer 60000");
        ASSERT_TRUE(sleeper);
        ASSERT_EQ(probe(u"processes"), 0);
        const auto lines = journal();
        // The sleeping probe with its window thread and the listing probe itself.
        EXPECT_EQ(
            std::count(lines.begin(), lines.end(), "process \\Program Files\\Scenario\\ServiceProbe.exe 1")
                + std::count(
                    lines.begin(), lines.end(), "process \\Program Files\\Scenario\\ServiceProbe.exe 2"),
            2)
            << ::testing::PrintToString(lines);
    }

    TEST_F(ModuleScenarioTest, TheWorkAreaStartsUnderTheTaskBarAndKeepsWhatAProgramSets)
    {
        ASSERT_EQ(probe(u"workarea"), 0);
        ASSERT_EQ(probe(u"workarea"), 0);
        const auto lines = journal();
        std::vector<std::string> seen;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(seen),
            [](const std::string& line) { return line.starts_with("workarea "); });
        // Each run logs the area twice, before and after setting it. Entries 0 and 1 come from the
        // first run, 2 and 3 from the second, so comparing 1 with 2 shows that the setting
        // outlives the program that made it.
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_FALSE(seen[0].starts_with("workarea 0 0 "))
            << seen[0] << ": the task bar's strip is not left out";
        EXPECT_EQ(seen[1], seen[2]) << "the second program saw another area than the first one set";
        EXPECT_NE(seen[0], seen[1]);
    }

    TEST_F(ModuleScenarioTest, AMissingLibraryFailsWithFileNotFound)
    {
        // No library is pushed in this test. The probe ends with 1 and logs the system's error 2,
        // file not found.
        EXPECT_EQ(probe(u"library \\Program Files\\Korvalo\\CardMatch.dll"), 1);
        EXPECT_EQ(journal().back(), "load error 2");
    }

    TEST_F(ModuleScenarioTest, VersionPlatformTypeAndBluetoothOfAFifthGenerationHandheld)
    {
        ASSERT_EQ(probe(u"version"), 0);
        EXPECT_EQ(journal().back(), "version 3 5 PocketPC");
        ASSERT_EQ(probe(u"bt 2"), 0);
        const auto lines = journal();
        EXPECT_EQ(lines[lines.size() - 2], "bt 0 0");
        EXPECT_EQ(lines.back(), "bt 0 2");
        // Passing no mode only reads the radio, which must report the 2 that the probe has just
        // set. A mode of 3 is refused at the end.
        auto radio = device().bluetooth(std::nullopt);
        ASSERT_TRUE(radio) << radio.error();
        EXPECT_EQ(radio.value().mode, 2u);
        EXPECT_TRUE(radio.value().utilityLibrary);
        EXPECT_FALSE(device().bluetooth(3u));
    }

    class FourthGenerationModuleTest : public ModuleScenarioTest {
    protected:
        std::string profileName() const override { return "qvga"; }
    };

    TEST_F(FourthGenerationModuleTest, TheTrayDrivenStackHasNoUtilityLibrary)
    {
        ASSERT_EQ(probe(u"version"), 0);
        EXPECT_EQ(journal().back(), "version 3 4 PocketPC");
        ASSERT_EQ(probe(u"bt 1"), 0);
        const auto lines = journal();
        // Both lines of the probe carry the same error, so on this stack a program can neither
        // read nor set the radio this way.
        EXPECT_EQ(lines[lines.size() - 2], "bt 50 99");
        EXPECT_EQ(lines.back(), "bt 50 99");
        ASSERT_TRUE(device().bluetooth(1u)) << "the console sets the radio on every stack";
    }

} // namespace
} // namespace kv::test
