/*
 * Runs the devctl command-line program as a child process against an emulated device and checks
 * its exit status, standard output and standard error. Each test builds an argument list, a helper
 * spawns the program with its output sent to two files, and the captured text is compared directly
 * or parsed as flat JSON. State carries from one devctl call to the next in the device and its
 * folder, so the order of calls within a test matters. Some tests boot a second device in a folder
 * inside the first and have to stop it themselves, even when a check fails.
 */
#include "tests/harness/DeviceTest.h"

#include "emulator/device/FlatJson.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

// Handed to posix_spawn, so the child sees this process's environment as it is at that moment,
// including the variables the tests have unset.
extern char** environ;

namespace kv::test {
namespace {

    namespace fs = std::filesystem;
    using emu::JsonScalar;

    // The status stays -1 when the spawn fails or the child dies of a signal. A real exit status
    // lies between 0 and 255, so no expected value can match it by accident.
    struct DevctlRun {
        int status = -1;
        std::string out;
        std::string err;
    };

    // Reads in binary mode, so that comparisons see the exact bytes. A file that cannot be opened
    // gives an empty string rather than an error.
    std::string readAll(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    // Runs the devctl binary as a user would, its output captured in files beside the device.
    // `launcher` (a program and its options) runs devctl in its stead, as prlimit does.
    DevctlRun runDevctl(const fs::path& scratch, const std::vector<std::string>& arguments,
        const std::vector<std::string>& launcher = {})
    {
        // Every run with the same scratch folder reuses these two names, so such runs must not
        // overlap. The text is copied into the result before the next run overwrites it.
        const std::string outPath = (scratch / "devctl.out").string();
        const std::string errPath = (scratch / "devctl.err").string();
        // The launcher comes first and devctl becomes its argument: prlimit, its option, devctl,
        // then devctl's own arguments. Without a launcher devctl itself is the first entry.
        std::vector<std::string> argv = launcher;
        argv.push_back(KV_DEVCTL);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // These point into the strings of argv, which therefore must not change or go away before
        // the spawn. The list has to end with a null pointer.
        std::vector<char*> pointers;
        for (std::string& argument : argv)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The files are opened in the child, as its descriptors 1 and 2. Truncating them drops the
        // output of an earlier run.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        DevctlRun result;
        // posix_spawn does not search PATH, so the first entry must be a path to the program. It
        // returns an error number on failure and 0 on success.
        if (posix_spawn(&pid, pointers.front(), &actions, nullptr, pointers.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A child that exits with 2 gives 2; one ended by a signal has no exit status and
            // gives -1.
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Read after waitpid has returned, when the child has finished writing.
        result.out = readAll(outPath);
        result.err = readAll(errPath);
        return result;
    }

    // Uses the folder of the harness's device as scratch space too, so the captured output lies
    // beside the device's own files.
    class DevctlTest : public DeviceTest {
    protected:
        void SetUp() override
        {
            // The device is always named on the command line here; a stray one must not answer.
            ::unsetenv("KV_DEVICE");
            DeviceTest::SetUp();
        }

        // Adds no device option of its own. Tests pass -d themselves, which lets the argument
        // table also cover a command line that names no device.
        DevctlRun devctl(const std::vector<std::string>& arguments)
        {
            return runDevctl(deviceDir(), arguments);
        }
        std::string dir() const { return deviceDir().string(); }
    };

    TEST_F(DevctlTest, ArgumentErrorsGiveOneLineReasonsAndTheirExitStatus)
    {
        const std::string occupied = (deviceDir() / "root").string(); // not empty: holds the object store
        // Status 2 stands for a command line that is malformed, status 1 for a well-formed request
        // that could not be carried out. An empty reasonPart matches any message, because
        // searching for an empty string succeeds at position 0.
        struct Case {
            std::vector<std::string> arguments;
            int status;
            std::string reasonPart;
        };
        // The cases rely on the fixture's device running throughout: booting it again must report
        // that it is already running. None of them may stop or change it, since later rows use it
        // too.
        const std::vector<Case> cases = {
            { {}, 2, "" },
            { { "frobnicate" }, 2, "unknown command 'frobnicate'" },
            { { "--frob", "status" }, 2, "unknown option --frob" },
            { { "status" }, 2, "no device" },
            { { "-d" }, 2, "-d needs a device folder" },
            { { "-d", dir(), "kill" }, 2, "too few arguments" },
            { { "-d", dir(), "status", "extra" }, 2, "too many arguments" },
            { { "-d", dir(), "kill", "abc" }, 2, "'abc' is not a process id" },
            { { "-d", dir(), "wait", "0" }, 2, "'0' is not a process id" },
            { { "-d", dir(), "clock", "advance", "40" }, 2, "'40' is not a duration" },
            { { "-d", dir(), "clock", "set", "2026-02-30T08:00:00" }, 2, "not a local time" },
            { { "-d", dir(), "clock", "rewind" }, 2, "unknown clock action" },
            { { "-d", dir(), "reg", "get", "HKXX\\Software", "v" }, 2, "not a registry key" },
            { { "-d", dir(), "reg", "set", "HKLM\\Software", "v", "--dword", "12x" }, 2, "'12x' is not" },
            { { "-d", dir(), "reg", "set", "HKLM\\Software", "v", "--qword", "1" }, 2, "unknown value kind" },
            { { "-d", dir(), "run", "Korvalo.exe" }, 2, "device path" },
            { { "create", dir(), "--profile", "hvga" }, 2, "unknown profile 'hvga'" },
            { { "boot", dir(), "--clock", "fast" }, 2, "clock must be" },
            { { "create", occupied }, 1, "not empty" },
            { { "boot", dir() }, 1, "already running" },
            { { "-d", "/nonexistent/device", "status" }, 1, "not a device folder" },
            { { "-d", dir(), "wait", "987654" }, 1, "" },
            { { "-d", dir(), "kill", "987654" }, 1, "" },
            { { "-d", dir(), "reg", "get", "HKLM\\Software\\Nothing\\Here", "v" }, 1, "not found" },
            { { "-d", dir(), "ls", "\\Windows\\..\\.." }, 1, "not a path inside the device" },
            { { "-d", dir(), "pull", "\\Missing.txt", dir() + "/x" }, 1, "no device file" },
            { { "-d", dir(), "push", dir() + "/missing", "\\Windows" }, 1, "no host file" },
            { { "help", "frobnicate" }, 2, "unknown command" },
        };
        for (const Case& c : cases) {
            std::string shown;
            for (const std::string& argument : c.arguments)
                shown += argument + " ";
            // Names the failing command line in the test report, as the loop otherwise gives no
            // hint which row failed.
            SCOPED_TRACE(shown);
            DevctlRun result = devctl(c.arguments);
            EXPECT_EQ(result.status, c.status) << result.err;
            if (c.arguments.empty())
                continue; // bare devctl prints the help
            // A refused command leaves standard output empty, and the reason goes to standard
            // error alone.
            EXPECT_EQ(result.out, "");
            EXPECT_TRUE(result.err.starts_with("devctl: ")) << result.err;
            // The first newline must also be the last character, which makes the message exactly
            // one line. For empty text both sides would be the largest size_t and compare equal,
            // so the prefix check before it is what rejects a missing message.
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line: " << result.err;
            EXPECT_NE(result.err.find(c.reasonPart), std::string::npos) << result.err;
        }
    }

    TEST_F(DevctlTest, JsonStatusAndProcessListDescribeTheRunningDevice)
    {
        // The --json option is accepted before the command, as here, and after it, as in the ps
        // call that follows. std::get throws if a field holds another type, so these lines check
        // the JSON types as well as the values.
        auto status = emu::parseFlatJsonObject(devctl({ "--json", "-d", dir(), "status" }).out);
        ASSERT_TRUE(status);
        EXPECT_EQ(std::get<std::string>(status->at("profile")), "vga");
        EXPECT_EQ(std::get<std::string>(status->at("clock")), "manual");
        EXPECT_EQ(std::get<std::int64_t>(status->at("processCount")), 0);

        // With no process running the answer is still a valid, empty array.
        auto empty = emu::parseFlatJsonArray(devctl({ "-d", dir(), "ps", "--json" }).out);
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->empty());

        const std::string program = (fs::path(KV_SCENARIO_PROGRAMS) / "Sleeper").string();
        // Pushed with forward slashes under one spelling and started under another, so this also
        // checks that separators and letter case do not matter in device paths.
        ASSERT_EQ(devctl({ "-d", dir(), "push", program, "/Windows/Sleeper.exe" }).status, 0);
        DevctlRun started = devctl({ "-d", dir(), "run", "/windows/sleeper.exe", "60000" });
        ASSERT_EQ(started.status, 0) << started.err;
        // Without --json, run prints the process id; stoll stops at the newline after it.
        const std::int64_t pid = std::stoll(started.out);

        auto listed = emu::parseFlatJsonArray(devctl({ "--json", "-d", dir(), "ps" }).out);
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed->size(), 1u);
        EXPECT_EQ(std::get<std::int64_t>(listed->front().at("pid")), pid);
        // The command line holds the arguments alone, without the program's name.
        EXPECT_EQ(std::get<std::string>(listed->front().at("commandLine")), "60000");

        // One minute is 60,000 ms. The tick count can equal exactly that only if the manual clock
        // stood at zero and nothing but this command moved it.
        auto advanced
            = emu::parseFlatJsonObject(devctl({ "--json", "-d", dir(), "clock", "advance", "1m" }).out);
        ASSERT_TRUE(advanced);
        EXPECT_EQ(std::get<std::int64_t>(advanced->at("tickCount")), 60'000);
        // The order matters: under a manual clock device time does not pass by itself, so the
        // minute has to be advanced before waiting for the program.
        DevctlRun waited = devctl({ "-d", dir(), "wait", std::to_string(pid) });
        EXPECT_EQ(waited.out, "40\n");
    }

    TEST_F(DevctlTest, RegistryValuesRoundTripWithTheirExactBytes)
    {
        const std::string key = "HKLM\\Software\\Apps\\Korvalo";
        ASSERT_EQ(devctl({ "-d", dir(), "reg", "set", key, "ShowTime", "--sz", "true" }).status, 0);
        // The largest 32-bit value shows a sign error: it must come back as 4294967295, not as -1.
        ASSERT_EQ(
            devctl({ "-d", dir(), "reg", "set", key, "AutoOffDelay", "--dword", "0xffffffff" }).status, 0);
        ASSERT_EQ(devctl({ "-d", dir(), "reg", "set", key, "Blob", "--binary", "00ff7b" }).status, 0);

        // Names compare case-insensitively; strings are stored with their terminator.
        auto text = emu::parseFlatJsonObject(
            devctl({ "--json", "-d", dir(), "reg", "get", "hklm\\software\\apps\\KORVALO", "showtime" }).out);
        ASSERT_TRUE(text);
        EXPECT_EQ(std::get<std::string>(text->at("type")), "REG_SZ");
        // The data is UTF-16, low byte first: t is 0x74 and gives 7400, then 7200, 7500 and 6500
        // for r, u and e. The final 0000 is the terminator, so four letters take ten bytes.
        EXPECT_EQ(std::get<std::string>(text->at("data")),
            "7400720075006500"
            "0000");
        EXPECT_EQ(devctl({ "-d", dir(), "reg", "get", key, "AutoOffDelay" }).out, "4294967295\n");
        // Reads the same value through the harness, so that a mistake devctl makes alike in
        // writing and reading cannot hide.
        EXPECT_EQ(readRegistryDword(
                      kernel::RegistryRoot::localMachine, u"Software\\Apps\\Korvalo", u"AutoOffDelay"),
            0xFFFFFFFFu);

        auto dump = emu::parseFlatJsonArray(devctl({ "--json", "-d", dir(), "reg", "dump", key }).out);
        ASSERT_TRUE(dump);
        ASSERT_EQ(dump->size(), 3u);
        // Blob was set last and is expected last. Sorted by name it would stand at index 1,
        // between AutoOffDelay and ShowTime.
        EXPECT_EQ(std::get<std::string>((*dump)[2].at("data")), "00ff7b");

        // With a value name, del removes that value and leaves the key; without one, it removes
        // the key together with its remaining values.
        ASSERT_EQ(devctl({ "-d", dir(), "reg", "del", key, "Blob" }).status, 0);
        EXPECT_EQ(devctl({ "-d", dir(), "reg", "get", key, "Blob" }).status, 1);
        ASSERT_EQ(devctl({ "-d", dir(), "reg", "del", key }).status, 0);
        EXPECT_EQ(devctl({ "-d", dir(), "reg", "get", key, "ShowTime" }).status, 1);
    }

    TEST_F(DevctlTest, FilesGoInAndOutThroughCaseInsensitiveDevicePaths)
    {
        const fs::path hostFile = deviceDir() / "note.txt";
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // devctl reads them.
        std::ofstream(hostFile) << "hello device";
        // The target is a folder, so the file keeps its host name, note.txt, inside it.
        ASSERT_EQ(devctl({ "-d", dir(), "push", hostFile.string(), "\\my documents" }).status, 0);
        EXPECT_EQ(readDeviceFile(u"\\My Documents\\note.txt"), "hello device");

        auto listing = emu::parseFlatJsonArray(devctl({ "--json", "-d", dir(), "ls", "\\MY DOCUMENTS" }).out);
        ASSERT_TRUE(listing);
        ASSERT_EQ(listing->size(), 1u);
        EXPECT_EQ(std::get<std::string>(listing->front().at("name")), "note.txt");
        // The text has 5 + 1 + 6 = 12 characters and no newline.
        EXPECT_EQ(std::get<std::int64_t>(listing->front().at("size")), 12);

        const fs::path pulled = deviceDir() / "pulled.txt";
        ASSERT_EQ(devctl({ "-d", dir(), "pull", "\\My Documents\\NOTE.TXT", pulled.string() }).status, 0);
        EXPECT_EQ(readAll(pulled), "hello device");
    }

    TEST_F(DevctlTest, CreatesBootsAndStopsADeviceOfItsOwn)
    {
        // devd is found beside devctl in the build tree, as a user's shell would find it.
        ::unsetenv(emu::devdOverrideVariable);
        // A folder inside the first device's folder, so its files stay with the test's own. It
        // does not exist yet; create refuses a folder that is not empty.
        const std::string second = (deviceDir() / "second").string();
        // The profile differs from the fixture's vga, so the status read later proves that the
        // second device answered and not the first.
        ASSERT_EQ(devctl({ "create", second, "--profile", "square" }).status, 0);
        DevctlRun booted = devctl({ "--json", "boot", second, "--clock", "manual" });
        ASSERT_EQ(booted.status, 0) << booted.err;
        auto boot = emu::parseFlatJsonObject(booted.out);
        ASSERT_TRUE(boot) << booted.out;
        // Kept from the boot answer so that the process can still be killed if the shutdown
        // command fails.
        const auto devdPid = static_cast<pid_t>(std::get<std::int64_t>(boot->at("devdPid")));

        // The status is fetched now but checked after the shutdown. A failing ASSERT returns from
        // the test at once and would leave devd running.
        auto status = emu::parseFlatJsonObject(devctl({ "--json", "-d", second, "status" }).out);
        DevctlRun stopped = devctl({ "-d", second, "shutdown" });
        if (stopped.status != 0)
            ::kill(devdPid, SIGKILL); // leave no device behind
        ASSERT_TRUE(status);
        EXPECT_EQ(std::get<std::string>(status->at("profile")), "square");
        EXPECT_EQ(stopped.status, 0) << stopped.err;
        // devd may answer the shutdown a moment before it closes its socket.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls every 10 ms and gives up after 10 seconds, so a device that does not stop fails
        // the check after the loop instead of hanging the test.
        while (emu::controlSocketAccepts(second) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(emu::controlSocketAccepts(second));
        // The folder is still a device, but no longer a running one, which is a failed request (1)
        // and not a usage error (2).
        EXPECT_EQ(devctl({ "-d", second, "status" }).status, 1);
    }

    TEST_F(DevctlTest, DeviceTextIsPrintedWithItsControlCharactersEscaped)
    {
        // No white space, so that the probe takes it whole as its window's title.
        const std::string hostile = "a\x1b[2J\x08"
                                    "forged\x07\xc2\x9b";
        const std::string escaped = "a\\x1b[2J\\x08forged\\x07\\u009b";
        const std::string key = "HKCU\\Hostile";
        // The text serves as both part of the value's name and its data, so the registry printers
        // have to escape each of them.
        ASSERT_EQ(devctl({ "-d", dir(), "reg", "set", key, "Title" + hostile, "--sz", hostile }).status, 0);
        // Created directly in the host folder behind the device's root, so the name reaches ls
        // without passing through push.
        std::ofstream(emu::devicePaths::root(deviceDir()) / ("name" + hostile)) << "x";
        const std::string program = (fs::path(KV_SCENARIO_PROGRAMS) / "WindowProbe").string();
        ASSERT_EQ(devctl({ "-d", dir(), "push", program, "\\Windows\\Probe.exe" }).status, 0);
        // The same argument shows up in two places: in the command line that ps prints and in the
        // title that windows prints.
        ASSERT_EQ(devctl({ "-d", dir(), "run", "\\Windows\\Probe.exe", "window", hostile }).status, 0);
        // run returns while the program is still going, so the sync has to come before the window
        // list is read.
        ASSERT_EQ(devctl({ "-d", dir(), "sync" }).status, 0);

        struct Case {
            const char* printer;
            std::string printed;
        };
        // The commands run while the array is built, each result copied before the next run
        // overwrites the capture files. The log is read last, after the program start.
        const Case cases[] = {
            { "reg get", devctl({ "-d", dir(), "reg", "get", key, "Title" + hostile }).out },
            { "reg dump", devctl({ "-d", dir(), "reg", "dump", key }).out },
            { "ls", devctl({ "-d", dir(), "ls" }).out },
            { "ps", devctl({ "-d", dir(), "ps" }).out },
            { "windows", devctl({ "-d", dir(), "windows" }).out },
            { "events.log", readAll(emu::devicePaths::logFolder(deviceDir()) / "events.log") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.printer);
            // Finding the escaped form is not enough, as a printer might emit the raw text as
            // well; the checks after it rule out the raw bytes.
            EXPECT_NE(c.printed.find(escaped), std::string::npos) << c.printed;
            EXPECT_EQ(c.printed.find('\x1b'), std::string::npos);
            EXPECT_EQ(c.printed.find("\bforged"), std::string::npos);
            EXPECT_EQ(c.printed.find("\xc2\x9b"), std::string::npos);
        }
        // JSON keeps the exact text, in escapes that a terminal does not act on.
        const std::string json = devctl({ "--json", "-d", dir(), "reg", "get", key, "Title" + hostile }).out;
        EXPECT_EQ(json.find('\x1b'), std::string::npos) << json;
        EXPECT_EQ(json.find("\xc2\x9b"), std::string::npos) << json;
        auto value = emu::parseFlatJsonObject(json);
        ASSERT_TRUE(value) << json;
        // This field holds the string as text, without its terminator, unlike the data field,
        // which carries the stored bytes in hex. Parsing must give back every control character.
        EXPECT_EQ(std::get<std::string>(value->at("value")), hostile);
    }

    TEST_F(DevctlTest, ARunningDeviceStopsWhateverItsProfileBecomes)
    {
        ::unsetenv(emu::devdOverrideVariable);
        const std::string second = (deviceDir() / "second").string();
        ASSERT_EQ(devctl({ "create", second }).status, 0);
        DevctlRun booted = devctl({ "--json", "boot", second, "--clock", "manual" });
        ASSERT_EQ(booted.status, 0) << booted.err;
        const auto devdPid
            = static_cast<pid_t>(std::get<std::int64_t>(emu::parseFlatJsonObject(booted.out)->at("devdPid")));

        // Cuts the profile off after the colon, so that it is no longer valid JSON. The device is
        // already running, and its shutdown must not depend on reading this file again.
        std::ofstream(emu::devicePaths::profile(second), std::ios::trunc) << "{\"profile\": ";
        DevctlRun stopped = devctl({ "-d", second, "shutdown" });
        EXPECT_EQ(stopped.status, 0) << stopped.err;
        // The kill comes before the wait, which could otherwise block on a devd that is still
        // running.
        if (stopped.status != 0)
            ::kill(devdPid, SIGKILL);
        ::waitpid(devdPid, nullptr, 0);

        // A new boot does have to read the profile, so here the broken file must be reported, with
        // the folder named, and no device may be left accepting connections.
        DevctlRun refused = devctl({ "boot", second });
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("cannot boot " + second), std::string::npos) << refused.err;
        EXPECT_FALSE(emu::controlSocketAccepts(second));
    }

    TEST_F(DevctlTest, TheEventsLogIsNeverWrittenThroughALink)
    {
        ::unsetenv(emu::devdOverrideVariable);
        const fs::path second = deviceDir() / "second";
        ASSERT_EQ(devctl({ "create", second.string() }).status, 0);
        const fs::path victim = deviceDir() / "victim";
        std::ofstream(victim) << "untouched";
        const fs::path events = emu::devicePaths::logFolder(second) / "events.log";
        // Creating a link fails if the name is taken, so an existing log is removed first;
        // fs::remove does nothing when there is none.
        fs::remove(events);
        fs::create_symlink(victim, events);
        DevctlRun booted = devctl({ "--json", "boot", second.string(), "--clock", "manual", "--no-shell" });
        ASSERT_EQ(booted.status, 0) << booted.err;
        const auto devdPid
            = static_cast<pid_t>(std::get<std::int64_t>(emu::parseFlatJsonObject(booted.out)->at("devdPid")));
        // Asked while the device runs, but judged after it has been stopped.
        const DevctlRun status = devctl({ "-d", second.string(), "status" });
        DevctlRun stopped = devctl({ "-d", second.string(), "shutdown" });
        if (stopped.status != 0)
            ::kill(devdPid, SIGKILL);
        ::waitpid(devdPid, nullptr, 0);
        EXPECT_EQ(status.status, 0) << "the device runs on without its log: " << status.err;
        // Checked after the shutdown, so a write made while the device stops would show too.
        EXPECT_EQ(readAll(victim), "untouched");
        // The link must still be there as a link: the device neither follows it nor puts a file of
        // its own in its place.
        EXPECT_TRUE(fs::is_symlink(events));
    }

    // Nothing outside the device folder (a host folder of its own here) may change through a link
    // planted where a copy puts its bytes.
    TEST_F(DevctlTest, PlantedLinksNeverLeadACopyOutside)
    {
        const fs::path outside = deviceDir() / "outside";
        const fs::path host = deviceDir() / "host";
        fs::create_directories(outside);
        fs::create_directories(host);
        const fs::path victim = outside / "victim";
        const fs::path source = host / "note.txt";
        std::ofstream(source) << "pushed bytes";
        // The host folder that the device shows as \Windows. Links and files are put there
        // directly, without devctl.
        const fs::path windows = emu::devicePaths::root(deviceDir()) / "Windows";
        std::ofstream(windows / "device.txt") << "device bytes";
        // The link is the path where a symlink to the victim is planted before the copy; linkStays
        // tells whether that path must still be a symlink afterwards.
        struct Case {
            const char* protects;
            fs::path link;
            std::vector<std::string> arguments;
            int status;
            bool linkStays;
        };
        // A link beside the target does not concern the copy, which succeeds and leaves it alone.
        // A link at the target itself is refused by push with status 1, whereas pull succeeds and
        // puts a regular file in its place.
        const Case cases[] = {
            { "push past the old temporary name", windows / "note.txt.devctl-partial",
                { "push", source.string(), "\\Windows\\note.txt" }, 0, true },
            { "push onto a link in the device", windows / "linked.txt",
                { "push", source.string(), "\\Windows\\linked.txt" }, 1, true },
            { "pull past the old temporary name", host / "pulled.txt.devctl-partial",
                { "pull", "\\Windows\\device.txt", (host / "pulled.txt").string() }, 0, true },
            { "pull onto a host link, which is replaced, not followed", host / "pulled-link.txt",
                { "pull", "\\Windows\\device.txt", (host / "pulled-link.txt").string() }, 0, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.protects);
            // Content and mode are reset in each round, so damage done in one case is not reported
            // again in the next.
            std::ofstream(victim, std::ios::trunc) << "untouched";
            fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
            fs::create_symlink(victim, c.link);
            std::vector<std::string> arguments = { "-d", dir() };
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            const DevctlRun copied = devctl(arguments);
            EXPECT_EQ(readAll(victim), "untouched");
            // The mode is checked as well as the content, because setting permissions through a
            // link would change the victim without touching its bytes.
            EXPECT_EQ(fs::status(victim).permissions(), fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(copied.status, c.status) << copied.err;
            EXPECT_EQ(fs::is_symlink(c.link), c.linkStays);
            // Removes the link, or the pulled file that replaced it. fs::remove does not follow a
            // symlink, so the victim stays for the next round.
            fs::remove(c.link);
        }
        EXPECT_EQ(readDeviceFile(u"\\Windows\\note.txt"), "pushed bytes");
        EXPECT_EQ(readAll(host / "pulled.txt"), "device bytes");
        // Neither a finished copy nor a refused one may leave its temporary file in the folder it
        // wrote to.
        for (const fs::path& folder : { windows, host })
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_FALSE(entry.path().filename().string().starts_with(".kvtmp-")) << entry.path();
    }

    // A write that fails is reported as a failure and leaves the previous file whole; prlimit makes
    // every write past 16 KiB fail as a full disk would.
    TEST_F(DevctlTest, StorageWriteErrorsAreNeverReportedAsSuccess)
    {
        ::signal(SIGXFSZ, SIG_IGN); // inherited: devctl sees the error instead of dying of the signal
        // The limit is 16 * 1024 = 16384 bytes per file and binds the launched devctl, not this
        // test or the device that is already running.
        const std::vector<std::string> smallDisk = { "/usr/bin/prlimit", "--fsize=16384" };
        const std::string large(64 * 1024, 'x');
        const fs::path source = deviceDir() / "large.bin";
        std::ofstream(source) << large;
        // Written through the harness, outside the limit: large.bin is the source for the pull,
        // kept.bin the file that the push tries to replace.
        ASSERT_TRUE(writeDeviceFile(u"\\My Documents\\large.bin", large));
        ASSERT_TRUE(writeDeviceFile(u"\\My Documents\\kept.bin", "previous"));
        const fs::path hostTarget = deviceDir() / "kept.bin";
        std::ofstream(hostTarget) << "previous";
        struct Case {
            const char* protects;
            std::vector<std::string> arguments;
        };
        // Each case needs more than the limit allows: the files are 64 KiB, and the 65,536 hex
        // digits of the blob stand for 32,768 bytes.
        const Case cases[] = {
            { "push", { "-d", dir(), "push", source.string(), "\\My Documents\\kept.bin" } },
            { "pull", { "-d", dir(), "pull", "\\My Documents\\large.bin", hostTarget.string() } },
            { "reg set",
                { "-d", dir(), "reg", "set", "HKLM\\Software\\Large", "Blob", "--binary",
                    std::string(large.size(), 'a') } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.protects);
            const DevctlRun run = runDevctl(deviceDir(), c.arguments, smallDisk);
            EXPECT_EQ(run.status, 1) << run.out << run.err;
            EXPECT_EQ(run.out, "");
        }
        // A copy written straight over its target would leave it cut short here. The old content
        // has to survive on the device and on the host.
        EXPECT_EQ(readDeviceFile(u"\\My Documents\\kept.bin"), "previous");
        EXPECT_EQ(readAll(hostTarget), "previous");
        // The value must be absent altogether, not stored in part.
        EXPECT_FALSE(readRegistry(kernel::RegistryRoot::localMachine, u"Software\\Large", u"Blob"));
        ::signal(SIGXFSZ, SIG_DFL);
    }

    TEST_F(DevctlTest, HelpAndReferenceComeFromTheCommandTable)
    {
        DevctlRun help = devctl({ "help" });
        EXPECT_EQ(help.status, 0);
        // The newline, the indent and the space after the name tie the match to the start of a
        // help line, so a command mentioned in another one's description does not count.
        for (const char* command : { "create", "boot", "status", "shutdown", "run", "ps", "kill", "wait",
                 "clock", "sync", "reg", "push", "pull", "ls" })
            EXPECT_NE(help.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
        EXPECT_EQ(help.out.find("\n  doc "), std::string::npos) << "doc is hidden";
        EXPECT_NE(devctl({ "help", "clock" })
                      .out.find("usage: devctl [-d DIR] clock now|advance DURATION|set TIME"),
            std::string::npos);
        // The guide carries the reference as generated; a changed command table must be regenerated into it.
        const std::string reference = devctl({ "doc" }).out;
        const std::string guide = readAll(fs::path(KV_SOURCE_DIR) / "docs" / "emulator.md");
        const std::size_t generated = guide.find("<!-- Generated by `devctl doc`");
        // Must stop the test, since substr throws when it is given npos.
        ASSERT_NE(generated, std::string::npos);
        // The guide is compared from the marker to the end of the file, so nothing written by hand
        // may follow the generated part.
        EXPECT_EQ(guide.substr(generated), reference)
            << "run: devctl doc, and replace the end of docs/emulator.md";
    }

} // namespace
} // namespace kv::test
