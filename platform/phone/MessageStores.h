#pragma once

// The messaging subsystem as programs call it: initialise, log on (no profile, no password), the
// table of message stores (display name and entry id), open a store by its entry id, its receive
// folder for a message class (the empty class is the default), the folder's contents table with
// the message flags, read a table one or more rows at a time. Results are the subsystem's codes.
// Stores and messages live in the device's pim.db; "SMS" holds text messages, the others e-mail.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv::phone {

class PimDatabase;

using MessagingResult = std::uint32_t;
inline constexpr MessagingResult messagingOk = 0;
inline constexpr MessagingResult messagingCallFailed = 0x80004005;
inline constexpr MessagingResult messagingInvalidParameter = 0x80070057;
inline constexpr MessagingResult messagingInvalidEntryId = 0x80040107;
inline constexpr MessagingResult messagingNotFound = 0x8004010F;
inline constexpr MessagingResult messagingLogonFailed = 0x80040111;
inline constexpr MessagingResult messagingNotInitialized = 0x80040605;

// Property tags: display name (UTF-16), entry id (bytes), message flags (32-bit).
inline constexpr std::uint32_t tagDisplayName = 0x3001001F;
inline constexpr std::uint32_t tagEntryId = 0x0FFF0102;
inline constexpr std::uint32_t tagMessageFlags = 0x0E070003;
inline constexpr std::uint32_t messageFlagRead = 0x1;

using EntryId = std::vector<std::uint8_t>;

struct PropertyValue {
    std::uint32_t tag = 0; // the column's tag; its type part says which member holds the value
    std::u16string text;
    EntryId bytes;
    std::uint32_t number = 0;
};
using TableRow = std::vector<PropertyValue>;

// Rows fetched when the table was opened; columns chosen with setColumns before reading.
class MessageTable {
public:
    explicit MessageTable(std::vector<TableRow> rows)
        : rows_(std::move(rows))
    {
    }
    MessagingResult setColumns(const std::vector<std::uint32_t>& tags);
    // Up to `count` next rows, in the chosen columns; none once the table is read to its end.
    MessagingResult queryRows(std::uint32_t count, std::vector<TableRow>& rows);

private:
    std::vector<TableRow> rows_;
    std::vector<std::uint32_t> columns_;
    std::size_t next_ = 0;
};

class MessageFolder {
public:
    MessageFolder(std::shared_ptr<PimDatabase> database, std::int64_t store)
        : database_(std::move(database))
        , store_(store)
    {
    }
    MessagingResult contentsTable(std::unique_ptr<MessageTable>& table) const;

private:
    std::shared_ptr<PimDatabase> database_;
    std::int64_t store_;
};

class MessageStore {
public:
    MessageStore(std::shared_ptr<PimDatabase> database, std::int64_t store)
        : database_(std::move(database))
        , store_(store)
    {
    }
    // The inbox receives every class; an unknown class is refused.
    MessagingResult receiveFolder(const std::u16string& messageClass, EntryId& folder) const;
    MessagingResult openFolder(const EntryId& folder, std::unique_ptr<MessageFolder>& opened) const;

private:
    std::shared_ptr<PimDatabase> database_;
    std::int64_t store_;
};

class MessagingSession {
public:
    // flags as the caller passes them (0x33 asks for a new extended session without interface).
    static MessagingResult logOn(std::uint32_t flags, std::unique_ptr<MessagingSession>& session);

    MessagingResult storesTable(std::unique_ptr<MessageTable>& table) const;
    MessagingResult openStore(const EntryId& store, std::unique_ptr<MessageStore>& opened) const;
    MessagingResult logOff();

private:
    explicit MessagingSession(std::shared_ptr<PimDatabase> database)
        : database_(std::move(database))
    {
    }
    std::shared_ptr<PimDatabase> database_;
};

// Counted per process: logging on needs at least one initialisation not yet undone.
MessagingResult messagingInitialize();
void messagingUninitialize();

} // namespace kv::phone
