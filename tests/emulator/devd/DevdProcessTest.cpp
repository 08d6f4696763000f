// Starting, waiting for and killing device programs.

#include "tests/emulator/devd/RunningDevice.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace std::chrono_literals;
using kv::devd::test::RunningDevice;

TEST(DevdProcess, ProgramPathsResolveCaseInsensitively)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    // The file was installed as Programs/Tester.exe, so both the folder and the file name differ
    // in case from what is asked for here. The 5 in the command line comes back as the exit code.
    auto started = device.control().run(u"\\programs\\TESTER.exe", u"sleep 0 5");
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(device.control().wait(started.value()).value(), 5);
}

TEST(DevdProcess, WhatCannotRunIsRefusedWithAReason)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    const auto programs = kv::emu::devicePaths::root(device.dir()) / "Programs";
    std::ofstream(programs / "Notes.txt") << "not a program";
    std::ofstream(programs / "Text.exe") << "not a program either";
    // With the owner's execute bit set, Text.exe passes the check that stops Notes.txt and is
    // refused for its content instead. Without this line both files would give "not executable".
    std::filesystem::permissions(
        programs / "Text.exe", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    struct Case {
        const char16_t* path;
        const char* reason;
    };
    // A path that climbs out of the device root, a relative path and a folder all get the same
    // answer as a missing file. The last two cases name files that do exist and differ only in the
    // execute bit.
    const Case cases[] = {
        { u"\\Programs\\Missing.exe", "no such program" },
        { u"\\Programs\\..\\..\\etc\\passwd", "no such program" },
        { u"relative.exe", "no such program" },
        { u"\\Programs", "no such program" },
        { u"\\Programs\\Notes.txt", "not executable" },
        { u"\\Programs\\Text.exe", "not a program" },
    };
    for (const Case& c : cases) {
        auto refused = device.control().run(c.path, u"");
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find(c.reason), std::string::npos) << refused.error();
    }
    // None of the refused starts may leave an entry in the process list.
    EXPECT_TRUE(device.control().processes().value().empty());
}

TEST(DevdProcess, ProgramStartsAnotherAndWaitsWithTimeout)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    const std::uint32_t parent = device.run(u"spawn \\Programs\\Tester.exe 5000 9");
    // The child's 5000 ms pass on the device clock, so this step lets it finish at once in test
    // time, and the parent then ends with 9.
    ASSERT_TRUE(device.control().advance(5000ms));
    EXPECT_EQ(device.control().wait(parent).value(), 9);

    const std::uint32_t failing = device.run(u"spawn \\Programs\\Nothing.exe 1 1");
    EXPECT_EQ(device.control().wait(failing).value(), 2); // file not found
}

TEST(DevdProcess, KillEndsTheHostProcessAndWaitGivesItsCode)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    // 4294967295 is 0xFFFFFFFF, the Win32 INFINITE value, so the program cannot end by itself
    // before the kill.
    const std::uint32_t pid = device.run(u"sleep 4294967295 1");
    ASSERT_TRUE(device.control().sync());
    const auto listed = device.control().processes();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0].modulePath, kv::devd::test::testerPath);
    EXPECT_EQ(listed.value()[0].commandLine, u"sleep 4294967295 1");
    ASSERT_TRUE(device.control().kill(pid));
    EXPECT_TRUE(device.control().processes().value().empty());
    // A killed process has left the list but can still be waited for, and its code is 0. A second
    // kill fails, as does waiting for an id that was not started here.
    EXPECT_EQ(device.control().wait(pid).value(), 0);
    EXPECT_FALSE(device.control().kill(pid));
    EXPECT_FALSE(device.control().wait(12345));
    EXPECT_NE(device.eventLog().find("process " + std::to_string(pid) + " (\\Programs\\Tester.exe) exited"),
        std::string::npos);
}

TEST(DevdProcess, FullExitCodeSurvivesTheHostsEightBits)
{
    RunningDevice device;
    ASSERT_TRUE(device.ready());
    const std::uint32_t pid = device.run(u"sleep 0 1000");
    // A host exit status keeps only the low eight bits: 1000 is 0x3E8 and would arrive as 0xE8, or
    // 232. Getting 1000 back shows that the device's code travels by another route.
    EXPECT_EQ(device.control().wait(pid).value(), 1000);
}
