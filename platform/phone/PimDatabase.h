#pragma once

// The device's personal data, `pim.db` (SQLite, WAL) in the device folder beside the registry:
// message stores and their messages, contacts with their telephone numbers, and the phone's call
// log. Programs, devctl and tests open it directly, as they do the registry; every statement is
// prepared with bound values. A fresh database gets the stores "SMS" and "ActiveSync" (e-mail).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kv::phone {

inline constexpr char16_t smsStoreName[] = u"SMS";
inline constexpr char16_t mailStoreName[] = u"ActiveSync";

// A prepared statement; finalised when it goes out of scope.
class PimStatement {
public:
    PimStatement(sqlite3* database, const char* sql);
    ~PimStatement();
    PimStatement(const PimStatement&) = delete;
    PimStatement& operator=(const PimStatement&) = delete;

    bool prepared() const { return statement_ != nullptr; }
    PimStatement& bind(int index, std::int64_t value);
    PimStatement& bind(int index, std::u16string_view text);
    PimStatement& bind(int index, std::string_view text);
    // True while there is a row; false when done or failed (failed() tells which).
    bool step();
    bool failed() const { return failed_; }
    std::int64_t columnInt(int column);
    std::u16string columnText(int column);
    std::string columnBytes(int column);

private:
    sqlite3_stmt* statement_ = nullptr;
    bool failed_ = false;
};

class PimDatabase {
public:
    // The database beside the configured registry; null when there is none or it cannot be opened.
    static std::shared_ptr<PimDatabase> openForDevice();
    static std::shared_ptr<PimDatabase> open(const std::filesystem::path& path);

    ~PimDatabase();
    PimDatabase(const PimDatabase&) = delete;
    PimDatabase& operator=(const PimDatabase&) = delete;

    PimStatement statement(const char* sql) { return PimStatement(database_, sql); }
    std::int64_t lastInsertId() const;
    // Runs `work` in one transaction, committed when it returns true; inside a transaction
    // already open, `work` joins it.
    template<typename Work> bool transaction(Work&& work)
    {
        if (inTransaction())
            return work();
        if (!execute("BEGIN IMMEDIATE"))
            return false;
        if (!work()) {
            execute("ROLLBACK");
            return false;
        }
        return execute("COMMIT");
    }

    // What the console and tests seed and read.
    struct MessageRecord {
        std::int64_t id = 0;
        std::u16string store;
        std::u16string sender;
        std::u16string subject;
        bool read = false;
    };
    // Adds an unread message to the named store (made when missing); its id, nullopt on failure.
    std::optional<std::int64_t> addMessage(
        std::u16string_view store, std::u16string_view sender, std::u16string_view subject);
    // Marks every message of the SMS store (sms) or of every other store read; how many changed.
    std::optional<std::int64_t> markRead(bool sms);
    std::vector<MessageRecord> messages();

    // Adds a contact; numbers fill the telephone properties in order (at most ten). Its id.
    std::optional<std::int64_t> addContact(std::u16string_view firstName, std::u16string_view lastName,
        std::u16string_view company, const std::vector<std::u16string>& numbers);
    // The contacts in the order the folder lists them (loadContact in ContactStore.h reads one).
    std::optional<std::vector<std::int64_t>> contactIds();

    struct CallRecord {
        std::int64_t id = 0;
        std::u16string number;
        std::int64_t localTimeMs = 0;
        std::u16string outcome; // "answered", "missed"
    };
    bool logCall(std::u16string_view number, std::int64_t localTimeMs, std::u16string_view outcome);
    std::vector<CallRecord> calls();

private:
    explicit PimDatabase(sqlite3* database)
        : database_(database)
    {
    }
    bool execute(const char* sql);
    bool inTransaction() const;
    bool prepareSchema();

    sqlite3* database_;
};

} // namespace kv::phone
