/*
 * Gives each thread its own SQLite connection to the registry file and wraps prepared statements
 * and transactions on it. RegistryConnection::current checks the thread's connection against the
 * process id and the global generation, then reuses it, replaces it or sets it aside. A new
 * connection switches to WAL, creates the schema if needed and caches the root key ids before it
 * is handed out. Statements are prepared once per connection and lent through RegistryStatement,
 * whose destructor makes them ready for the next use.
 */
#include "platform/kernel/RegistryDatabase.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace kv::kernel {

namespace {

    // Long enough for any other writer's single operation, short enough that a wedged peer is
    // reported instead of hanging the caller.
    constexpr int busyTimeoutMilliseconds = 10000;

    std::mutex pathMutex;
    std::string configuredPath; // guarded by pathMutex
    // Starts at 1 so that a default handle, whose generation is 0, matches no connection.
    std::atomic<std::uint64_t> currentGeneration { 1 };

    // AUTOINCREMENT matters: without it a deleted key's id could be reused, and an old handle
    // would then reach a different key. The three seeded rows are the roots, for instance
    // 2147483648 = 0x80000000 for classesRoot, each with no parent and an empty path.
    constexpr const char* schemaSql = R"sql(
CREATE TABLE IF NOT EXISTS registry_keys (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    root INTEGER NOT NULL,
    parent INTEGER,
    name TEXT NOT NULL,
    name_units INTEGER NOT NULL,
    folded_name TEXT NOT NULL,
    folded_path TEXT NOT NULL,
    UNIQUE (root, folded_path)
);
CREATE INDEX IF NOT EXISTS registry_keys_by_parent ON registry_keys (parent, folded_name);
CREATE TABLE IF NOT EXISTS registry_values (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    key_id INTEGER NOT NULL,
    name TEXT NOT NULL,
    name_units INTEGER NOT NULL,
    folded_name TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE (key_id, folded_name)
);
INSERT OR IGNORE INTO registry_keys (root, parent, name, name_units, folded_name, folded_path) VALUES
    (2147483648, NULL, '', 0, '', ''), (2147483649, NULL, '', 0, '', ''), (2147483650, NULL, '', 0, '', '');
)sql";

    // A new root needs an entry here, a seeded row and a larger bound in rootKeyId. Existing
    // databases skip the schema script, so they would need the row added separately.
    constexpr RegistryRoot allRoots[]
        = { RegistryRoot::classesRoot, RegistryRoot::currentUser, RegistryRoot::localMachine };

    // Maps 0x80000000 to 0 and 0x80000002 to 2. Smaller numbers wrap around in unsigned
    // arithmetic: 0 becomes 2147483648, which rootKeyId rejects as out of range.
    std::size_t rootSlot(RegistryRoot root)
    {
        return static_cast<std::uint32_t>(root) - static_cast<std::uint32_t>(RegistryRoot::classesRoot);
    }

} // namespace

void setRegistryPath(std::string hostPath)
{
    const std::scoped_lock lock(pathMutex);
    configuredPath = std::move(hostPath);
    // Raised even for an unchanged path, which is what makes threads reopen a replaced file.
    ++currentGeneration;
}

std::string registryPath()
{
    {
        const std::scoped_lock lock(pathMutex);
        if (!configuredPath.empty())
            return configuredPath;
    }
    // A variable that is unset or empty gives an empty string, which current reports as
    // regCantOpen.
    const char* fromEnvironment = std::getenv(registryPathVariable);
    return fromEnvironment ? std::string(fromEnvironment) : std::string();
}

std::uint64_t registryGeneration()
{
    return currentGeneration.load();
}

// The statement belongs to the connection's cache, so it is reset, not finalized. The reset also
// ends a read left on a row, and clearing drops bound values that a reset alone would keep.
RegistryStatement::~RegistryStatement()
{
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

RegistryStatement& RegistryStatement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text at once, so callers may pass temporaries. Parameter
// indexes start at 1, column indexes at 0.
RegistryStatement& RegistryStatement::bind(int index, std::string_view text)
{
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

RegistryStatement& RegistryStatement::bindBlob(int index, std::span<const std::uint8_t> bytes)
{
    // A null pointer would bind SQL NULL; empty data must stay an empty blob.
    static constexpr std::uint8_t nothing = 0;
    sqlite3_bind_blob(statement_, index, bytes.empty() ? &nothing : bytes.data(),
        static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

int RegistryStatement::step()
{
    return sqlite3_step(statement_);
}

std::int64_t RegistryStatement::columnInt(int column)
{
    return sqlite3_column_int64(statement_, column);
}

std::string RegistryStatement::columnText(int column)
{
    const auto* text = sqlite3_column_text(statement_, column);
    // Asked for after the text, because fetching the text may convert the value and change its
    // length.
    const int length = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length))
                : std::string();
}

// The view points into SQLite's memory and ends with the next step or the reset in the destructor.
// A blob of zero length comes back as a null pointer and becomes an empty span.
std::span<const std::uint8_t> RegistryStatement::columnBlob(int column)
{
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    const int length = sqlite3_column_bytes(statement_, column);
    if (!bytes || length <= 0)
        return {};
    return { bytes, static_cast<std::size_t>(length) };
}

// The per-thread connection. A child made by fork() inherits the parent's connection object but
// must not use or close it (its locks and WAL belong to the parent): it is set aside, never
// closed, and the child opens its own. Device programs are started by fork and exec; a child
// that uses the registry without exec still inherits SQLite's per-process lock bookkeeping,
// so it should exec first.
struct ThreadConnectionSlot {
    std::unique_ptr<RegistryConnection> connection;

    ~ThreadConnectionSlot()
    {
        if (connection && connection->owner_ != getpid())
            abandon();
    }

    // Keeps the object alive until the process exits. The flag makes its destructor return early
    // even then, so the parent's database is not touched; the slot is left empty for a new
    // connection.
    void abandon()
    {
        static std::mutex abandonedMutex;
        static std::vector<std::unique_ptr<RegistryConnection>> abandoned;
        const std::scoped_lock lock(abandonedMutex);
        connection->inheritedByFork_ = true;
        abandoned.push_back(std::move(connection));
    }
};

// The returned pointer is borrowed: a later call on the same thread may destroy the connection, so
// neither it nor its statements should be kept across calls.
RegistryConnection* RegistryConnection::current(RegResult& error)
{
    thread_local ThreadConnectionSlot slot;
    // Read before the path. If the path changes in between, the new file is opened under the old
    // number and simply reopened next time; the other order could keep an old file under the new
    // number.
    const std::uint64_t generation = registryGeneration();
    if (slot.connection && slot.connection->owner_ != getpid())
        slot.abandon();
    if (slot.connection && slot.connection->generation_ == generation)
        return slot.connection.get();
    slot.connection.reset();
    const std::string path = registryPath();
    if (path.empty()) {
        error = regCantOpen;
        return nullptr;
    }
    slot.connection = open(path, generation, error);
    return slot.connection.get();
}

RegistryConnection::RegistryConnection(sqlite3* database, std::uint64_t generation, pid_t owner)
    : database_(database)
    , generation_(generation)
    , owner_(owner)
{
}

RegistryConnection::~RegistryConnection()
{
    if (inheritedByFork_)
        return;
    // Statements go first, since sqlite3_close refuses a connection that still has unfinalized
    // ones.
    for (auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
    if (database_)
        sqlite3_close(database_);
}

std::unique_ptr<RegistryConnection> RegistryConnection::open(
    const std::string& path, std::uint64_t generation, RegResult& error)
{
    sqlite3* database = nullptr;
    // SQLITE_OPEN_NOMUTEX drops SQLite's own locking, which is enough because a connection stays
    // with one thread.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &database, flags, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "registry: cannot open %s: %s\n", path.c_str(),
            database ? sqlite3_errmsg(database) : "out of memory");
        // A failed open usually still returns a handle that must be closed; closing null does
        // nothing.
        sqlite3_close(database);
        error = regCantOpen;
        return nullptr;
    }
    // From here the object owns the database, so the early return below closes it.
    std::unique_ptr<RegistryConnection> connection(new RegistryConnection(database, generation, getpid()));
    sqlite3_busy_timeout(database, busyTimeoutMilliseconds);
    if (!connection->prepareSchema()) {
        error = regCantOpen;
        return nullptr;
    }
    return connection;
}

bool RegistryConnection::prepareSchema()
{
    // Switching to WAL needs a moment of exclusive access, which a peer creating the same new
    // database may hold: that answer is busy without the busy handler, so retry for a while.
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMilliseconds);
    while (true) {
        const int result = sqlite3_exec(
            database_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK)
            break;
        // The time is checked only after a failed attempt, so at least one is made. Other errors
        // end the loop at once, as waiting would not cure them.
        if ((result != SQLITE_BUSY && result != SQLITE_LOCKED)
            || std::chrono::steady_clock::now() > deadline) {
            logFailure("switching to WAL");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    {
        auto existing = statement("SELECT count(*) FROM sqlite_master WHERE name = 'registry_values'");
        if (!existing || existing->step() != SQLITE_ROW)
            return false;
        // The script runs in one transaction, so finding this table means the other table and the
        // roots were committed with it.
        if (existing->columnInt(0) == 0) {
            RegistryTransaction transaction(*this);
            if (!transaction.begun() || !execute(schemaSql) || !transaction.commit())
                return false;
        }
    }
    for (const RegistryRoot root : allRoots) {
        auto rootQuery = statement("SELECT id FROM registry_keys WHERE root = ?1 AND folded_path = ''");
        if (!rootQuery)
            return false;
        rootQuery->bind(1, static_cast<std::int64_t>(root));
        if (rootQuery->step() != SQLITE_ROW) {
            std::fprintf(stderr, "registry: the database lacks a root key\n");
            return false;
        }
        rootIds_[rootSlot(root)] = rootQuery->columnInt(0);
    }
    return true;
}

std::int64_t RegistryConnection::rootKeyId(RegistryRoot root) const
{
    const std::size_t slot = rootSlot(root);
    // Returns 0 for an unknown root, which locate turns into regInvalidHandle.
    return slot < 3 ? rootIds_[slot] : 0;
}

// Two live wrappers for the same SQL would share one statement and disturb each other's row and
// bindings, so the first must be destroyed before the second is requested.
std::unique_ptr<RegistryStatement> RegistryConnection::statement(const char* sql)
{
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v3(database_, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr)
            != SQLITE_OK) {
            logFailure(sql);
            return nullptr;
        }
        found = statements_.emplace(sql, prepared).first;
    }
    return std::make_unique<RegistryStatement>(found->second);
}

bool RegistryConnection::execute(const char* sql)
{
    if (sqlite3_exec(database_, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    logFailure(sql);
    return false;
}

// Call it straight after the failure: SQLite keeps only the latest error of a connection. The
// precision argument is needed because a string_view may lack a terminator.
void RegistryConnection::logFailure(std::string_view context)
{
    std::fprintf(stderr, "registry: %.*s: %s\n", static_cast<int>(context.size()), context.data(),
        sqlite3_errmsg(database_));
}

RegistryTransaction::RegistryTransaction(RegistryConnection& connection)
    : connection_(connection)
{
    // IMMEDIATE takes the write lock now, waiting up to the busy timeout, so what is read inside
    // the transaction cannot be changed by another writer before the commit.
    begun_ = connection_.execute("BEGIN IMMEDIATE");
}

RegistryTransaction::~RegistryTransaction()
{
    // Any return without commit ends here, so callers need no rollback of their own.
    if (begun_ && !finished_)
        connection_.execute("ROLLBACK");
}

bool RegistryTransaction::commit()
{
    finished_ = true;
    return begun_ && connection_.execute("COMMIT");
}

} // namespace kv::kernel
