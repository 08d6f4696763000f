/*
 * Turns registry calls into SQL on two tables, one row per key and one per value, through the
 * calling thread's connection. Path operations split the path, resolve the starting root or handle
 * with locate and then work on the folded full path; value and enumeration calls go straight from
 * the handle's key id to their query. A handle is an id plus the generation of the database it
 * came from, so an operation on one first compares generations and then learns from SQL whether
 * the key still exists. Creating and deleting keys take several statements and therefore run
 * inside a transaction.
 */
#include "platform/kernel/Registry.h"

#include "platform/kernel/RegistryDatabase.h"
#include "platform/kernel/RegistryNames.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kv::kernel {

namespace {

    // Where a key lives in the store.
    struct KeyLocation {
        // The row id in registry_keys. Row ids start at 1, so 0 can stand for no key.
        std::int64_t id = 0;
        // The RegistryRoot number as stored in the root column, not the row id of the root's own
        // key. Path lookups need it because the same folded path may exist under several roots.
        std::int64_t root = 0;
        std::string foldedPath; // folded components joined by backslashes; empty for a root
    };

    // Either a root or an open handle, the two things paths are relative to.
    struct KeyBase {
        // Read only when handle is null; the overloads that take a handle leave it zero.
        RegistryRoot root {};
        const RegistryHandle* handle = nullptr;
    };

    // Builds the spelling stored in folded_path, so lookups and inserts must both go through it to
    // match. A component that folds to b gives b on an empty base and a\b on base a, so no path
    // starts with a backslash.
    std::string appendFolded(std::string base, std::u16string_view component)
    {
        if (!base.empty())
            base.push_back('\\');
        base += toUtf8(foldRegistryName(component));
        return base;
    }

    // The copy-out rule shared by value queries and enumeration.
    RegResult copyValueData(std::span<const std::uint8_t> stored, std::uint8_t* data, std::uint32_t* size)
    {
        if (data && !size)
            return regInvalidParameter;
        // With neither pointer the caller only asks whether the value exists, or which type it
        // has.
        if (!size)
            return regSuccess;
        // The cast loses nothing for data written by regSetValue, which refuses more than
        // maxValueDataBytes.
        const auto needed = static_cast<std::uint32_t>(stored.size());
        // With 12 stored bytes and *size 8 the caller gets *size 12 and regMoreData, and can retry
        // with a buffer of 12. With data null the same value skips this branch and ends in success
        // with *size 12.
        if (data && *size < needed) {
            *size = needed;
            return regMoreData;
        }
        // An empty span may carry a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (data && !stored.empty())
            std::memcpy(data, stored.data(), stored.size());
        *size = needed;
        return regSuccess;
    }

} // namespace

// Exchanging with 0 leaves the source closed, so only the new handle names the key afterwards.
RegistryHandle::RegistryHandle(RegistryHandle&& other) noexcept
    : keyId_(std::exchange(other.keyId_, 0))
    , storeGeneration_(std::exchange(other.storeGeneration_, 0))
{
}

// The old id is simply overwritten, since a handle owns nothing that needs releasing. Moving a
// handle onto itself keeps its value: exchange returns the member before zeroing it, and the
// assignment puts it back.
RegistryHandle& RegistryHandle::operator=(RegistryHandle&& other) noexcept
{
    keyId_ = std::exchange(other.keyId_, 0);
    storeGeneration_ = std::exchange(other.storeGeneration_, 0);
    return *this;
}

// The generation is not looked at, so a handle left from an earlier database still closes with
// success. A second close finds id 0 and gives regInvalidHandle.
RegResult RegistryHandle::close()
{
    if (!isOpen())
        return regInvalidHandle;
    keyId_ = 0;
    storeGeneration_ = 0;
    return regSuccess;
}

// The operations, with access to handles' insides. Handles hold only the key's id: closing
// needs no database work, and a handle whose key was deleted is recognised on its next use.
class RegistryAccess {
public:
    // RegistryConnection::current writes its argument only on failure, so success is set
    // beforehand. Callers test the pointer and return result when it is null.
    static RegistryConnection* connect(RegResult& result)
    {
        result = regSuccess;
        return RegistryConnection::current(result);
    }

    static RegResult locate(RegistryConnection& connection, const KeyBase& base, KeyLocation& location)
    {
        // Root ids were read when the connection was opened, so this branch needs no query. A
        // number that is not one of the roots yields id 0 and is reported as an invalid handle.
        if (!base.handle) {
            location = { connection.rootKeyId(base.root), static_cast<std::int64_t>(base.root), {} };
            return location.id != 0 ? regSuccess : regInvalidHandle;
        }
        const RegistryHandle& handle = *base.handle;
        // This test has to come before the query: an id from an earlier database could belong to
        // an unrelated key in the present one.
        if (!handle.isOpen() || handle.storeGeneration_ != connection.generation())
            return regInvalidHandle;
        auto query = connection.statement("SELECT root, folded_path FROM registry_keys WHERE id = ?1");
        if (!query)
            return regIoFailed;
        query->bind(1, handle.keyId_);
        const int step = query->step();
        // No row means the key was deleted. That conclusion holds because AUTOINCREMENT never
        // gives a deleted key's id to a new key.
        if (step == SQLITE_DONE)
            return regKeyDeleted;
        if (step != SQLITE_ROW) {
            connection.logFailure("locating a key");
            return regIoFailed;
        }
        location = { handle.keyId_, query->columnInt(0), query->columnText(1) };
        return regSuccess;
    }

    // regKeyDeleted when the handle's key has gone, else `otherwise`: how a lookup that found
    // nothing under a handle tells a deleted key from a missing item.
    static RegResult missingOr(RegistryConnection& connection, const RegistryHandle& key, RegResult otherwise)
    {
        // The location itself is not used; locate runs only for its result. If a value is missing,
        // the caller's regFileNotFound survives while the key exists, turns into regKeyDeleted
        // when the key is gone, and gives way to regIoFailed when this check cannot be made.
        KeyLocation location;
        const RegResult located = locate(connection, { {}, &key }, location);
        return located == regSuccess ? otherwise : located;
    }

    // Stamps the id with the connection's generation, which is what later calls compare.
    static RegistryHandle handleFor(const RegistryConnection& connection, std::int64_t keyId)
    {
        return RegistryHandle(keyId, connection.generation());
    }

    // RegistryHandle befriends this class alone, so the free functions below fetch the id through
    // here.
    static std::int64_t keyIdOf(const RegistryHandle& handle) { return handle.keyId_; }

    // The calling thread's connection for an operation on an open handle; null with the reason
    // when there is none or the handle is not open in this database.
    static RegistryConnection* connectFor(const RegistryHandle& key, RegResult& result)
    {
        // Only the handle's own fields are checked here. Whether the key still exists is left to
        // the caller's query, which saves a lookup on the successful path.
        RegistryConnection* connection = connect(result);
        if (connection && !(key.isOpen() && key.storeGeneration_ == connection->generation())) {
            result = regInvalidHandle;
            return nullptr;
        }
        return connection;
    }

    // Steps a lookup below `key`: regSuccess on a row; without one, `whenNone` or regKeyDeleted.
    static RegResult stepLookup(RegistryConnection& connection, RegistryStatement& query,
        const RegistryHandle& key, RegResult whenNone, std::string_view context)
    {
        // On success the statement stays on its row, so the caller can read columns as long as
        // query lives.
        const int step = query.step();
        if (step == SQLITE_ROW)
            return regSuccess;
        if (step == SQLITE_DONE)
            return missingOr(connection, key, whenNone);
        connection.logFailure(context);
        return regIoFailed;
    }

    // Looks up the complete folded path with one query instead of walking down key by key. That
    // works because create adds missing parents and remove takes whole subtrees, so a stored path
    // has its parents stored too.
    static RegResult open(const KeyBase& base, std::u16string_view subKey, RegistryHandle& out)
    {
        // Emptied first, so that a failure leaves a closed handle behind. The parent is read later
        // and therefore has to be a different object.
        out = RegistryHandle();
        const auto components = splitRegistryPath(subKey);
        if (!components)
            return regInvalidParameter;
        RegResult result;
        RegistryConnection* connection = connect(result);
        if (!connection)
            return result;
        KeyLocation location;
        if ((result = locate(*connection, base, location)) != regSuccess)
            return result;
        // An empty path gives a second, independent handle to the starting key; closing one leaves
        // the other open.
        if (components->empty()) {
            out = handleFor(*connection, location.id);
            return regSuccess;
        }
        std::string path = location.foldedPath;
        for (const auto component : *components)
            path = appendFolded(std::move(path), component);
        auto query
            = connection->statement("SELECT id FROM registry_keys WHERE root = ?1 AND folded_path = ?2");
        if (!query)
            return regIoFailed;
        query->bind(1, location.root).bind(2, path);
        const int step = query->step();
        if (step == SQLITE_DONE)
            return regFileNotFound;
        if (step != SQLITE_ROW) {
            connection->logFailure("opening a key");
            return regIoFailed;
        }
        out = handleFor(*connection, query->columnInt(0));
        return regSuccess;
    }

    // Walks the path from the starting key downwards, reusing keys that exist and inserting those
    // that do not. The whole walk is one transaction, so other programs see either the complete
    // path or none of the new keys.
    static RegResult create(const KeyBase& base, std::u16string_view subKey, RegistryHandle& out,
        RegistryDisposition* disposition)
    {
        out = RegistryHandle();
        const auto components = splitRegistryPath(subKey);
        if (!components)
            return regInvalidParameter;
        RegResult result;
        RegistryConnection* connection = connect(result);
        if (!connection)
            return result;
        // Started before locate, so no other writer can delete the starting key between finding it
        // and adding children to it.
        RegistryTransaction transaction(*connection);
        if (!transaction.begun())
            return regIoFailed;
        KeyLocation location;
        if ((result = locate(*connection, base, location)) != regSuccess)
            return result;
        std::int64_t keyId = location.id;
        std::string path = location.foldedPath;
        // Each step overwrites this, so the last component decides. For A\B\C with only A present
        // the steps give false, true, true and the result is createdNewKey; with an empty path no
        // step runs and it stays openedExistingKey.
        bool created = false;
        for (const auto component : *components) {
            path = appendFolded(std::move(path), component);
            // keyId goes in by value as the parent and comes back by reference as the child, which
            // makes it the parent of the next round.
            const RegResult step
                = findOrInsertChild(*connection, location.root, keyId, component, path, keyId, created);
            // Returning here lets the transaction's destructor roll back the parents already
            // inserted.
            if (step != regSuccess)
                return step;
        }
        // The outputs are filled in only after the commit, so a handle never names a key that was
        // rolled back.
        if (!transaction.commit())
            return regIoFailed;
        if (disposition)
            *disposition
                = created ? RegistryDisposition::createdNewKey : RegistryDisposition::openedExistingKey;
        out = handleFor(*connection, keyId);
        return regSuccess;
    }

    // Removes a key and everything below it with two range deletes on folded_path, in one
    // transaction so that keys and their values vanish together.
    static RegResult remove(const KeyBase& base, std::u16string_view subKey)
    {
        const auto components = splitRegistryPath(subKey);
        // An empty path is refused for handles as well as roots: a key can be deleted only by
        // naming it from above.
        if (!components || components->empty())
            return regInvalidParameter;
        RegResult result;
        RegistryConnection* connection = connect(result);
        if (!connection)
            return result;
        RegistryTransaction transaction(*connection);
        if (!transaction.begun())
            return regIoFailed;
        KeyLocation location;
        if ((result = locate(*connection, base, location)) != regSuccess)
            return result;
        std::string path = location.foldedPath;
        for (const auto component : *components)
            path = appendFolded(std::move(path), component);
        {
            // The inner block destroys this lookup, and so resets its statement, before the
            // deletes start. Without the lookup, deleting a missing key would match no rows and
            // look like success.
            auto exists
                = connection->statement("SELECT 1 FROM registry_keys WHERE root = ?1 AND folded_path = ?2");
            if (!exists)
                return regIoFailed;
            exists->bind(1, location.root).bind(2, path);
            if (exists->step() != SQLITE_ROW)
                return regFileNotFound;
        }
        // The subtree is the key itself and every path that continues it after a backslash:
        // in byte order those lie between "path\" and "path]" (']' follows '\').
        const std::string first = path + '\\';
        const std::string beyond = path + ']';
        // Values are found through the key rows, so this delete must run before the one on
        // registry_keys. The schema has no cascade that would clear them otherwise.
        auto values = connection->statement(
            "DELETE FROM registry_values WHERE key_id IN (SELECT id FROM registry_keys WHERE root = ?1 AND "
            "(folded_path = ?2 OR (folded_path >= ?3 AND folded_path < ?4)))");
        auto keys = connection->statement("DELETE FROM registry_keys WHERE root = ?1 AND "
                                          "(folded_path = ?2 OR (folded_path >= ?3 AND folded_path < ?4))");
        if (!values || !keys)
            return regIoFailed;
        values->bind(1, location.root).bind(2, path).bind(3, first).bind(4, beyond);
        keys->bind(1, location.root).bind(2, path).bind(3, first).bind(4, beyond);
        // The second delete runs only if the first finished; a failure of either leaves the
        // transaction uncommitted and its destructor undoes both.
        if (values->step() != SQLITE_DONE || keys->step() != SQLITE_DONE) {
            connection->logFailure("deleting a key");
            return regIoFailed;
        }
        return transaction.commit() ? regSuccess : regIoFailed;
    }

private:
    // Expects the caller to hold a write transaction: otherwise another program could insert the
    // same path between the lookup and the insert, and the UNIQUE constraint would reject this
    // one. On failure keyId and created keep their old values.
    static RegResult findOrInsertChild(RegistryConnection& connection, std::int64_t root, std::int64_t parent,
        std::u16string_view name, const std::string& foldedPath, std::int64_t& keyId, bool& created)
    {
        {
            auto query
                = connection.statement("SELECT id FROM registry_keys WHERE root = ?1 AND folded_path = ?2");
            if (!query)
                return regIoFailed;
            query->bind(1, root).bind(2, foldedPath);
            const int step = query->step();
            if (step == SQLITE_ROW) {
                keyId = query->columnInt(0);
                created = false;
                return regSuccess;
            }
            if (step != SQLITE_DONE) {
                connection.logFailure("looking up a key");
                return regIoFailed;
            }
        }
        // An existing key never gets here, which is why it keeps the spelling it was first created
        // with.
        auto insert
            = connection.statement("INSERT INTO registry_keys (root, parent, name, name_units, folded_name, "
                                   "folded_path) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        if (!insert)
            return regIoFailed;
        // The length is stored in UTF-16 units because the name column is UTF-8: a name of one é
        // has 1 unit but 2 bytes.
        insert->bind(1, root)
            .bind(2, parent)
            .bind(3, toUtf8(name))
            .bind(4, static_cast<std::int64_t>(name.size()));
        // folded_name puts siblings in order for enumeration, while folded_path is what lookups
        // and range deletes use.
        insert->bind(5, toUtf8(foldRegistryName(name))).bind(6, foldedPath);
        if (insert->step() != SQLITE_DONE) {
            connection.logFailure("creating a key");
            return regIoFailed;
        }
        // Must be read before any other insert on this connection, which would replace it.
        keyId = connection.lastInsertId();
        created = true;
        return regSuccess;
    }
};

// A null handle makes locate start from the root number.
RegResult regOpenKey(RegistryRoot root, std::u16string_view subKey, RegistryHandle& out)
{
    return RegistryAccess::open({ root, nullptr }, subKey, out);
}

// With a handle given, locate takes the root from the key's row, so the zero root here is ignored.
RegResult regOpenKey(const RegistryHandle& parent, std::u16string_view subKey, RegistryHandle& out)
{
    return RegistryAccess::open({ {}, &parent }, subKey, out);
}

RegResult regCreateKey(
    RegistryRoot root, std::u16string_view subKey, RegistryHandle& out, RegistryDisposition* disposition)
{
    return RegistryAccess::create({ root, nullptr }, subKey, out, disposition);
}

RegResult regCreateKey(const RegistryHandle& parent, std::u16string_view subKey, RegistryHandle& out,
    RegistryDisposition* disposition)
{
    return RegistryAccess::create({ {}, &parent }, subKey, out, disposition);
}

RegResult regDeleteKey(RegistryRoot root, std::u16string_view subKey)
{
    return RegistryAccess::remove({ root, nullptr }, subKey);
}

RegResult regDeleteKey(const RegistryHandle& parent, std::u16string_view subKey)
{
    return RegistryAccess::remove({ {}, &parent }, subKey);
}

RegResult regQueryInfoKey(const RegistryHandle& key, RegistryKeyInfo& info)
{
    // Cleared first, so a failed call reports zeros rather than old figures.
    info = {};
    RegResult result;
    RegistryConnection* connection = RegistryAccess::connectFor(key, result);
    if (!connection)
        return result;
    // One statement, so one read transaction: every access of a settings getter starts here.
    auto query = connection->statement(
        "SELECT EXISTS (SELECT 1 FROM registry_keys WHERE id = ?1), "
        "(SELECT count(*) FROM registry_keys WHERE parent = ?1), "
        "(SELECT coalesce(max(name_units), 0) FROM registry_keys WHERE parent = ?1), "
        "(SELECT count(*) FROM registry_values WHERE key_id = ?1), "
        "(SELECT coalesce(max(name_units), 0) FROM registry_values WHERE key_id = ?1), "
        "(SELECT coalesce(max(length(data)), 0) FROM registry_values WHERE key_id = ?1)");
    if (!query)
        return regIoFailed;
    query->bind(1, RegistryAccess::keyIdOf(key));
    // A SELECT of subqueries without FROM yields exactly one row, even for an unknown id, so
    // anything else is a failure.
    if (query->step() != SQLITE_ROW) {
        connection->logFailure("querying key information");
        return regIoFailed;
    }
    // A deleted key and an empty one both count zero subkeys and values; only the EXISTS column
    // tells them apart.
    if (query->columnInt(0) == 0)
        return regKeyDeleted;
    const auto count = [&query](int column) { return static_cast<std::uint32_t>(query->columnInt(column)); };
    // The order must match the member order of RegistryKeyInfo. Name lengths come from name_units,
    // data sizes from length(), which counts bytes for a blob.
    info = { count(1), count(2), count(3), count(4), count(5) };
    return regSuccess;
}

RegResult regQueryValue(const RegistryHandle& key, std::u16string_view valueName, std::uint32_t* type,
    std::uint8_t* data, std::uint32_t* size)
{
    if ((data && !size) || !isValidValueName(valueName))
        return regInvalidParameter;
    RegResult result;
    RegistryConnection* connection = RegistryAccess::connectFor(key, result);
    if (!connection)
        return result;
    auto query = connection->statement(
        "SELECT type, data FROM registry_values WHERE key_id = ?1 AND folded_name = ?2");
    if (!query)
        return regIoFailed;
    query->bind(1, RegistryAccess::keyIdOf(key)).bind(2, toUtf8(foldRegistryName(valueName)));
    if ((result = RegistryAccess::stepLookup(*connection, *query, key, regFileNotFound, "reading a value"))
        != regSuccess)
        return result;
    // Set before the copy, so the caller learns the type even when the buffer turns out too small.
    if (type)
        *type = static_cast<std::uint32_t>(query->columnInt(0));
    // The blob is a view into SQLite's memory, so it has to be copied out while query is still
    // alive.
    return copyValueData(query->columnBlob(1), data, size);
}

RegResult regSetValue(const RegistryHandle& key, std::u16string_view valueName, std::uint32_t type,
    std::span<const std::uint8_t> data)
{
    // Only name and size are checked; a regDword of 3 bytes, for example, is stored as given.
    if (!isValidValueName(valueName) || data.size() > maxValueDataBytes)
        return regInvalidParameter;
    RegResult result;
    RegistryConnection* connection = RegistryAccess::connectFor(key, result);
    if (!connection)
        return result;
    // One statement, so it is atomic without a transaction; it writes nothing when the key has
    // been deleted, and an existing value keeps its first spelling and its place in enumeration.
    auto upsert = connection->statement(
        "INSERT INTO registry_values (key_id, name, name_units, folded_name, type, data) "
        "SELECT ?1, ?2, ?3, ?4, ?5, ?6 WHERE EXISTS (SELECT 1 FROM registry_keys WHERE id = ?1) "
        "ON CONFLICT (key_id, folded_name) DO UPDATE SET type = excluded.type, data = excluded.data");
    if (!upsert)
        return regIoFailed;
    upsert->bind(1, RegistryAccess::keyIdOf(key)).bind(2, toUtf8(valueName));
    upsert->bind(3, static_cast<std::int64_t>(valueName.size())).bind(4, toUtf8(foldRegistryName(valueName)));
    upsert->bind(5, static_cast<std::int64_t>(type)).bindBlob(6, data);
    if (upsert->step() != SQLITE_DONE) {
        connection->logFailure("writing a value");
        return regIoFailed;
    }
    // An update counts as a change even if the data is identical, so zero changes can only mean
    // that the EXISTS test found no key.
    return connection->changes() > 0 ? regSuccess : regKeyDeleted;
}

// The position is counted afresh on each call. Deleting subkey 0 of three moves the next one to 0,
// so a loop that deletes as it goes should ask for index 0 again or count downwards.
RegResult regEnumKey(const RegistryHandle& key, std::uint32_t index, std::u16string& name)
{
    name.clear();
    RegResult result;
    RegistryConnection* connection = RegistryAccess::connectFor(key, result);
    if (!connection)
        return result;
    auto query = connection->statement(
        "SELECT name FROM registry_keys WHERE parent = ?1 ORDER BY folded_name LIMIT 1 OFFSET ?2");
    if (!query)
        return regIoFailed;
    query->bind(1, RegistryAccess::keyIdOf(key)).bind(2, static_cast<std::int64_t>(index));
    if ((result = RegistryAccess::stepLookup(*connection, *query, key, regNoMoreItems, "enumerating keys"))
        != regSuccess)
        return result;
    name = toUtf16(query->columnText(0));
    return regSuccess;
}

RegResult regEnumValue(const RegistryHandle& key, std::uint32_t index, std::u16string& name,
    std::uint32_t* type, std::uint8_t* data, std::uint32_t* size)
{
    name.clear();
    if (data && !size)
        return regInvalidParameter;
    RegResult result;
    RegistryConnection* connection = RegistryAccess::connectFor(key, result);
    if (!connection)
        return result;
    auto query = connection->statement(
        "SELECT name, type, data FROM registry_values WHERE key_id = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    if (!query)
        return regIoFailed;
    // Widening from 32 unsigned bits keeps large indexes positive; SQLite treats a negative OFFSET
    // as 0.
    query->bind(1, RegistryAccess::keyIdOf(key)).bind(2, static_cast<std::int64_t>(index));
    // Ordering by id gives the order of first setting. Overwriting a value keeps its row and
    // place, while deleting it and setting it again moves it to the end.
    if ((result = RegistryAccess::stepLookup(*connection, *query, key, regNoMoreItems, "enumerating values"))
        != regSuccess)
        return result;
    // Name and type are delivered before the size check, so both are valid alongside regMoreData.
    name = toUtf16(query->columnText(0));
    if (type)
        *type = static_cast<std::uint32_t>(query->columnInt(1));
    return copyValueData(query->columnBlob(2), data, size);
}

RegResult regDeleteValue(const RegistryHandle& key, std::u16string_view valueName)
{
    if (!isValidValueName(valueName))
        return regInvalidParameter;
    RegResult result;
    RegistryConnection* connection = RegistryAccess::connectFor(key, result);
    if (!connection)
        return result;
    auto remove = connection->statement("DELETE FROM registry_values WHERE key_id = ?1 AND folded_name = ?2");
    if (!remove)
        return regIoFailed;
    remove->bind(1, RegistryAccess::keyIdOf(key)).bind(2, toUtf8(foldRegistryName(valueName)));
    if (remove->step() != SQLITE_DONE) {
        connection->logFailure("deleting a value");
        return regIoFailed;
    }
    // Nothing deleted can mean a missing value or a missing key, and only that case pays for a
    // second query.
    if (connection->changes() > 0)
        return regSuccess;
    return RegistryAccess::missingOr(*connection, key, regFileNotFound);
}

} // namespace kv::kernel
