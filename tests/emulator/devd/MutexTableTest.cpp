// Mutex ownership rules that cross-process runs cannot show cheaply: recursion, release by
// the wrong thread or through another process's handle, and the name's lifetime.

#include "emulator/devd/MutexTable.h"

#include "platform/ipc/Protocol.h"

#include <gtest/gtest.h>

using kv::devd::MutexTable;
using namespace kv::ipc;

namespace {

constexpr std::uint32_t processA = 1, processB = 2;
constexpr std::uint32_t threadA = 10, threadB = 20;

} // namespace

TEST(MutexTable, OwnerMayTakeItAgainAndMustReleaseAsOften)
{
    MutexTable table;
    std::vector<MutexTable::Grant> grants;
    // The last argument asks for ownership at once, so thread A now holds the mutex with a count
    // of one.
    const auto a = table.create(processA, threadA, u"M", true);
    // B gets a handle to the same mutex along with the error, but not the ownership it asked for,
    // as its wait below shows.
    const auto b = table.create(processB, threadB, u"M", true);
    EXPECT_EQ(b.error, errorAlreadyExists);
    // The owner's wait succeeds at once and raises the count to two, so two releases are needed.
    EXPECT_EQ(table.wait(processA, threadA, a.handle).result, waitObject0);
    EXPECT_FALSE(table.wait(processB, threadB, b.handle).result); // queued
    // The first release takes the count from two to one: A still owns the mutex and B stays
    // queued, so no grant is made.
    EXPECT_EQ(table.release(processA, threadA, a.handle, grants), errorSuccess);
    EXPECT_TRUE(grants.empty());
    // The second release brings the count to zero and hands the mutex straight to B. The grant
    // names the thread to wake and the result its wait should return.
    EXPECT_EQ(table.release(processA, threadA, a.handle, grants), errorSuccess);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].threadId, threadB);
    EXPECT_EQ(grants[0].result, waitObject0);
    // A's handle is still valid, so the refusal is about ownership and not about the handle.
    EXPECT_EQ(table.release(processA, threadA, a.handle, grants), errorNotOwner);
}

TEST(MutexTable, HandlesBelongToTheirProcess)
{
    MutexTable table;
    std::vector<MutexTable::Grant> grants;
    const auto a = table.create(processA, threadA, u"M", false);
    // A handle is looked up together with the process that uses it. A's handle value means nothing
    // in process B, for releasing, waiting or closing alike, and an unknown value gives the same
    // error.
    EXPECT_EQ(table.release(processB, threadB, a.handle, grants), errorInvalidHandle);
    EXPECT_EQ(table.wait(processB, threadB, a.handle).error, errorInvalidHandle);
    EXPECT_EQ(table.close(processB, a.handle, grants), errorInvalidHandle);
    EXPECT_EQ(table.close(processA, a.handle + 1000, grants), errorInvalidHandle);
}

TEST(MutexTable, NameLivesWhileAnyHandleIsOpen)
{
    MutexTable table;
    std::vector<MutexTable::Grant> grants;
    const auto a = table.create(processA, threadA, u"M", false);
    table.create(processB, threadB, u"M", false);
    EXPECT_EQ(table.close(processA, a.handle, grants), errorSuccess);
    EXPECT_TRUE(table.exists(u"M"));
    // The end of a process closes the handles it left open. B's was the last one, so the mutex and
    // its name go with it.
    table.processEnded(processB, grants);
    EXPECT_FALSE(table.exists(u"M"));
    EXPECT_EQ(table.mutexCount(), 0u);
    // Plain success and not errorAlreadyExists: this create makes a new mutex under the old name.
    EXPECT_EQ(table.create(processA, threadA, u"M", false).error, errorSuccess);
}

TEST(MutexTable, UnnamedMutexesAreNeverShared)
{
    MutexTable table;
    EXPECT_EQ(table.create(processA, threadA, u"", false).error, errorSuccess);
    EXPECT_EQ(table.create(processB, threadB, u"", false).error, errorSuccess);
    EXPECT_EQ(table.mutexCount(), 2u);
}

TEST(MutexTable, EndedOwnerAbandonsItToTheNextTaker)
{
    struct Case {
        const char* name;
        bool waiterQueued; // queued before the owner ends, or arriving after
    };
    for (const Case& c : { Case { "queued waiter", true }, Case { "later taker", false } }) {
        SCOPED_TRACE(c.name);
        MutexTable table;
        std::vector<MutexTable::Grant> grants;
        table.create(processA, threadA, u"M", true);
        const auto b = table.create(processB, threadB, u"M", false);
        if (c.waiterQueued) {
            EXPECT_FALSE(table.wait(processB, threadB, b.handle).result);
        }
        // Only the owning thread ends here, and no handle is closed, so the mutex lives on and has
        // to be marked as abandoned.
        table.threadEnded(threadA, grants);
        if (c.waiterQueued) {
            ASSERT_EQ(grants.size(), 1u);
            EXPECT_EQ(grants[0].result, waitAbandoned);
        } else {
            // With nobody queued there is no one to grant it to. The table remembers the
            // abandonment and tells it to the next thread that waits.
            EXPECT_TRUE(grants.empty());
            EXPECT_EQ(table.wait(processB, threadB, b.handle).result, waitAbandoned);
        }
        // Abandonment is told once; the next owner after a release gets a plain result.
        EXPECT_EQ(table.release(processB, threadB, b.handle, grants), errorSuccess);
        // B has released the mutex, so taking it again finds it free and no longer abandoned.
        EXPECT_EQ(table.wait(processB, threadB, b.handle).result, waitObject0);
    }
}
