/*
 * Creates device folders in a temporary directory and checks what lands on disk, what the profile
 * file reads back as, and which requests are refused. A folder is built from a named profile by
 * createDeviceFolder, then inspected through the devicePaths helpers, readDeviceProfile and the
 * registry functions. The registry functions work on whichever path was set last, so a test has to
 * point them at its device first and clear the path afterwards. Failures are expected as error
 * results with a readable reason.
 */
#include "emulator/device/DeviceFolder.h"

#include "emulator/control/DeviceControl.h"
#include "emulator/device/DeviceProfile.h"
#include "platform/kernel/Locale.h"
#include "platform/kernel/Registry.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv::emu {
namespace {

    namespace fs = std::filesystem;

    class DeviceFolderTest : public ::testing::Test {
    protected:
        void SetUp() override { ASSERT_FALSE(scratch_.empty()); }
        // Runs even when an ASSERT ends a test early, so a registry path into the temporary folder
        // does not carry over to the next test.
        void TearDown() override { kernel::setRegistryPath({}); }

        test::TemporaryFolder folder_ { "kv-device-folder" };
        // This refers into folder_, which therefore has to be declared, and so constructed, first.
        const fs::path& scratch_ = folder_.path();
    };

    TEST_F(DeviceFolderTest, EveryProfileLaysOutAFactoryFreshDevice)
    {
        for (const DeviceProfile& profile : deviceProfiles()) {
            SCOPED_TRACE(profile.name);
            // Each profile gets a folder of its own that does not exist yet, so creation has to
            // make the device directory as well.
            const fs::path dir = scratch_ / profile.name;
            ASSERT_TRUE(createDeviceFolder(dir, profile.name));
            for (const char* folder : { "Windows", "Windows/StartUp", "Windows/Start Menu/Programs",
                     "Program Files", "My Documents" })
                EXPECT_TRUE(fs::is_directory(devicePaths::root(dir) / folder)) << folder;
            EXPECT_TRUE(fs::is_directory(devicePaths::storageCard(dir)));
            EXPECT_TRUE(fs::is_directory(devicePaths::logFolder(dir)));
            // Just the parent is checked, as nothing is listening on the socket at this point.
            EXPECT_TRUE(fs::is_directory(devicePaths::deviceSocket(dir).parent_path()));

            auto readBack = readDeviceProfile(dir);
            ASSERT_TRUE(readBack) << readBack.error();
            // Comparing whole profiles catches a field that is lost or altered on its way through
            // the file.
            EXPECT_EQ(readBack.value(), profile);

            // The factory registry is in place and belongs to this device.
            kernel::setRegistryPath(devicePaths::registry(dir).string());
            kernel::RegistryHandle notifications;
            EXPECT_EQ(kernel::regOpenKey(
                          kernel::RegistryRoot::currentUser, u"ControlPanel\\Notifications", notifications),
                kernel::regSuccess);
            // This has to come before the path is cleared below, while the registry of this device
            // is the current one.
            EXPECT_EQ(kernel::userDefaultLocale().name, profile.locale);
            kernel::setRegistryPath({});
        }
    }

    TEST_F(DeviceFolderTest, ProfilesMatchTheHardwareTheyName)
    {
        // The expected values are written out by hand, so an accidental edit of a profile fails
        // here instead of being compared with itself.
        struct Expected {
            const char* name;
            std::uint32_t width, height, dpi, generation;
            bool phone;
        };
        for (const Expected& e :
            { Expected { "vga", 480, 640, 192, 5, true }, Expected { "qvga", 240, 320, 96, 4, true },
                Expected { "square", 240, 240, 96, 5, false } }) {
            auto profile = findDeviceProfile(e.name);
            ASSERT_TRUE(profile) << e.name;
            EXPECT_EQ(profile->screenWidth, e.width);
            EXPECT_EQ(profile->screenHeight, e.height);
            EXPECT_EQ(profile->dpi, e.dpi);
            EXPECT_EQ(profile->platformMajorVersion, e.generation);
            EXPECT_EQ(profile->phoneEdition, e.phone);
        }
        // The order of the profile list matters: the default one has to come first.
        EXPECT_EQ(deviceProfiles().front().name, defaultProfileName);
    }

    TEST_F(DeviceFolderTest, AnEmptyExistingFolderIsAccepted)
    {
        // An existing directory is no obstacle in itself; the next test shows that content in it
        // is.
        const fs::path dir = scratch_ / "empty";
        fs::create_directory(dir);
        EXPECT_TRUE(createDeviceFolder(dir, "qvga"));
        EXPECT_TRUE(fs::exists(devicePaths::profile(dir)));
    }

    TEST_F(DeviceFolderTest, RefusalsLeaveWhatWasThereUntouched)
    {
        const fs::path occupied = scratch_ / "occupied";
        fs::create_directory(occupied);
        std::ofstream(occupied / "keep.txt") << "mine";
        auto refused = createDeviceFolder(occupied, "vga");
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.error().find("not empty"), std::string::npos) << refused.error();
        // One entry before and one after: the refusal left no partly built device beside keep.txt.
        EXPECT_EQ(std::distance(fs::directory_iterator(occupied), fs::directory_iterator()), 1);

        const fs::path plainFile = scratch_ / "file";
        std::ofstream(plainFile) << "x";
        EXPECT_FALSE(createDeviceFolder(plainFile, "vga"));

        const fs::path unknownProfile = scratch_ / "unknown";
        auto unknown = createDeviceFolder(unknownProfile, "hvga");
        EXPECT_FALSE(unknown);
        EXPECT_NE(unknown.error().find("hvga"), std::string::npos);
        // A misspelt profile must not leave an empty or half-made device folder behind.
        EXPECT_FALSE(fs::exists(unknownProfile));
    }

    TEST_F(DeviceFolderTest, DamagedProfilesAreReportedNotGuessed)
    {
        struct Case {
            const char* name;
            const char* content;
        };
        // Apart from the first and last, each case is a complete profile with one thing wrong: 480
        // as a string, a width of -480, or generation 6.
        const Case cases[] = {
            { "missing field", R"({"profile": "vga", "screenWidth": 480})" },
            { "wrong type", R"({"profile": "vga", "screenWidth": "480", "screenHeight": 640, "dpi": 192,
            "platformMajorVersion": 5, "phoneEdition": true, "locale": "en-US", "memoryBytes": 1})" },
            { "negative size", R"({"profile": "vga", "screenWidth": -480, "screenHeight": 640, "dpi": 192,
            "platformMajorVersion": 5, "phoneEdition": true, "locale": "en-US", "memoryBytes": 1})" },
            { "unknown generation", R"({"profile": "vga", "screenWidth": 480, "screenHeight": 640, "dpi": 192,
            "platformMajorVersion": 6, "phoneEdition": true, "locale": "en-US", "memoryBytes": 1})" },
            { "not json", "vga" },
        };
        for (const Case& c : cases) {
            const fs::path dir = scratch_ / "damaged";
            fs::create_directories(dir);
            // The cases share one folder, so truncating is what keeps the previous content from
            // mixing into this one.
            std::ofstream(devicePaths::profile(dir), std::ios::trunc) << c.content;
            EXPECT_FALSE(readDeviceProfile(dir)) << c.name;
        }
        EXPECT_FALSE(readDeviceProfile(scratch_ / "nowhere"));
    }

} // namespace
} // namespace kv::emu
