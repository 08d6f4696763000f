// Kills a process that runs encryptAll or decryptAll over a mixed folder, at every call that
// changes the file system and at random moments, then runs the recovery (the next decryptAll
// with the right digest) and checks that every file is back byte for byte with nothing
// partial or temporary left in sight.
#include "app/crypto/EncryptionList.h"
#include "tests/common/ListTestDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <spawn.h>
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

        std::vector<std::string> helperArguments(const char* mode) const
        {
            return { KV_LIST_CRASH_HELPER, device.root().string(), mode };
        }

        Outcome runUnderStrace(const char* mode, const std::vector<std::string>& straceOptions)
        {
            std::vector<std::string> arguments { "strace", "-qq", "-o", "/dev/null" };
            arguments.insert(arguments.end(), straceOptions.begin(), straceOptions.end());
            const auto helper = helperArguments(mode);
            arguments.insert(arguments.end(), helper.begin(), helper.end());
            return wait(spawn(arguments));
        }

        // How often each file-changing call happens in one undisturbed run.
        std::map<std::string, int> countCalls(const char* mode)
        {
            const auto log = device.root().parent_path() / (device.root().filename().string() + ".calls");
            std::vector<std::string> arguments { "strace", "-qq", "-o", log.string(), "-e",
                std::string("trace=") + changingCalls };
            const auto helper = helperArguments(mode);
            arguments.insert(arguments.end(), helper.begin(), helper.end());
            const Outcome outcome = wait(spawn(arguments));
            EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << "undisturbed " << mode << " run";
            std::map<std::string, int> counts;
            std::ifstream in(log);
            const std::regex call(R"(^([a-z0-9_]+)\()");
            for (std::string line; std::getline(in, line);) {
                std::smatch match;
                if (std::regex_search(line, match, call))
                    ++counts[match[1]];
            }
            std::filesystem::remove(log);
            return counts;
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
            const Outcome recovery = wait(spawn(helperArguments("decrypt")));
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
        void killAtEveryChangingCall(const char* mode, const std::function<void()>& prepare,
            const std::function<void(const std::string&)>& verify)
        {
            prepare();
            const auto counts = countCalls(mode);
            ASSERT_FALSE(counts.empty());
            int runs = 0;
            for (const auto& [call, count] : counts) {
                bool completed = false;
                for (int n = 1; !completed && n <= count + 1; ++n) {
                    prepare();
                    const std::string context
                        = std::string(mode) + " killed at " + call + " #" + std::to_string(n);
                    const Outcome outcome = runUnderStrace(mode,
                        { "-e", "trace=" + call, "-e",
                            "inject=" + call + ":signal=KILL:when=" + std::to_string(n) });
                    completed = outcome.exited;
                    if (completed)
                        ASSERT_EQ(outcome.exitCode, 0) << context;
                    else
                        ASSERT_TRUE(outcome.killed) << context;
                    verify(context);
                    if (HasFatalFailure())
                        return;
                    ++runs;
                }
                EXPECT_TRUE(completed)
                    << mode << ": " << call << " happened more often than in the undisturbed run";
            }
            RecordProperty("runs", runs);
        }

        void killAtRandomMoments(const char* mode, bool startEncrypted, unsigned seed)
        {
            layOut(startEncrypted);
            const auto start = std::chrono::steady_clock::now();
            const Outcome undisturbed = wait(spawn(helperArguments(mode)));
            ASSERT_TRUE(undisturbed.exited && undisturbed.exitCode == 0);
            const auto fullRun = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);

            std::mt19937 random(seed);
            std::uniform_int_distribution<long> delay(0, fullRun.count());
            for (int run = 0; run < 12; ++run) {
                layOut(startEncrypted);
                const long wait_us = delay(random);
                const pid_t pid = spawn(helperArguments(mode));
                ASSERT_GT(pid, 0);
                std::this_thread::sleep_for(std::chrono::microseconds(wait_us));
                ::kill(pid, SIGKILL);
                wait(pid);
                expectRecovered(std::string(mode) + " killed after " + std::to_string(wait_us) + " us");
                if (HasFatalFailure())
                    return;
            }
        }

        test::ListTestDevice device;
        const std::u16string listPath = u"\\EncList.dat";
        const std::u16string password = u"crash password";
        std::vector<std::pair<std::u16string, Bytes>> originals;
    };

    TEST_F(CrashSafetyTest, EncryptionKilledAtAnyFileSystemCallIsRecovered)
    {
        killAtEveryChangingCall(
            "encrypt", [this] { layOut(false); },
            [this](const std::string& context) { expectRecovered(context); });
    }

    TEST_F(CrashSafetyTest, DecryptionKilledAtAnyFileSystemCallIsRecovered)
    {
        killAtEveryChangingCall(
            "decrypt", [this] { layOut(true); },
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
            // still loads. Nothing but the list may be in sight beside the folders.
            Paths visible;
            for (const auto& entry : kernel::findFiles(u"\\*")) {
                if ((entry.attributes & kernel::attributeHidden) == 0 && entry.name != u"EncList.dat")
                    visible.push_back(entry.name);
            }
            EXPECT_EQ(visible, (Paths { u"Mixed", u"Windows" })) << context;
        };
        const Bytes savedBySetUp = device.read(listPath);
        killAtEveryChangingCall(
            "save",
            [&] {
                device.write(listPath, savedBySetUp);
                ASSERT_TRUE(kernel::setFileAttributes(listPath, kernel::attributeNormal));
            },
            readBack);
    }

} // namespace
} // namespace kv
