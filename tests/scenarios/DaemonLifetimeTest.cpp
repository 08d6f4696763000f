/*
 * Checks that programs end with their devd, that a new boot clears away leftovers of its own
 * folder alone, and that two boots of one folder give one devd. A host process belongs to a device
 * through the KV_DEVICE_SOCKET entry in its environment: startSleeper plants that entry and
 * programsOfDevice searches /proc for it. Processes end in their own time, so the tests poll with
 * a limit instead of checking once. The sleepers are children of the test process, which has to
 * collect them with waitpid.
 */
#include "tests/harness/DeviceTest.h"

#include "emulator/device/DeviceFolder.h"

#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace kv::test {
namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    using kernel::RegistryRoot;

    constexpr std::u16string_view hammerPath = u"\\Windows\\RegistryHammer.exe";
    constexpr std::u16string_view hammerKey = u"Software\\Scenario\\Hammer";

    // Host processes whose environment says they belong to the device whose socket is `socket`.
    std::vector<pid_t> programsOfDevice(const fs::path& socket)
    {
        // The comparison is by text, so a program whose variable spells the same path differently
        // is not found here.
        const std::string variable = "KV_DEVICE_SOCKET=" + fs::absolute(socket).string();
        std::vector<pid_t> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            // In /proc the directories named by digits alone are processes; the rest is passed
            // over.
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            // The entries are separated by zero bytes. A process that has ended meanwhile, or one
            // that may not be read, yields no entries and is left out; so does one that was killed
            // but not yet collected by its parent.
            std::ifstream in(entry.path() / "environ", std::ios::binary);
            for (std::string item; std::getline(in, item, '\0');) {
                if (item == variable) {
                    found.push_back(std::stoi(name));
                    break;
                }
            }
        }
        return found;
    }

    template<typename Condition> bool eventually(Condition condition, std::chrono::milliseconds limit = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the clock, so it is tried at least once even with a limit
        // of zero.
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // A stand-in for a program left by an earlier devd: a host sleep whose environment names a device.
    pid_t startSleeper(const std::optional<fs::path>& deviceSocket)
    {
        std::vector<std::string> variables;
        if (deviceSocket)
            variables.push_back("KV_DEVICE_SOCKET=" + fs::absolute(*deviceSocket).string());
        // These pointers lead into the strings above, so the list of strings must not grow or go
        // away before the spawn. The null pointer added last marks the end of the environment.
        std::vector<char*> environment;
        for (std::string& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        std::string program = "/bin/sleep";
        std::string seconds = "600";
        char* argv[] = { program.data(), seconds.data(), nullptr };
        pid_t pid = 0;
        // The environment given here replaces the test's own, so a sleeper without a device
        // carries no socket variable even if the test process has one. The result 0 stands for a
        // failed start.
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environment.data()) != 0)
            return 0;
        return pid;
    }

    // True when `pid` (a child) ended by SIGKILL within the limit; otherwise it is ended here.
    bool killedWithin(pid_t pid, std::chrono::milliseconds limit)
    {
        int status = 0;
        // With WNOHANG the call returns 0 while the child runs and its id once it has ended. That
        // also collects the child, so the id must not be waited for again.
        bool ended = eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit);
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        // An ordinary exit, or the kill sent here after the limit, does not count.
        return ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    class DaemonLifetimeTest : public DeviceTest { };

    TEST_F(DaemonLifetimeTest, ProgramsEndWhenTheirDevdIsKilled)
    {
        ASSERT_TRUE(pushProgram(fs::path(KV_SCENARIO_PROGRAMS) / "RegistryHammer", hammerPath));
        ASSERT_TRUE(run(hammerPath, u"Orphan 1000000000"));
        const fs::path socket = emu::devicePaths::deviceSocket(deviceDir());
        // Waits for the first count in the registry, which proves the program is running; without
        // it the check after the kill could pass with nothing started.
        ASSERT_TRUE(eventually(
            [&] { return readRegistryDword(RegistryRoot::localMachine, hammerKey, u"count_orphan"); }));

        killDevice();
        EXPECT_TRUE(eventually([&] { return programsOfDevice(socket).empty(); }))
            << "programs outlived their devd";
        // Nothing keeps writing the registry unseen.
        const auto settled = readRegistryDword(RegistryRoot::localMachine, hammerKey, u"count_orphan");
        std::this_thread::sleep_for(200ms);
        // Two equal readings 200 ms apart show that no writer is left.
        EXPECT_EQ(readRegistryDword(RegistryRoot::localMachine, hammerKey, u"count_orphan"), settled);
        ASSERT_TRUE(restartDevice());
    }

    TEST_F(DaemonLifetimeTest, ANewBootEndsTheLeftoverProgramsOfItsFolderOnly)
    {
        // The folder has to be free first, as a boot is refused while its devd runs.
        killDevice();
        struct Case {
            const char* name;
            std::optional<fs::path> deviceSocket;
            bool ended;
        };
        // This path lies inside the device's folder but is not its socket, so a match on the
        // leading part of the path alone would wrongly end that program.
        const fs::path elsewhere = deviceDir() / "elsewhere" / "run" / "device.sock";
        const Case cases[] = {
            { "a program of this folder", emu::devicePaths::deviceSocket(deviceDir()), true },
            { "a program of this folder, named through a relative step",
                deviceDir() / "root" / ".." / "run" / "device.sock", true },
            { "a program of another folder", elsewhere, false },
            { "a process of no device", std::nullopt, false },
        };
        std::vector<pid_t> sleepers;
        for (const Case& c : cases) {
            sleepers.push_back(startSleeper(c.deviceSocket));
            ASSERT_GT(sleepers.back(), 0) << c.name;
        }
        // The boot is expected to end the leftovers itself, so the sleepers are examined straight
        // after it.
        ASSERT_TRUE(restartDevice());
        EXPECT_TRUE(programsOfDevice(emu::devicePaths::deviceSocket(deviceDir())).empty());
        // The search above cannot see the sleeper named through "..", whose text differs, so each
        // one is also checked by its process id.
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].name);
            if (cases[i].ended) {
                EXPECT_TRUE(killedWithin(sleepers[i], 1s));
            } else {
                // The result 0 means the sleeper is still running; it is then ended and collected
                // here, or it would sleep on for up to 600 s.
                EXPECT_EQ(::waitpid(sleepers[i], nullptr, WNOHANG), 0) << "ended though not the device's";
                ::kill(sleepers[i], SIGKILL);
                ::waitpid(sleepers[i], nullptr, 0);
            }
        }
    }

    TEST_F(DaemonLifetimeTest, TwoBootsOfOneFolderAtOnceStartOneDevd)
    {
        // A folder of its own leaves the fixture's running device out of the contest.
        const fs::path second = deviceDir() / "second";
        ASSERT_TRUE(emu::createDeviceFolder(second, "qvga"));
        std::optional<emu::ControlResult<emu::BootedDevice>> results[2];
        {
            // Both threads are joined at the end of the block, so the results are complete before
            // they are read. Each thread writes its own element, which needs no lock.
            std::jthread first([&] { results[0] = emu::bootDevice(second, bootOptions()); });
            std::jthread other([&] { results[1] = emu::bootDevice(second, bootOptions()); });
        }
        const int booted = (*results[0] ? 1 : 0) + (*results[1] ? 1 : 0);
        // Choosing winner and loser below relies on exactly one success, so any other count has to
        // stop the test here.
        ASSERT_EQ(booted, 1) << (*results[0] ? "" : results[0]->error()) << " / "
                             << (*results[1] ? "" : results[1]->error());
        const auto& winner = *results[0] ? *results[0] : *results[1];
        const auto& loser = *results[0] ? *results[1] : *results[0];
        EXPECT_NE(loser.error().find("already running"), std::string::npos) << loser.error();

        // The one that says it booted is the one that serves the folder.
        auto control = emu::DeviceControl::connect(second);
        ASSERT_TRUE(control) << control.error();
        auto status = control.value()->status();
        ASSERT_TRUE(status) << status.error();
        EXPECT_EQ(status.value().profile, "qvga");
        EXPECT_TRUE(control.value()->shutdown());
        // The devd is a child of the test process; waiting for it confirms that the shutdown ended
        // the very process the winner reported, and collects it.
        EXPECT_EQ(::waitpid(winner.value().devdPid, nullptr, 0), winner.value().devdPid);
    }

} // namespace
} // namespace kv::test
