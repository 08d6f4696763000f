#pragma once

// The registry's SQLite connection for the calling thread, with its cached statements.
// One connection per thread rather than one shared behind a mutex: a thread waiting for
// another process's write (busy timeout) then holds up no other thread of its process, WAL
// readers never wait for writers, and threads meet each other exactly as processes do, through
// SQLite's own locking.

#include "platform/kernel/Registry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <sqlite3.h>
#include <sys/types.h>

namespace kv::kernel {

// The generation of the configured path; handles carry the one they were opened under.
std::uint64_t registryGeneration();

// A cached prepared statement in use: bindings and state are reset when it goes out of scope.
class RegistryStatement {
public:
    explicit RegistryStatement(sqlite3_stmt* statement)
        : statement_(statement)
    {
    }
    ~RegistryStatement();
    RegistryStatement(const RegistryStatement&) = delete;
    RegistryStatement& operator=(const RegistryStatement&) = delete;

    RegistryStatement& bind(int index, std::int64_t value);
    RegistryStatement& bind(int index, std::string_view text);
    RegistryStatement& bindBlob(int index, std::span<const std::uint8_t> bytes);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    std::int64_t columnInt(int column);
    std::string columnText(int column);
    std::span<const std::uint8_t> columnBlob(int column);

private:
    sqlite3_stmt* statement_;
};

class RegistryConnection {
public:
    // The calling thread's connection to the configured database, opened (and the schema
    // created) on first use and reopened when the configured path changes. Null with `error`
    // set when no path is configured or the database cannot be opened.
    static RegistryConnection* current(RegResult& error);

    ~RegistryConnection();
    RegistryConnection(const RegistryConnection&) = delete;
    RegistryConnection& operator=(const RegistryConnection&) = delete;

    std::uint64_t generation() const { return generation_; }
    // A prepared statement for `sql`, which must be a string literal (it is the cache key).
    // Null when SQLite rejects it; the reason has been logged.
    std::unique_ptr<RegistryStatement> statement(const char* sql);
    // One statement without results; false (logged) on failure.
    bool execute(const char* sql);
    // Logs the connection's last error with its context, once per call.
    void logFailure(std::string_view context);
    std::int64_t changes() const { return sqlite3_changes64(database_); }
    std::int64_t lastInsertId() const { return sqlite3_last_insert_rowid(database_); }
    std::int64_t rootKeyId(RegistryRoot root) const;

private:
    RegistryConnection(sqlite3* database, std::uint64_t generation, pid_t owner);
    static std::unique_ptr<RegistryConnection> open(
        const std::string& path, std::uint64_t generation, RegResult& error);
    bool prepareSchema();

    sqlite3* database_;
    std::uint64_t generation_;
    pid_t owner_;
    std::int64_t rootIds_[3] = { 0, 0, 0 };
    std::map<const char*, sqlite3_stmt*> statements_;
    bool inheritedByFork_ = false; // then neither finalized nor closed: the parent still uses them

    friend struct ThreadConnectionSlot;
};

// A write transaction that rolls back unless committed. BEGIN IMMEDIATE takes the write lock
// up front, so a writer waits (busy timeout) instead of failing on a read-to-write upgrade.
class RegistryTransaction {
public:
    explicit RegistryTransaction(RegistryConnection& connection);
    ~RegistryTransaction();
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;

    bool begun() const { return begun_; }
    bool commit();

private:
    RegistryConnection& connection_;
    bool begun_ = false;
    bool finished_ = false;
};

} // namespace kv::kernel
