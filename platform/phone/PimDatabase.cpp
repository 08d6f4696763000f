/*
 * Wraps one SQLite connection and its prepared statements, and keeps messages, contacts and calls
 * in it. Opening runs the schema script before the database is handed out. A method prepares a
 * statement, binds its values, steps it and then asks whether it failed, since errors are
 * remembered in the statement rather than thrown. Writes that touch several rows or tables
 * together go through transaction(), whose work returns false to have them undone.
 */
#include "platform/phone/PimDatabase.h"

#include "platform/kernel/Registry.h"
#include "platform/kernel/TextConversion.h"
#include "platform/phone/ContactStore.h"
#include "platform/phone/NumberMatching.h"

#include <cstdio>

#include <sqlite3.h>

namespace kv::phone {

namespace {
    // How long SQLite keeps retrying a lock held by another connection before the call fails as
    // busy.
    constexpr int busyTimeoutMs = 5000;

    // Runs at every open, so each step must be harmless on a database that already has its tables.
    // The UNIQUE store name is what lets INSERT OR IGNORE skip stores already there. match_key may
    // be NULL, for numbers without digits.
    constexpr const char* schema = R"(
        PRAGMA journal_mode = WAL;
        CREATE TABLE IF NOT EXISTS stores(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
        CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY,
            store INTEGER NOT NULL REFERENCES stores(id), sender TEXT NOT NULL, subject TEXT NOT NULL,
            flags INTEGER NOT NULL);
        CREATE INDEX IF NOT EXISTS messages_by_store ON messages(store);
        CREATE TABLE IF NOT EXISTS contacts(id INTEGER PRIMARY KEY, first_name TEXT NOT NULL,
            last_name TEXT NOT NULL, company TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS contact_numbers(contact INTEGER NOT NULL REFERENCES contacts(id),
            property INTEGER NOT NULL, number TEXT NOT NULL, digits TEXT NOT NULL, match_key TEXT,
            PRIMARY KEY(contact, property));
        CREATE INDEX IF NOT EXISTS contact_numbers_by_key ON contact_numbers(match_key);
        CREATE TABLE IF NOT EXISTS calls(id INTEGER PRIMARY KEY, number TEXT NOT NULL,
            local_time_ms INTEGER NOT NULL, outcome TEXT NOT NULL);
        INSERT OR IGNORE INTO stores(name) VALUES ('SMS'), ('ActiveSync');
    )";

    void logFailure(sqlite3* database, const char* context)
    {
        // SQLite keeps the message of the latest call on the connection, so this must run before
        // another call replaces it.
        std::fprintf(stderr, "pim.db: %s: %s\n", context, sqlite3_errmsg(database));
    }
} // namespace

PimStatement::PimStatement(sqlite3* database, const char* sql)
{
    // After a failed prepare the statement stays null: bind() does nothing, step() returns false
    // and failed() reports it, so callers can check once at the end.
    if (sqlite3_prepare_v2(database, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        logFailure(database, sql);
        statement_ = nullptr;
        failed_ = true;
    }
}

PimStatement::~PimStatement()
{
    sqlite3_finalize(statement_);
}

PimStatement& PimStatement::bind(int index, std::int64_t value)
{
    if (statement_)
        sqlite3_bind_int64(statement_, index, value);
    return *this;
}

PimStatement& PimStatement::bind(int index, std::u16string_view text)
{
    // The converted text is a temporary that lives until this call returns, which is enough
    // because the overload it reaches has SQLite copy the bytes.
    return bind(index, std::string_view(kernel::toUtf8(std::u16string(text))));
}

PimStatement& PimStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy. Callers pass temporaries, such as the
    // result of numberDigits, that are gone before step() runs.
    if (statement_)
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

bool PimStatement::step()
{
    // Once failed, a statement is not stepped again, so a loop over its rows ends and the failure
    // stays visible.
    if (!statement_ || failed_)
        return false;
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE) {
        logFailure(sqlite3_db_handle(statement_), sqlite3_sql(statement_));
        failed_ = true;
    }
    return false;
}

std::int64_t PimStatement::columnInt(int column)
{
    // Columns count from 0 while bound parameters count from 1. Read them only after step() has
    // returned true.
    return sqlite3_column_int64(statement_, column);
}

std::string PimStatement::columnBytes(int column)
{
    // The text is fetched before its length, because fetching may convert the value and the length
    // must be that of the converted form. A NULL column gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

std::u16string PimStatement::columnText(int column)
{
    return kernel::toUtf16(columnBytes(column));
}

std::shared_ptr<PimDatabase> PimDatabase::openForDevice()
{
    const std::string registry = kernel::registryPath();
    if (registry.empty())
        return nullptr;
    return open(std::filesystem::path(registry).parent_path() / "pim.db");
}

std::shared_ptr<PimDatabase> PimDatabase::open(const std::filesystem::path& path)
{
    sqlite3* database = nullptr;
    // A missing file is created, but a path that is a symbolic link is refused.
    if (sqlite3_open_v2(path.c_str(), &database,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr)
        != SQLITE_OK) {
        if (database)
            logFailure(database, "open");
        // SQLite usually returns a handle even when opening fails, and it must still be closed.
        // Closing a null handle does nothing.
        sqlite3_close(database);
        return nullptr;
    }
    // Owned from here on, so the early return below closes the connection through the destructor.
    std::shared_ptr<PimDatabase> opened(new PimDatabase(database));
    // Set before the schema runs, because that script writes and may meet a lock held by another
    // program.
    sqlite3_busy_timeout(database, busyTimeoutMs);
    if (!opened->prepareSchema())
        return nullptr;
    return opened;
}

PimDatabase::~PimDatabase()
{
    // SQLite refuses to close a connection that still has unfinalised statements, so each
    // PimStatement must be gone before the last owner lets go of the database.
    sqlite3_close(database_);
}

bool PimDatabase::execute(const char* sql)
{
    if (sqlite3_exec(database_, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    logFailure(database_, sql);
    return false;
}

bool PimDatabase::inTransaction() const
{
    // SQLite switches autocommit off between BEGIN and COMMIT or ROLLBACK. transaction() uses this
    // to join an open transaction, as SQLite does not accept a BEGIN inside another.
    return sqlite3_get_autocommit(database_) == 0;
}

bool PimDatabase::prepareSchema()
{
    return execute(schema);
}

std::int64_t PimDatabase::lastInsertId() const
{
    // The value belongs to the connection, so read it straight after the insert it is meant for.
    return sqlite3_last_insert_rowid(database_);
}

std::optional<std::int64_t> PimDatabase::addMessage(
    std::u16string_view store, std::u16string_view sender, std::u16string_view subject)
{
    std::optional<std::int64_t> id;
    // Making the store and adding the message form one unit, so a failed message insert also takes
    // back a store made for it, unless an outer transaction decides that.
    transaction([&] {
        auto make = statement("INSERT OR IGNORE INTO stores(name) VALUES (?1)");
        make.bind(1, store).step();
        if (make.failed())
            return false;
        // The SELECT turns the store's name into its row id, and the flags start at 0, which is
        // unread.
        auto add = statement("INSERT INTO messages(store, sender, subject, flags) "
                             "SELECT id, ?2, ?3, 0 FROM stores WHERE name = ?1");
        add.bind(1, store).bind(2, sender).bind(3, subject).step();
        if (add.failed())
            return false;
        id = lastInsertId();
        return true;
    });
    return id;
}

std::optional<std::int64_t> PimDatabase::markRead(bool sms)
{
    // In SQLite & binds tighter than =, so the first test reads (flags & 1) = 0. The IN test
    // yields 1 for the SMS store and 0 for others, and is compared with the sms argument. Messages
    // already read are left out, so with flags 0 and 3 only the first changes and the count is 1.
    auto mark = statement("UPDATE messages SET flags = flags | 1 WHERE flags & 1 = 0 AND "
                          "(store IN (SELECT id FROM stores WHERE name = 'SMS')) = ?1");
    mark.bind(1, std::int64_t { sms }).step();
    if (mark.failed())
        return std::nullopt;
    return sqlite3_changes64(database_);
}

std::vector<PimDatabase::MessageRecord> PimDatabase::messages()
{
    std::vector<MessageRecord> records;
    auto list = statement("SELECT messages.id, stores.name, sender, subject, flags FROM messages "
                          "JOIN stores ON stores.id = messages.store ORDER BY messages.id");
    while (list.step())
        records.push_back({ list.columnInt(0), list.columnText(1), list.columnText(2), list.columnText(3),
            (list.columnInt(4) & 1) != 0 });
    return records;
}

std::optional<std::int64_t> PimDatabase::addContact(std::u16string_view firstName,
    std::u16string_view lastName, std::u16string_view company, const std::vector<std::u16string>& numbers)
{
    if (numbers.size() > telephonePropertyCount)
        return std::nullopt;
    std::optional<std::int64_t> id;
    transaction([&] {
        auto add = statement("INSERT INTO contacts(first_name, last_name, company) VALUES (?1, ?2, ?3)");
        add.bind(1, firstName).bind(2, lastName).bind(3, company).step();
        if (add.failed())
            return false;
        const std::int64_t contact = lastInsertId();
        for (std::size_t property = 0; property < numbers.size(); ++property) {
            // An empty text leaves its property unused without shifting the later ones: an empty
            // first number and a second "555" store only property 1.
            if (numbers[property].empty())
                continue;
            auto number
                = statement("INSERT INTO contact_numbers(contact, property, number, digits, match_key) "
                            "VALUES (?1, ?2, ?3, ?4, ?5)");
            number.bind(1, contact)
                .bind(2, static_cast<std::int64_t>(property))
                .bind(3, numbers[property])
                .bind(4, numberDigits(numbers[property]));
            // Without digits the key stays unbound and is stored as NULL, which no equality test
            // in SQL matches.
            if (const auto key = numberMatchKey(numbers[property]))
                number.bind(5, *key);
            number.step();
            // Returning false gives up the contact and the numbers already added, so none is left
            // half stored.
            if (number.failed())
                return false;
        }
        id = contact;
        return true;
    });
    return id;
}

std::optional<std::vector<std::int64_t>> PimDatabase::contactIds()
{
    std::vector<std::int64_t> ids;
    auto list = statement("SELECT id FROM contacts ORDER BY id");
    while (list.step())
        ids.push_back(list.columnInt(0));
    // Tells a failed read, which gives nullopt, from a folder without contacts, which gives an
    // empty list.
    if (list.failed())
        return std::nullopt;
    return ids;
}

bool PimDatabase::logCall(std::u16string_view number, std::int64_t localTimeMs, std::u16string_view outcome)
{
    // A single insert needs no explicit transaction, since SQLite runs it in one of its own.
    auto add = statement("INSERT INTO calls(number, local_time_ms, outcome) VALUES (?1, ?2, ?3)");
    add.bind(1, number).bind(2, localTimeMs).bind(3, outcome).step();
    return !add.failed();
}

std::vector<PimDatabase::CallRecord> PimDatabase::calls()
{
    std::vector<CallRecord> records;
    auto list = statement("SELECT id, number, local_time_ms, outcome FROM calls ORDER BY id");
    while (list.step())
        records.push_back({ list.columnInt(0), list.columnText(1), list.columnInt(2), list.columnText(3) });
    return records;
}

} // namespace kv::phone
