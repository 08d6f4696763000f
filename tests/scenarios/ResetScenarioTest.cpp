/*
 * Checks what survives a soft and a hard reset of the emulated device. The setup plants a StartUp
 * shortcut and a document; each test then changes more state, triggers a reset from the host or
 * from a program, and syncs before looking at the result. A soft reset must keep the files and run
 * the shortcut, while a hard one must return the store, registry and databases to their factory
 * state and leave the storage card alone.
 */
#include "tests/scenarios/ServiceProbeTest.h"

#include "platform/phone/PimDatabase.h"
#include "platform/shell/Shortcut.h"

#include <chrono>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;

    class ResetScenarioTest : public ServiceProbeTest {
    protected:
        void SetUp() override
        {
            ServiceProbeTest::SetUp();
            if (HasFatalFailure())
                return;
            // The shortcut starts the probe with the argument status, so every start-up that runs
            // it adds one "started status" line to the journal. The tests count resets by these
            // lines.
            ASSERT_TRUE(writeDeviceFile(u"\\Windows\\StartUp\\Probe.lnk",
                kv::shell::shortcutText(u"\"\\Program Files\\Scenario\\ServiceProbe.exe\" status")));
            ASSERT_TRUE(writeDeviceFile(u"\\My Documents\\keep.txt", "kept"));
        }

        bool storageCardHolds(const std::string& name)
        {
            return std::filesystem::exists(deviceDir() / "storage-card" / name);
        }
    };

    TEST_F(ResetScenarioTest, ASoftResetEndsEveryProcessKeepsFilesAndRunsTheStartUpShortcuts)
    {
        // Gives the reset a live process to end: the clock is not advanced, so the program is
        // still waiting for its timer.
        const auto pid = run(probePath, u"timer 1000");
        ASSERT_TRUE(pid);
        ASSERT_TRUE(sync());
        ASSERT_TRUE(device().reset(false));
        EXPECT_FALSE(isRunning(*pid));
        ASSERT_TRUE(sync());
        EXPECT_EQ(journalCount("started status"), 1u)
            << "the StartUp shortcut did not run with its arguments";
        EXPECT_EQ(readDeviceFile(u"\\My Documents\\keep.txt"), "kept");

        // A program's reboot request is a soft reset too, and does not return.
        ASSERT_TRUE(run(probePath, u"reboot"));
        ASSERT_TRUE(sync());
        // The probe would write "returned" if its reboot request came back to it.
        EXPECT_EQ(journalCount("returned"), 0u);
        // One start came from the host's reset and one from this request. The sum also shows that
        // the journal file itself survived both.
        EXPECT_EQ(journalCount("started status"), 2u);
        EXPECT_TRUE(logged("reboot (soft reset)"));
    }

    TEST_F(ResetScenarioTest, AHardResetRestoresTheFactoryStoreAndRegistryAndKeepsTheCard)
    {
        std::filesystem::create_directories(deviceDir() / "storage-card");
        ASSERT_TRUE(writeDeviceFile(u"\\Storage Card\\photo.jpg", "card"));
        ASSERT_TRUE(writeDeviceFile(u"\\Windows\\Config.bin", "digest"));
        ASSERT_TRUE(device().setBattery(30));
        {
            // The block limits the life of this connection, so it is closed before the hard reset
            // replaces the database.
            const auto pim = phone::PimDatabase::open(emu::devicePaths::pimDatabase(deviceDir()));
            ASSERT_TRUE(pim);
            ASSERT_TRUE(pim->addContact(u"Ada", u"Lovelace", u"", { u"5550100" }));
            ASSERT_TRUE(pim->addMessage(u"SMS", u"5550100", u"hello"));
        }
        kernel::RegistryHandle comm;
        const std::uint8_t zero[4] = {};
        ASSERT_EQ(kernel::regOpenKey(kernel::RegistryRoot::currentUser, u"ControlPanel\\Comm", comm),
            kernel::regSuccess);
        // The factory value is 1, as checked at the end. Writing 0 first makes the restored value
        // distinguishable from one that was never touched.
        ASSERT_EQ(kernel::regSetValue(comm, u"AutoCnct", kernel::regDword, zero), kernel::regSuccess);
        ASSERT_EQ(
            readRegistryDword(kernel::RegistryRoot::currentUser, u"ControlPanel\\Comm", u"AutoCnct"), 0u);
        ASSERT_TRUE(run(probePath, u"reboot hard"));
        ASSERT_TRUE(sync());
        // The database file was replaced: follow it, as every holder of a connection must.
        kernel::setRegistryPath(kernel::registryPath());

        EXPECT_TRUE(logged("reboot (hard reset)"));
        EXPECT_EQ(readDeviceFile(u"\\My Documents\\keep.txt"), std::nullopt);
        EXPECT_EQ(readDeviceFile(u"\\Windows\\Config.bin"), std::nullopt);
        EXPECT_EQ(readDeviceFile(u"\\Windows\\StartUp\\Probe.lnk"), std::nullopt);
        // The wipe removes both the shortcut and the old journal, so a journal found here could
        // only come from a program started afterwards.
        EXPECT_EQ(readDeviceFile(u"\\ServiceProbe.log"), std::nullopt) << "the shortcut ran after the wipe";
        EXPECT_EQ(readDeviceFile(u"\\Storage Card\\photo.jpg"), "card");
        EXPECT_EQ(
            readRegistryDword(kernel::RegistryRoot::currentUser, u"ControlPanel\\Comm", u"AutoCnct"), 1u);
        EXPECT_TRUE(processes().empty());
        // Opened anew to read the database that the reset left behind. It must open without error
        // and be empty, not merely be absent.
        const auto pim = phone::PimDatabase::open(emu::devicePaths::pimDatabase(deviceDir()));
        ASSERT_TRUE(pim);
        EXPECT_EQ(pim->contactIds(), std::vector<std::int64_t> {}) << "contacts survived the wipe";
        EXPECT_TRUE(pim->messages().empty()) << "messages survived the wipe";
        EXPECT_EQ(status().batteryPercent, 30) << "the battery is hardware, not factory state";
    }

} // namespace
} // namespace kv::test
