#include "tests/scenarios/ServiceProbeTest.h"

namespace kv::test {
namespace {

    class ModuleScenarioTest : public ServiceProbeTest { };

    TEST_F(ModuleScenarioTest, ALibraryLoadsByDevicePathItsExportRunsAndItIsListedAmongTheModules)
    {
        ASSERT_TRUE(pushProgram(KV_SAMPLE_LIBRARY, u"\\Program Files\\Korvalo\\CardMatch.dll"));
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

    TEST_F(ModuleScenarioTest, AMissingLibraryFailsWithFileNotFound)
    {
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
        EXPECT_EQ(lines[lines.size() - 2], "bt 50 99");
        EXPECT_EQ(lines.back(), "bt 50 99");
        ASSERT_TRUE(device().bluetooth(1u)) << "the console sets the radio on every stack";
    }

} // namespace
} // namespace kv::test
