/*
 * Dirties a device in many ways, resets it, and checks what was restored and what was kept. The
 * store and registry must return to factory content, while the storage card, the profile and the
 * log folder stay as they were. A forked child makes the registry changes and exits abruptly, so
 * that they are still in the write-ahead log when the reset runs. The helpers that read the
 * registry point it at this device and leave it so, which is why the path is cleared before the
 * reset and after each test.
 */
#include "emulator/device/FactoryState.h"

#include "emulator/control/DeviceControl.h"
#include "emulator/device/DeviceFolder.h"
#include "platform/kernel/Registry.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace kv::emu {
namespace {

    namespace fs = std::filesystem;

    // A missing file reads as an empty string, so comparing with non-empty text also proves that
    // the file exists.
    std::string readFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void writeFile(const fs::path& path, const std::string& content)
    {
        // Parent folders are made on demand, which lets tests name deep paths such as My
        // Documents/Letters directly.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    class FactoryStateTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            ASSERT_FALSE(folder_.path().empty());
            ASSERT_TRUE(createDeviceFolder(dir_, "qvga"));
        }
        void TearDown() override { kernel::setRegistryPath({}); }

        // Like a program killed in the middle of its work: its registry change sits committed in
        // the write-ahead log, which nobody has folded into the database.
        void changeRegistryAndDie()
        {
            // The work needs a process of its own, because the registry must be abandoned without
            // being closed and the test has to go on afterwards.
            const pid_t child = ::fork();
            if (child == 0) {
                kernel::setRegistryPath(devicePaths::registry(dir_).string());
                kernel::RegistryHandle key;
                const std::uint8_t zero[4] = { 0, 0, 0, 0 };
                // The chain stops at the first failure, and the exit status carries the outcome to
                // the parent, since an assertion failing in the child would not be counted there.
                const bool written = kernel::regCreateKey(
                                         kernel::RegistryRoot::localMachine, u"Software\\Apps\\Korvalo", key)
                        == kernel::regSuccess
                    && kernel::regSetValue(key, u"HardReset", kernel::regDword, zero) == kernel::regSuccess
                    && kernel::regOpenKey(kernel::RegistryRoot::currentUser, u"ControlPanel\\Comm", key)
                        == kernel::regSuccess
                    && kernel::regSetValue(key, u"AutoCnct", kernel::regDword, zero) == kernel::regSuccess;
                ::_exit(written ? 0 : 1);
            }
            int status = 0;
            // Waiting here ensures that the changes are complete before the test looks at the
            // registry.
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        // Gives nothing when the key or the value is missing, so a lost entry is not mistaken for
        // a stored 0.
        std::optional<std::uint32_t> autoConnect()
        {
            kernel::setRegistryPath(devicePaths::registry(dir_).string());
            kernel::RegistryHandle key;
            std::uint8_t data[4] = {};
            std::uint32_t size = sizeof data;
            if (kernel::regOpenKey(kernel::RegistryRoot::currentUser, u"ControlPanel\\Comm", key)
                    != kernel::regSuccess
                || kernel::regQueryValue(key, u"AutoCnct", nullptr, data, &size) != kernel::regSuccess)
                return std::nullopt;
            // The value is stored with its lowest byte first: the bytes 1, 0, 0, 0 give 1.
            return data[0] | (data[1] << 8) | (data[2] << 16) | (data[3] << 24);
        }

        bool hasSuiteKey()
        {
            kernel::setRegistryPath(devicePaths::registry(dir_).string());
            kernel::RegistryHandle key;
            return kernel::regOpenKey(kernel::RegistryRoot::localMachine, u"Software\\Apps\\Korvalo", key)
                == kernel::regSuccess;
        }

        test::TemporaryFolder folder_ { "kv-factory" };
        fs::path dir_ = folder_.path() / "device";
    };

    TEST_F(FactoryStateTest, HardResetRestoresTheStoreAndRegistryAndKeepsTheCard)
    {
        const fs::path root = devicePaths::root(dir_);
        const fs::path card = devicePaths::storageCard(dir_);
        writeFile(root / "Windows" / "Config.bin", "digest");
        writeFile(root / "My Documents" / "Letters" / "a.txt", "a");
        writeFile(root / "Windows" / "StartUp" / "Korvalo.lnk", "9#\"\\a.exe\"");
        writeFile(root / "Windows" / "Start Menu" / "Programs" / "Korvalo.lnk", "9#\"\\a.exe\"");
        writeFile(card / "photos" / "b.jpg", "card data");
        // A link from the store to the card: the reset has to remove the link itself without
        // touching the photo behind it.
        fs::create_symlink(card / "photos" / "b.jpg", root / "link-to-card");
        // A standard folder that has gone missing must come back, so clearing out extra files is
        // not enough.
        fs::remove_all(root / "Program Files");
        writeFile(devicePaths::logFolder(dir_) / "events.log", "history\n");
        const std::string profile = readFile(devicePaths::profile(dir_));
        changeRegistryAndDie();
        // Without a log on disk the checks for stale registry files would pass without proving
        // anything.
        ASSERT_TRUE(fs::exists(fs::path(devicePaths::registry(dir_).string() + "-wal")));
        // The child's 0 is visible through the log and differs from the factory value 1, so the
        // two states can be told apart later.
        ASSERT_EQ(autoConnect(), 0u);
        kernel::setRegistryPath({});

        const ControlStatus reset = resetToFactoryState(dir_);
        ASSERT_TRUE(reset) << reset.error();
        // A log that outlived the reset would put old changes beside the new database.
        for (const char* stale : { "-wal", "-shm" })
            EXPECT_FALSE(fs::exists(fs::path(devicePaths::registry(dir_).string() + stale))) << stale;

        std::vector<std::string> items;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            items.push_back(fs::relative(entry.path(), root).string());
        // Directory iteration has no fixed order. Sorted by bytes, Start Menu comes before
        // StartUp, as a space sorts below U.
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items,
            (std::vector<std::string> { "My Documents", "Program Files", "Windows", "Windows/Start Menu",
                "Windows/Start Menu/Programs", "Windows/StartUp", "Windows/activesync.exe",
                "Windows/appinst.exe", "Windows/bttray.exe", "Windows/cprog.exe", "Windows/shell.exe" }))
            << "the standard folders and the profile's ROM programs";
        EXPECT_EQ(readFile(card / "photos" / "b.jpg"), "card data");
        EXPECT_EQ(readFile(devicePaths::profile(dir_)), profile);
        EXPECT_EQ(readFile(devicePaths::logFolder(dir_) / "events.log"), "history\n");
        EXPECT_EQ(autoConnect(), 1u) << "the factory value, not the one in the old log";
        EXPECT_FALSE(hasSuiteKey());
        // Nothing whose name begins with .factory may remain next to the device's own files once
        // the reset is done.
        for (const auto& entry : fs::directory_iterator(dir_))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".factory")) << entry.path();
    }

    TEST_F(FactoryStateTest, AFolderWithoutAProfileIsLeftAsItWas)
    {
        writeFile(devicePaths::root(dir_) / "keep.txt", "kept");
        // Without the profile there is no telling what to restore, so the reset must refuse before
        // it removes anything.
        fs::remove(devicePaths::profile(dir_));
        EXPECT_FALSE(resetToFactoryState(dir_));
        EXPECT_EQ(readFile(devicePaths::root(dir_) / "keep.txt"), "kept");
    }

} // namespace
} // namespace kv::emu
