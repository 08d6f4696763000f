/*
 * Exercises adding, reading and removing shell notifications, which are kept in the registry under
 * their class id and numeric id. The fixture gives each test a registry file in its own temporary
 * folder, and missedCall builds a notification whose id and html are the only parts that vary. The
 * tests cover what is stored and where, and then that refused calls leave stored data alone.
 */
#include "platform/shell/ShellNotifications.h"

#include "platform/ipc/Protocol.h"
#include "platform/kernel/Registry.h"
#include "platform/shell/RegistryValues.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kv::shell {
namespace {

    class ShellNotificationsTest : public ::testing::Test {
    protected:
        void SetUp() override { kernel::setRegistryPath((folder_.path() / "registry.db").string()); }
        // Lets go of the registry file while folder_ still exists, since members are destroyed
        // only after this has run.
        void TearDown() override { kernel::setRegistryPath({}); }

        // Dereferenced without a check, so the class constant must be well-formed class id text.
        static ClassId missedCalls() { return *classIdFromString(missedCallNotificationClass); }

        static ShellNotificationData missedCall(std::uint32_t id, std::u16string html)
        {
            ShellNotificationData data;
            data.id = id;
            data.classId = missedCalls();
            data.priority = 1;
            data.durationSeconds = 10;
            data.title = u"Missed call";
            data.html = std::move(html);
            return data;
        }

        test::TemporaryFolder folder_ { "kv-shell-notifications" };
    };

    TEST_F(ShellNotificationsTest, WrittenNotificationsAreSubkeysOfTheirClassAndReadBack)
    {
        ASSERT_EQ(addShellNotification(missedCall(7, u"<html><body>Missed calls: 2</body></html>")),
            ipc::errorSuccess);
        ASSERT_EQ(addShellNotification(missedCall(12, u"<html><body>Missed calls: 3</body></html>")),
            ipc::errorSuccess);
        // Readers find them as the decimal subkeys of the class, the class id in upper case.
        EXPECT_EQ(registrySubKeys(kernel::RegistryRoot::localMachine,
                      u"System\\State\\Shell\\Notifications\\{A877D660-239C-47A7-9304-0D347F580408}"),
            (std::vector<std::u16string> { u"12", u"7" }));

        ShellNotificationData read;
        ASSERT_EQ(getShellNotificationData(missedCalls(), 12, read), ipc::errorSuccess);
        EXPECT_EQ(read.id, 12u);
        EXPECT_EQ(read.classId, missedCalls());
        EXPECT_EQ(read.priority, 1u);
        EXPECT_EQ(read.durationSeconds, 10u);
        EXPECT_EQ(read.title, u"Missed call");
        EXPECT_EQ(read.html, u"<html><body>Missed calls: 3</body></html>");

        ASSERT_EQ(removeShellNotification(missedCalls(), 12), ipc::errorSuccess);
        EXPECT_EQ(getShellNotificationData(missedCalls(), 12, read), ipc::errorFileNotFound);
        // Removal takes away one id only; its neighbour in the same class is still readable.
        EXPECT_EQ(getShellNotificationData(missedCalls(), 7, read), ipc::errorSuccess);
    }

    TEST_F(ShellNotificationsTest, RefusalsLeaveWhatIsStored)
    {
        ASSERT_EQ(addShellNotification(missedCall(3, u"first")), ipc::errorSuccess);
        // An id already in use is refused, not overwritten; the html read further down must still
        // be the first one.
        EXPECT_EQ(addShellNotification(missedCall(3, u"second")), ipc::errorAlreadyExists);
        EXPECT_EQ(removeShellNotification(missedCalls(), 4), ipc::errorFileNotFound);

        ShellNotificationData read;
        // The caller states the size of its block before the call, and any value but the expected
        // one must be rejected before a field is written.
        read.size = 52;
        EXPECT_EQ(getShellNotificationData(missedCalls(), 3, read), ipc::errorInvalidParameter);
        EXPECT_TRUE(read.html.empty()) << "a block of the wrong size is not filled";
        // Puts the accepted size back, so the same block now succeeds and shows that only the size
        // was at fault.
        read.size = shellNotificationDataSize;
        ASSERT_EQ(getShellNotificationData(missedCalls(), 3, read), ipc::errorSuccess);
        EXPECT_EQ(read.html, u"first");

        // Any valid class id without notifications would do here; this one is merely at hand.
        const ClassId other = *classIdFromString(keyboardInputMethod);
        EXPECT_EQ(getShellNotificationData(other, 3, read), ipc::errorFileNotFound) << "ids are per class";
    }

} // namespace
} // namespace kv::shell
