/*
 * Reads message stores and their messages from the device database and hands them out as in-memory
 * tables. A session holds the database, and the stores and folders opened through it share it, so
 * they keep working after the session logs off. Control runs from an initialisation count to
 * logging on, then from a store's entry id to its folder and that folder's table. Each store has
 * one folder, whose entry id carries the store's own row id.
 */
#include "platform/phone/MessageStores.h"

#include "platform/phone/PimDatabase.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace kv::phone {

namespace {

    std::atomic<int> initializations { 0 };

    // Entry ids: a kind letter ('S' store, 'F' folder, 'M' message) and the row id, little-endian.
    EntryId entryIdOf(char kind, std::int64_t id)
    {
        // The id is widened to eight bytes whatever its size, so every entry id has nine bytes.
        // Store 258 becomes 'S', 2, 1 and six zero bytes.
        EntryId bytes { static_cast<std::uint8_t>(kind) };
        for (int shift = 0; shift < 64; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(id) >> shift));
        return bytes;
    }

    std::optional<std::int64_t> idOfEntry(char kind, const EntryId& bytes)
    {
        // The length is checked before the kind letter is read, so an empty id is refused without
        // touching bytes[0]. A folder id passed where a store id is wanted fails here too.
        if (bytes.size() != 9 || bytes[0] != static_cast<std::uint8_t>(kind))
            return std::nullopt;
        std::uint64_t id = 0;
        for (int i = 8; i >= 1; --i)
            id = (id << 8) | bytes[static_cast<std::size_t>(i)];
        return static_cast<std::int64_t>(id);
    }

    bool storeExists(PimDatabase& database, std::int64_t store)
    {
        auto find = database.statement("SELECT 1 FROM stores WHERE id = ?1");
        return find.bind(1, store).step();
    }

} // namespace

MessagingResult messagingInitialize()
{
    ++initializations;
    return messagingOk;
}

void messagingUninitialize()
{
    // A failed exchange reloads current, so the loop tests the new count again. The count
    // therefore stops at zero when there are more calls to undo than to initialise.
    int current = initializations.load();
    while (current > 0 && !initializations.compare_exchange_weak(current, current - 1)) { }
}

MessagingResult MessageTable::setColumns(const std::vector<std::uint32_t>& tags)
{
    if (tags.empty())
        return messagingInvalidParameter;
    columns_ = tags;
    return messagingOk;
}

MessagingResult MessageTable::queryRows(std::uint32_t count, std::vector<TableRow>& rows)
{
    rows.clear();
    while (rows.size() < count && next_ < rows_.size()) {
        // The position moves on for each row handed out, so the next call continues after it.
        const TableRow& full = rows_[next_++];
        TableRow chosen;
        for (std::uint32_t tag : columns_) {
            const auto found = std::find_if(
                full.begin(), full.end(), [&](const PropertyValue& value) { return value.tag == tag; });
            // A column the row lacks still gets an entry with its tag and empty values, so
            // positions in the result match the chosen columns. Asking a message row for its name
            // and entry id gives an empty name, then the id.
            chosen.push_back(found != full.end() ? *found : PropertyValue { tag, {}, {}, 0 });
        }
        rows.push_back(std::move(chosen));
    }
    return messagingOk;
}

MessagingResult MessagingSession::logOn(std::uint32_t, std::unique_ptr<MessagingSession>& session)
{
    // Cleared first, so a failed logon leaves the caller with no session.
    session.reset();
    if (initializations.load() <= 0)
        return messagingNotInitialized;
    auto database = PimDatabase::openForDevice();
    if (!database)
        return messagingLogonFailed;
    session.reset(new MessagingSession(std::move(database)));
    return messagingOk;
}

MessagingResult MessagingSession::logOff()
{
    if (!database_)
        return messagingCallFailed;
    // Only the session's share is dropped, and the connection closes with the last holder. A
    // second logOff finds no database and fails.
    database_.reset();
    return messagingOk;
}

MessagingResult MessagingSession::storesTable(std::unique_ptr<MessageTable>& table) const
{
    if (!database_)
        return messagingCallFailed;
    std::vector<TableRow> rows;
    auto list = database_->statement("SELECT id, name FROM stores ORDER BY id");
    while (list.step())
        rows.push_back({ { tagDisplayName, list.columnText(1), {}, 0 },
            { tagEntryId, {}, entryIdOf('S', list.columnInt(0)), 0 } });
    // step() also returns false on an error, so this check keeps a partial list from passing as
    // the whole table. The caller's table is left as it was.
    if (list.failed())
        return messagingCallFailed;
    table = std::make_unique<MessageTable>(std::move(rows));
    return messagingOk;
}

MessagingResult MessagingSession::openStore(const EntryId& store, std::unique_ptr<MessageStore>& opened) const
{
    if (!database_)
        return messagingCallFailed;
    const auto id = idOfEntry('S', store);
    if (!id)
        return messagingInvalidEntryId;
    if (!storeExists(*database_, *id))
        return messagingNotFound;
    opened = std::make_unique<MessageStore>(database_, *id);
    return messagingOk;
}

MessagingResult MessageStore::receiveFolder(const std::u16string& messageClass, EntryId& folder) const
{
    // Only the start of the class is compared, and case counts: "IPM.Note" passes, "ipm.note" does
    // not.
    if (!messageClass.empty() && messageClass.rfind(u"IPM", 0) != 0)
        return messagingNotFound;
    folder = entryIdOf('F', store_);
    return messagingOk;
}

MessagingResult MessageStore::openFolder(const EntryId& folder, std::unique_ptr<MessageFolder>& opened) const
{
    const auto id = idOfEntry('F', folder);
    // The folder must be this store's own; a well-formed id from another store is refused without
    // asking the database.
    if (!id || *id != store_)
        return messagingInvalidEntryId;
    opened = std::make_unique<MessageFolder>(database_, store_);
    return messagingOk;
}

MessagingResult MessageFolder::contentsTable(std::unique_ptr<MessageTable>& table) const
{
    std::vector<TableRow> rows;
    auto list = database_->statement("SELECT id, flags FROM messages WHERE store = ?1 ORDER BY id");
    list.bind(1, store_);
    while (list.step())
        rows.push_back({ { tagEntryId, {}, entryIdOf('M', list.columnInt(0)), 0 },
            { tagMessageFlags, {}, {}, static_cast<std::uint32_t>(list.columnInt(1)) } });
    if (list.failed())
        return messagingCallFailed;
    table = std::make_unique<MessageTable>(std::move(rows));
    return messagingOk;
}

} // namespace kv::phone
