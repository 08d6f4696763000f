// Kills a process that runs encryptAll or decryptAll over a mixed folder, at every call that
// changes the file system and at random moments, then runs the recovery (the next decryptAll
// with the right digest) and checks that every file is back byte for byte with nothing
// partial or temporary left in sight.
#include "app/crypto/EncryptionList.h"
#include "app/crypto/FileCipher.h"
#include "app/crypto/PiecePipeline.h"
#include "platform/kernel/ExclusiveTempFile.h"
#include "tests/common/ListTestDevice.h"
#include "tests/harness/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kv {
namespace {

    using test::Bytes;
    using Paths = std::vector<std::u16string>;

    // Every call by which a process changes files, folders or their attributes.
    constexpr const char* changingCalls
        = "openat,open,creat,write,pwrite64,writev,fsync,fdatasync,syncfs,sync_file_range,rename,renameat,"
          "renameat2,unlink,unlinkat,setxattr,lsetxattr,fsetxattr,removexattr,"
          "ftruncate,truncate,mkdir,rmdir";

    // A program run the tests kill or fail part-way: its label for messages and its arguments.
    struct Command {
        std::string label;
        std::vector<std::string> arguments;
    };

    struct Outcome {
        bool exited = false;
        int exitCode = -1;
        bool killed = false;
    };

    Outcome outcomeOf(int status)
    {
        Outcome outcome;
        if (WIFEXITED(status)) {
            outcome.exitCode = WEXITSTATUS(status);
            // strace reports a tracee killed by a signal as 128 + the signal.
            outcome.killed = outcome.exitCode == 128 + SIGKILL;
            outcome.exited = !outcome.killed;
        } else {
            outcome.killed = WIFSIGNALED(status);
        }
        return outcome;
    }

    class CrashSafetyTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            device.makeFolder(u"\\Windows");
            ASSERT_TRUE(PasswordStore::writeDigest(password));
            layOut(false);
            EncryptionList list;
            list.setPath(listPath);
            ASSERT_EQ(list.addEntry(u"\\Mixed\\"), 0);
            ASSERT_TRUE(list.save());
        }

        // The folder in its plain or its encrypted form.
        void layOut(bool encrypted)
        {
            std::filesystem::remove_all(device.host(u"\\Mixed"));
            originals.clear();
            const std::size_t sizes[] = { 0, 5, 16, 17, 4096, 100 * 1024 };
            for (unsigned i = 0; i < std::size(sizes); ++i) {
                Bytes bytes(sizes[i]);
                for (std::size_t j = 0; j < bytes.size(); ++j)
                    bytes[j] = static_cast<std::uint8_t>(j * 7 + i * 13 + (j >> 8));
                const std::u16string name = u"\\Mixed\\f" + kernel::toUtf16(std::to_string(sizes[i]));
                device.write(name, bytes);
                originals.emplace_back(name, std::move(bytes));
            }
            device.write(u"\\Mixed\\Sub\\inner.txt", "inner");
            device.write(u"\\Mixed\\secret.txt", "hidden");
            ASSERT_TRUE(kernel::setFileAttributes(u"\\Mixed\\secret.txt", kernel::attributeHidden));
            if (encrypted) {
                EncryptionList list;
                list.setPath(listPath);
                ASSERT_TRUE(list.load());
                ASSERT_EQ(list.encryptAll(PasswordStore::computeDigest(password)), CipherResult::Ok);
            }
        }

        pid_t spawn(const std::vector<std::string>& arguments)
        {
            std::vector<char*> argv;
            for (const auto& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            // Leak checking stops the world with ptrace, which cannot work under strace.
            std::vector<std::string> environment { "ASAN_OPTIONS=detect_leaks=0" };
            for (char** variable = environ; *variable != nullptr; ++variable) {
                if (std::string_view(*variable).substr(0, 13) != "ASAN_OPTIONS=")
                    environment.emplace_back(*variable);
            }
            std::vector<char*> envp;
            for (auto& variable : environment)
                envp.push_back(variable.data());
            envp.push_back(nullptr);
            pid_t pid = -1;
            const bool usePath = arguments.front().find('/') == std::string::npos;
            const int error = usePath
                ? ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data())
                : ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
            return error == 0 ? pid : -1;
        }

        Outcome wait(pid_t pid)
        {
            int status = 0;
            if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
                return {};
            return outcomeOf(status);
        }

        Command helper(const char* mode) const
        {
            return { mode, { KV_LIST_CRASH_HELPER, device.root().string(), mode } };
        }

        Outcome runUnderStrace(const Command& command, const std::vector<std::string>& straceOptions)
        {
            std::vector<std::string> arguments { "strace", "-qq", "-o", "/dev/null" };
            arguments.insert(arguments.end(), straceOptions.begin(), straceOptions.end());
            arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
            return wait(spawn(arguments));
        }

        // The calls of one undisturbed run from `calls`, one line each, descriptors shown with their paths.
        std::vector<std::string> traceCalls(
            const Command& command, const char* calls, const std::vector<std::string>& options = {})
        {
            const auto log = device.root().parent_path() / (device.root().filename().string() + ".calls");
            std::vector<std::string> arguments { "strace", "-qq", "-y", "-o", log.string(), "-e",
                std::string("trace=") + calls };
            arguments.insert(arguments.end(), options.begin(), options.end());
            arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
            const Outcome outcome = wait(spawn(arguments));
            EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << "undisturbed " << command.label << " run";
            std::vector<std::string> lines;
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            std::filesystem::remove(log);
            return lines;
        }

        // For each of `calls`, the ordinals of its occurrences in one undisturbed run, counting
        // only those whose traced line holds `onlyOn` when that is given (a path, to pass over the
        // runtime's own calls).
        std::map<std::string, std::vector<int>> callOrdinals(
            const Command& command, const char* calls, const std::string& onlyOn)
        {
            std::map<std::string, int> seen;
            std::map<std::string, std::vector<int>> ordinals;
            const std::regex call(R"(^([a-z0-9_]+)\()");
            for (const auto& line : traceCalls(command, calls)) {
                std::smatch match;
                if (!std::regex_search(line, match, call))
                    continue;
                const int ordinal = ++seen[match[1]];
                if (onlyOn.empty() || line.find(onlyOn) != std::string::npos)
                    ordinals[match[1]].push_back(ordinal);
            }
            return ordinals;
        }

        Paths visibleNames()
        {
            Paths names;
            for (const auto& entry : kernel::findFiles(u"\\Mixed\\*")) {
                if ((entry.attributes & kernel::attributeHidden) == 0)
                    names.push_back(entry.name);
            }
            return names;
        }

        // The recovery path, then every byte of the folder.
        void expectRecovered(const std::string& context)
        {
            const Outcome recovery = wait(spawn(helper("decrypt").arguments));
            ASSERT_TRUE(recovery.exited) << context;
            ASSERT_EQ(recovery.exitCode, 0) << context;
            for (const auto& [name, bytes] : originals)
                ASSERT_EQ(device.read(name), bytes) << context << ": " << kernel::toUtf8(name);
            ASSERT_EQ(device.read(u"\\Mixed\\Sub\\inner.txt"), (Bytes { 'i', 'n', 'n', 'e', 'r' }))
                << context;
            ASSERT_EQ(device.read(u"\\Mixed\\secret.txt"), (Bytes { 'h', 'i', 'd', 'd', 'e', 'n' }))
                << context;
            // Not fatal, so that one run shows every point where something is left in sight.
            EXPECT_EQ(visibleNames(), (Paths { u"Sub", u"f0", u"f102400", u"f16", u"f17", u"f4096", u"f5" }))
                << context;
            // The recovery run removed every temporary file the killed one left, hidden or not.
            for (const auto& entry : std::filesystem::directory_iterator(device.host(u"\\Mixed")))
                EXPECT_FALSE(entry.path().filename().string().starts_with(".kvtmp-")) << context;
        }

        // prepare lays out the starting state of every run; verify checks it after the kill.
        void killAtEveryChangingCall(const Command& command, const std::function<void()>& prepare,
            const std::function<void(const std::string&)>& verify, const std::string& onlyOn = {})
        {
            disturbAtEveryCall(command, changingCalls, "signal=KILL", onlyOn, prepare,
                [&](const std::string& context, const Outcome& outcome) {
                    if (outcome.exited)
                        ASSERT_EQ(outcome.exitCode, 0) << context;
                    else
                        ASSERT_TRUE(outcome.killed) << context;
                    verify(context);
                });
        }

        // Runs `command` once for every time one of `calls` happens in an undisturbed run (see
        // callOrdinals), with `injection` (strace's inject= action) at that call, and once past
        // the last of them; check sees each run's outcome.
        void disturbAtEveryCall(const Command& command, const char* calls, const std::string& injection,
            const std::string& onlyOn, const std::function<void()>& prepare,
            const std::function<void(const std::string&, const Outcome&)>& check)
        {
            prepare();
            const auto ordinals = callOrdinals(command, calls, onlyOn);
            ASSERT_FALSE(ordinals.empty());
            int runs = 0;
            const auto runWith = [&](const std::string& call, int n, const std::string& context) {
                prepare();
                const Outcome outcome = runUnderStrace(command,
                    { "-e", "trace=" + call, "-e",
                        "inject=" + call + ":" + injection + ":when=" + std::to_string(n) });
                check(context, outcome);
                ++runs;
                return outcome;
            };
            for (const auto& [call, at] : ordinals) {
                for (const int n : at) {
                    runWith(call, n,
                        command.label + " with " + injection + " at " + call + " #" + std::to_string(n));
                    if (HasFatalFailure())
                        return;
                }
                const Outcome past
                    = runWith(call, at.back() + 1000, command.label + " past the last " + call);
                EXPECT_TRUE(past.exited)
                    << command.label << ": " << call << " happened more often than undisturbed";
                if (HasFatalFailure())
                    return;
            }
            RecordProperty("runs", runs);
        }

        void killAtRandomMoments(const char* mode, bool startEncrypted, unsigned seed)
        {
            layOut(startEncrypted);
            const auto start = std::chrono::steady_clock::now();
            const Outcome undisturbed = wait(spawn(helper(mode).arguments));
            ASSERT_TRUE(undisturbed.exited && undisturbed.exitCode == 0);
            const auto fullRun = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);

            std::mt19937 random(seed);
            std::uniform_int_distribution<long> delay(0, fullRun.count());
            for (int run = 0; run < 12; ++run) {
                layOut(startEncrypted);
                const long wait_us = delay(random);
                const pid_t pid = spawn(helper(mode).arguments);
                ASSERT_GT(pid, 0);
                std::this_thread::sleep_for(std::chrono::microseconds(wait_us));
                ::kill(pid, SIGKILL);
                wait(pid);
                expectRecovered(std::string(mode) + " killed after " + std::to_string(wait_us) + " us");
                if (HasFatalFailure())
                    return;
            }
        }

        // Every host name in a device folder, hidden and temporary ones included.
        std::vector<std::string> hostNames(std::u16string_view folder) const
        {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(device.host(folder)))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        }

        // A run that reports success did all of it.
        void expectListDone(const char* mode, const std::string& context)
        {
            Paths expected { u"Sub" };
            for (const auto& [name, bytes] : originals) {
                const std::u16string leaf = name.substr(name.rfind(u'\\') + 1);
                expected.push_back(std::string_view(mode) == "encrypt" ? leaf + u".kvenc" : leaf);
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(visibleNames(), expected) << context;
        }

        // kvenc on one file of a host folder, with the device's digest file as its key.
        static constexpr std::u16string_view singleFile = u"\\Single\\a.bin";
        static constexpr std::size_t singleFileBytes = 2 * 1024 * 1024 + 5 * 4096 + 3;

        Command kvenc(const char* action) const
        {
            return { std::string("kvenc ") + action,
                { KV_KVENC, "--digest-file", device.host(u"\\Windows\\Config.bin").string(), action,
                    device.host(singleFile).string() } };
        }

        void layOutSingle(bool encrypted, std::size_t bytes = singleFileBytes)
        {
            std::filesystem::remove_all(device.host(u"\\Single"));
            singleOriginal.resize(bytes);
            for (std::size_t j = 0; j < singleOriginal.size(); ++j)
                singleOriginal[j] = static_cast<std::uint8_t>(j * 31 + (j >> 9));
            device.write(singleFile, singleOriginal);
            if (encrypted) {
                ASSERT_EQ(encryptFile(singleFile, PasswordStore::computeDigest(password), nullptr),
                    CipherResult::Ok);
            }
        }

        // What a killed or failed kvenc may leave: the plain file or the encrypted one, each
        // complete, and temporary files readable by their owner only. Then the recovery: decrypt
        // what is encrypted and, where a leftover remains, one more round trip, which clears it.
        void expectSingleRecovered(const std::string& context)
        {
            for (const auto& name : hostNames(u"\\Single")) {
                const auto host = device.host(u"\\Single") / name;
                if (name.starts_with(".kvtmp-")) {
                    EXPECT_EQ(std::filesystem::status(host).permissions(),
                        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
                        << context;
                    continue;
                }
                EXPECT_TRUE(name == "a.bin" || name == "a.bin.kvenc") << context << ": " << name;
            }
            const std::u16string encrypted = encryptedPathFor(singleFile);
            if (device.exists(singleFile)) {
                ASSERT_EQ(device.read(singleFile), singleOriginal)
                    << context << ": partial plain file in sight";
            }
            if (device.exists(encrypted)) {
                ASSERT_EQ(kernel::fileSize(encrypted), singleOriginal.size() + 32) << context;
            }
            if (device.exists(encrypted)) {
                ASSERT_EQ(wait(spawn(kvenc("decrypt").arguments)).exitCode, 0) << context;
            }
            if (hostNames(u"\\Single") != std::vector<std::string> { "a.bin" }) {
                ASSERT_EQ(wait(spawn(kvenc("encrypt").arguments)).exitCode, 0) << context;
                ASSERT_EQ(wait(spawn(kvenc("decrypt").arguments)).exitCode, 0) << context;
            }
            EXPECT_EQ(device.read(singleFile), singleOriginal) << context;
            EXPECT_EQ(hostNames(u"\\Single"), std::vector<std::string> { "a.bin" }) << context;
        }

        test::ListTestDevice device;
        Bytes singleOriginal;
        const std::u16string listPath = u"\\EncList.dat";
        const std::u16string password = u"crash password";
        std::vector<std::pair<std::u16string, Bytes>> originals;
    };

    TEST_F(CrashSafetyTest, EncryptionKilledAtAnyFileSystemCallIsRecovered)
    {
        killAtEveryChangingCall(
            helper("encrypt"), [this] { layOut(false); },
            [this](const std::string& context) { expectRecovered(context); });
    }

    TEST_F(CrashSafetyTest, DecryptionKilledAtAnyFileSystemCallIsRecovered)
    {
        killAtEveryChangingCall(
            helper("decrypt"), [this] { layOut(true); },
            [this](const std::string& context) { expectRecovered(context); });
    }

    TEST_F(CrashSafetyTest, KillsAtRandomMomentsAreRecovered)
    {
        killAtRandomMoments("encrypt", false, 20261216);
        killAtRandomMoments("decrypt", true, 1216);
    }

    TEST_F(CrashSafetyTest, ListSaveKilledAtAnyFileSystemCallLeavesTheOldOrTheNewList)
    {
        // The helper adds the folder Windows and sets both flags; the list on disk is the one SetUp saved.
        const auto readBack = [this](const std::string& context) {
            EncryptionList list;
            list.setPath(listPath);
            ASSERT_TRUE(list.load()) << context;
            Paths entries;
            for (int i = 0; i < list.count(); ++i)
                entries.push_back(list.at(i));
            const bool old = entries == Paths { u"\\Mixed\\" } && !list.isEnabled() && !list.isEncrypted();
            const bool saved
                = entries == Paths { u"\\Mixed\\", u"\\Windows\\" } && list.isEnabled() && list.isEncrypted();
            EXPECT_TRUE(old || saved) << context;
            // A kill between the rename and the attribute reset may leave the new list hidden; it
            // still loads. A kill before the temporary is marked hidden leaves a dot-named
            // temporary that the next save in the folder removes. Nothing else may be in sight.
            Paths visible;
            for (const auto& entry : kernel::findFiles(u"\\*")) {
                if ((entry.attributes & kernel::attributeHidden) == 0 && entry.name != u"EncList.dat"
                    && !kernel::ExclusiveTempFile::isTemporaryName(entry.name))
                    visible.push_back(entry.name);
            }
            EXPECT_EQ(visible, (Paths { u"Mixed", u"Windows" })) << context;
        };
        const Bytes savedBySetUp = device.read(listPath);
        killAtEveryChangingCall(
            helper("save"),
            [&] {
                device.write(listPath, savedBySetUp);
                ASSERT_TRUE(kernel::setFileAttributes(listPath, kernel::attributeNormal));
            },
            readBack);
    }

    // Calls that put data on the disk, where a full or failing medium shows.
    constexpr const char* writingCalls = "write,pwrite64,writev,fsync,fdatasync,syncfs";

    TEST_F(CrashSafetyTest, ListOperationsFailingAtAnyWriteReportItAndLoseNothing)
    {
        for (const char* error : { "ENOSPC", "EIO" }) {
            for (const char* mode : { "encrypt", "decrypt" }) {
                const bool startEncrypted = std::string_view(mode) == "decrypt";
                disturbAtEveryCall(
                    helper(mode), writingCalls, std::string("error=") + error, device.root().string(),
                    [&] { layOut(startEncrypted); },
                    [&](const std::string& context, const Outcome& outcome) {
                        ASSERT_TRUE(outcome.exited) << context;
                        if (outcome.exitCode == 0)
                            expectListDone(mode, context);
                        expectRecovered(context);
                    });
                if (HasFatalFailure())
                    return;
            }
        }
    }

    TEST_F(CrashSafetyTest, KvencKilledAtAnyFileSystemCallIsRecovered)
    {
        const auto verify = [this](const std::string& context) { expectSingleRecovered(context); };
        killAtEveryChangingCall(
            kvenc("encrypt"), [this] { layOutSingle(false); }, verify, device.root().string());
        killAtEveryChangingCall(
            kvenc("decrypt"), [this] { layOutSingle(true); }, verify, device.root().string());
    }

    TEST_F(CrashSafetyTest, KvencFailingAtAnyWriteReportsItAndLosesNothing)
    {
        for (const char* error : { "ENOSPC", "EIO" }) {
            for (const char* action : { "encrypt", "decrypt" }) {
                const bool encrypting = std::string_view(action) == "encrypt";
                disturbAtEveryCall(
                    kvenc(action), writingCalls, std::string("error=") + error, device.root().string(),
                    [&] { layOutSingle(!encrypting); },
                    [&](const std::string& context, const Outcome& outcome) {
                        ASSERT_TRUE(outcome.exited) << context;
                        if (outcome.exitCode == 0) {
                            EXPECT_EQ(hostNames(u"\\Single"),
                                std::vector<std::string> { encrypting ? "a.bin.kvenc" : "a.bin" })
                                << context;
                        }
                        expectSingleRecovered(context);
                    });
                if (HasFatalFailure())
                    return;
            }
        }
    }

    // A power loss right after the source is removed must find the output under its name: the
    // folder is synced between the rename and the removal.
    TEST_F(CrashSafetyTest, KvencMakesTheNewNameDurableBeforeRemovingTheSource)
    {
        for (const bool encrypting : { true, false }) {
            layOutSingle(!encrypting);
            const auto lines
                = traceCalls(kvenc(encrypting ? "encrypt" : "decrypt"), "renameat2,fsync,unlink,unlinkat");
            const std::string folder = device.host(u"\\Single").string();
            const std::string source = encrypting ? "a.bin\")" : "a.bin.kvenc\")";
            std::optional<std::size_t> renamed, synced, removed;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                if (line.starts_with("renameat2(") && line.ends_with("= 0") && !renamed)
                    renamed = i;
                else if (line.starts_with("fsync(") && line.find(folder + ">)") != std::string::npos
                    && renamed && !synced)
                    synced = i;
                else if (line.starts_with("unlink") && line.find(source) != std::string::npos)
                    removed = i;
            }
            ASSERT_TRUE(renamed && synced && removed) << (encrypting ? "encrypt" : "decrypt");
            EXPECT_LT(*renamed, *synced);
            EXPECT_LT(*synced, *removed);
        }
    }

    // Another process appends to a listed file while the list is encrypted (reads slowed down so
    // that its writes fall before, during and after the file's turn). Every byte it wrote to the
    // file while the file had a name is there after the recovery.
    TEST_F(CrashSafetyTest, AFileWrittenByAnotherProcessDuringListEncryptionLosesNothing)
    {
        layOut(false);
        const std::u16string target = u"\\Mixed\\f4096";
        auto expected = std::find_if(
            originals.begin(), originals.end(), [&](const auto& file) { return file.first == target; });
        ASSERT_NE(expected, originals.end());
        const pid_t pid = spawn({ "strace", "-qq", "-o", "/dev/null", "-e", "trace=read", "-e",
            "inject=read:delay_exit=40000", KV_LIST_CRASH_HELPER, device.root().string(), "encrypt" });
        ASSERT_GT(pid, 0);
        std::atomic<bool> running = true;
        int landed = 0;
        std::thread writer([&] {
            const auto path = device.host(target);
            for (int i = 0; running && i < 200; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
                const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                if (fd < 0)
                    return; // encrypted and removed: nothing more can be written to it
                const std::string line = "appended " + std::to_string(i) + "\n";
                const bool written
                    = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
                struct stat info { };
                // A write after the file lost its name went nowhere a user could see, as with `rm`.
                if (written && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
                    expected->second.insert(expected->second.end(), line.begin(), line.end());
                    ++landed;
                }
                ::close(fd);
            }
        });
        const Outcome outcome = wait(pid);
        running = false;
        writer.join();
        ASSERT_TRUE(outcome.exited);
        EXPECT_TRUE(outcome.exitCode == 0 || outcome.exitCode == static_cast<int>(CipherResult::InputChanged))
            << outcome.exitCode;
        EXPECT_GT(landed, 0);
        expectRecovered("written to during encryption");
    }

    // A long file is read, encrypted and written by three threads at once. A failure met by
    // the thread that reads or the one that writes ends the run with the failure reported and
    // nothing lost. Each failure is placed where only that stage's thread meets it, the same in
    // every run: an error at the reader's n-th read of the input (strace counts per thread, and
    // with -P only the calls on that path), or a file size limit that only the body's writes
    // reach. Counting every call of a thread would not do: the sanitizer runtime makes calls of
    // its own (a write to a pipe, to probe memory) at moments that vary from run to run, and an
    // error injected into one of them makes the runtime end the process on the spot.
    TEST_F(CrashSafetyTest, KvencFailingInAStageOfTheOverlappedPipelineLosesNothing)
    {
        enum class Stage { reader, writer };
        struct Case {
            Stage stage;
            const char* action;
            int exitCode; // kvenc's: 4 unreadable, 5 cannot write
        };
        const Case cases[] = {
            { Stage::reader, "encrypt", 4 },
            { Stage::reader, "decrypt", 4 },
            { Stage::writer, "encrypt", 5 },
            { Stage::writer, "decrypt", 5 },
        };
        const std::size_t bytes = 16 * overlapFrom + 5;
        // Far past the few reads of the head on the main thread, and the failure falls mid-file.
        const std::size_t halfway = bytes / 2;
        const int halfwayRead = static_cast<int>(halfway / pieceSize);
        for (const Case& c : cases) {
            const bool encrypting = std::string_view(c.action) == "encrypt";
            const std::string label = std::string(c.action)
                + (c.stage == Stage::reader ? ": the reader meets EIO" : ": the writer meets a full file");
            SCOPED_TRACE(label);
            layOutSingle(!encrypting, bytes);
            Outcome outcome;
            if (c.stage == Stage::reader) {
                const auto input = device.host(encrypting ? singleFile : encryptedPathFor(singleFile));
                const auto log = device.root().parent_path() / (device.root().filename().string() + ".calls");
                std::vector<std::string> arguments { "strace", "-qq", "-f", "-o", log.string(), "-P",
                    input.string(), "-e", "trace=openat,read", "-e",
                    "inject=read:error=EIO:when=" + std::to_string(halfwayRead) };
                const auto& command = kvenc(c.action).arguments;
                arguments.insert(arguments.end(), command.begin(), command.end());
                outcome = wait(spawn(arguments));
                // The main thread opens the input; the injected read is another thread's.
                std::optional<std::string> opener, injected;
                std::ifstream in(log);
                for (std::string line; std::getline(in, line);) {
                    const std::string thread = line.substr(0, line.find(' '));
                    if (line.find(" openat(") != std::string::npos && !opener)
                        opener = thread;
                    if (line.find("(INJECTED)") != std::string::npos)
                        injected = thread;
                }
                std::filesystem::remove(log);
                ASSERT_TRUE(opener && injected);
                EXPECT_NE(*opener, *injected);
            } else {
                pid_t pid = -1;
                {
                    const test::FileSizeLimit limit(halfway);
                    pid = spawn(kvenc(c.action).arguments);
                }
                outcome = wait(pid);
            }
            ASSERT_TRUE(outcome.exited);
            EXPECT_EQ(outcome.exitCode, c.exitCode);
            EXPECT_EQ(
                hostNames(u"\\Single"), std::vector<std::string> { encrypting ? "a.bin" : "a.bin.kvenc" });
            expectSingleRecovered(label);
            if (HasFatalFailure())
                return;
        }
    }

} // namespace
} // namespace kv
