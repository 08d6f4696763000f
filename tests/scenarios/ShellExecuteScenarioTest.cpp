/*
 * Runs a probe program on the device with one request string per case and checks two results: the
 * probe's exit code, which carries the error of the call, and the command lines of the programs
 * that were started. The second comes from the device's event log, so each run is told apart from
 * earlier ones by the log's length before it. The programs and documents are put on the device
 * before the test body, and all cases run in turn on that one device.
 */
#include "tests/harness/DeviceTest.h"

#include "platform/kernel/Process.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/Shortcut.h"

namespace kv::test {
namespace {

    namespace fs = std::filesystem;

    constexpr std::u16string_view probePath = u"\\Windows\\ExecuteProbe.exe";
    constexpr std::u16string_view sleeperPath = u"\\Program Files\\Scenario\\Sleeper.exe";

    class ShellExecuteScenarioTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            DeviceTest::SetUp();
            const fs::path programs = KV_SCENARIO_PROGRAMS;
            ASSERT_TRUE(pushProgram(programs / "ExecuteProbe", probePath));
            ASSERT_TRUE(pushProgram(programs / "Sleeper", sleeperPath));
            ASSERT_TRUE(writeDeviceFile(u"\\My Documents\\Sleep.lnk",
                shell::shortcutText(u"\"\\Program Files\\Scenario\\Sleeper.exe\" 5000")));
            ASSERT_TRUE(writeDeviceFile(u"\\My Documents\\Notes.txt", "notes"));
        }

        // The probe's exit code (the call's error) and the command lines of the sleepers it started,
        // as the device's log records them.
        std::pair<std::int32_t, std::vector<std::string>> execute(const std::u16string& request)
        {
            const std::size_t logged = eventLog().size();
            auto pid = run(probePath, request);
            if (!pid)
                return { -1, {} };
            // -1 stands for a probe without an exit code, as it does above for one that did not
            // start.
            const std::int32_t error = waitForExit(*pid).value_or(-1);
            const std::string marker = " started, command line \"";
            std::vector<std::string> started;
            const std::vector<std::string> log = eventLog();
            for (std::size_t i = logged; i < log.size(); ++i) {
                // In an entry ending in command line "4000" the text after the marker, less the
                // closing quote, is 4000. An empty command line gives an empty string, not a
                // missing element. The probe's own start is logged too, so entries with its name
                // are skipped.
                const std::size_t at = log[i].find(marker);
                if (at != std::string::npos && log[i].find("ExecuteProbe") == std::string::npos)
                    started.push_back(
                        log[i].substr(at + marker.size(), log[i].size() - at - marker.size() - 1));
            }
            return { error, started };
        }
    };

    TEST_F(ShellExecuteScenarioTest, StartsProgramsAndShortcutsAndNothingForWhatItCannotOpen)
    {
        using Started = std::vector<std::string>;
        struct Case {
            std::u16string request;
            std::int32_t error;
            Started started;
        };
        // A request is verb|file|arguments. A shortcut's own arguments come first and the
        // request's follow after a space, so 5000 and 7 give "5000 7". The second case shows that
        // the letter case of a path and a missing verb do not matter.
        const Case cases[] = {
            { u"open|\\Program Files\\Scenario\\Sleeper.exe|4000", 0, { "4000" } },
            { u"|\\program files\\scenario\\SLEEPER.EXE|", 0, { "" } },
            { u"open|\\My Documents\\Sleep.lnk|", 0, { "5000" } },
            { u"open|\\My Documents\\Sleep.lnk|7", 0, { "5000 7" } },
            { u"open|\\Program Files\\Scenario\\Missing.exe|1", std::int32_t(kernel::errorFileNotFound), {} },
            { u"open|\\Program Files\\Scenario|", std::int32_t(kernel::errorFileNotFound), {} },
            { u"open|\\My Documents\\Notes.txt|", std::int32_t(shell::errorNoAssociation), {} },
            { u"print|\\Program Files\\Scenario\\Sleeper.exe|1", std::int32_t(shell::errorNoAssociation),
                {} },
        };
        for (const Case& c : cases) {
            const auto [error, started] = execute(c.request);
            EXPECT_EQ(error, c.error) << kernel::toUtf8(c.request);
            EXPECT_EQ(started, c.started) << kernel::toUtf8(c.request);
        }

        // A shortcut whose program is gone starts nothing.
        ASSERT_TRUE(
            writeDeviceFile(u"\\My Documents\\Gone.lnk", shell::shortcutText(u"\\Windows\\Gone.exe 1")));
        const auto [error, started] = execute(u"open|\\My Documents\\Gone.lnk|");
        EXPECT_EQ(error, std::int32_t(kernel::errorFileNotFound));
        EXPECT_TRUE(started.empty());
    }

} // namespace
} // namespace kv::test
