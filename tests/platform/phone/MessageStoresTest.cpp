/*
 * Counts unread messages by walking the messaging interface from a session to its stores, each
 * store's receive folder and the rows of that folder's contents table. One test changes messages
 * directly in the fixture's database and compares the totals after each change; every count opens
 * and closes its own session. The other covers logging on too early and entry ids that do not
 * belong. Messaging has to be initialised before a session can log on, and the session logs off
 * before it is shut down.
 */
#include "platform/phone/MessageStores.h"
#include "tests/platform/phone/PhoneStoreFixture.h"

namespace kv::test {
namespace {

    using namespace kv::phone;

    // Counts unread messages per store the way the locked screen's counters read them: stores
    // named exactly "SMS" are text messages, every other one e-mail.
    struct UnreadCounts {
        int sms = 0;
        int email = 0;
        bool operator==(const UnreadCounts&) const = default;
    };

    // Returns -1 if any step fails, so a store that cannot be read does not pass for one with
    // nothing unread.
    int unreadIn(const MessagingSession& session, const EntryId& storeId)
    {
        std::unique_ptr<MessageStore> store;
        EXPECT_EQ(session.openStore(storeId, store), messagingOk);
        EntryId folderId;
        std::unique_ptr<MessageFolder> folder;
        std::unique_ptr<MessageTable> contents;
        // Each call needs what the one before it filled in, and the || chain stops at the first
        // failure. The single column chosen last makes rows[0][0] the message flags.
        if (!store || store->receiveFolder(u"", folderId) != messagingOk
            || store->openFolder(folderId, folder) != messagingOk
            || folder->contentsTable(contents) != messagingOk
            || contents->setColumns({ tagMessageFlags }) != messagingOk)
            return -1;
        int unread = 0;
        // Each query asks for one row and moves on through the table; an empty result marks its
        // end.
        for (std::vector<TableRow> rows; contents->queryRows(1, rows) == messagingOk && !rows.empty();)
            unread += (rows[0][0].number & messageFlagRead) ? 0 : 1;
        return unread;
    }

    UnreadCounts countUnread()
    {
        UnreadCounts counts;
        EXPECT_EQ(messagingInitialize(), messagingOk);
        std::unique_ptr<MessagingSession> session;
        EXPECT_EQ(MessagingSession::logOn(0x33, session), messagingOk);
        std::unique_ptr<MessageTable> stores;
        EXPECT_EQ(session->storesTable(stores), messagingOk);
        // The column order fixes the indexes used below: 0 is the display name, 1 the entry id.
        EXPECT_EQ(stores->setColumns({ tagDisplayName, tagEntryId }), messagingOk);
        // The conditional picks which counter to add to.
        for (std::vector<TableRow> rows; stores->queryRows(1, rows) == messagingOk && !rows.empty();)
            (rows[0][0].text == u"SMS" ? counts.sms : counts.email) += unreadIn(*session, rows[0][1].bytes);
        EXPECT_EQ(session->logOff(), messagingOk);
        messagingUninitialize();
        return counts;
    }

    class MessageStoresTest : public PhoneStoreFixture { };

    TEST_F(MessageStoresTest, UnreadCountsRiseWithNewMessagesAndFallWhenRead)
    {
        EXPECT_EQ(countUnread(), (UnreadCounts { 0, 0 }));
        database().addMessage(smsStoreName, u"5550100", u"Hello");
        database().addMessage(smsStoreName, u"5550101", u"Again");
        database().addMessage(mailStoreName, u"ann@example.org", u"Lunch");
        // The lower-case name is a different store from "SMS", so the totals are two text
        // messages, and one from the mail store plus this one as e-mail.
        database().addMessage(u"sms", u"bob@example.org", u"Counts as e-mail");
        EXPECT_EQ(countUnread(), (UnreadCounts { 2, 2 }));

        // The result is the number of messages changed. True touches the two text messages; false
        // takes the other two, including the one in the "sms" store.
        EXPECT_EQ(database().markRead(true), 2);
        EXPECT_EQ(countUnread(), (UnreadCounts { 0, 2 }));
        EXPECT_EQ(database().markRead(false), 2);
        EXPECT_EQ(countUnread(), (UnreadCounts { 0, 0 }));
    }

    TEST_F(MessageStoresTest, LogOnNeedsInitialisationAndStoresRefuseForeignEntryIds)
    {
        std::unique_ptr<MessagingSession> session;
        EXPECT_EQ(MessagingSession::logOn(0x33, session), messagingNotInitialized);
        EXPECT_FALSE(session);

        ASSERT_EQ(messagingInitialize(), messagingOk);
        ASSERT_EQ(MessagingSession::logOn(0x33, session), messagingOk);
        std::unique_ptr<MessageStore> store;
        // Three bytes are not a well-formed id, while the nine-byte one below is well formed but
        // names a store that does not exist.
        EXPECT_EQ(session->openStore({ 1, 2, 3 }, store), messagingInvalidEntryId);
        EXPECT_EQ(session->openStore({ 'S', 99, 0, 0, 0, 0, 0, 0, 0 }, store), messagingNotFound);
        EXPECT_EQ(session->openStore({ 'S', 1, 0, 0, 0, 0, 0, 0, 0 }, store), messagingOk);
        EntryId folder;
        // The empty message class has a receive folder, as the counting above relies on; this
        // class has none.
        EXPECT_EQ(store->receiveFolder(u"REPORT.IPM", folder), messagingNotFound);
        std::unique_ptr<MessageFolder> opened;
        // The store was opened as number 1, so a folder id carrying 2 is foreign to it and is
        // refused as invalid, not as missing.
        EXPECT_EQ(store->openFolder({ 'F', 2, 0, 0, 0, 0, 0, 0, 0 }, opened), messagingInvalidEntryId);
        EXPECT_EQ(session->logOff(), messagingOk);
        messagingUninitialize();
    }

} // namespace
} // namespace kv::test
