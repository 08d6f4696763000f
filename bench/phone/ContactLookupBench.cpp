// What one contact lookup by caller number costs over 5,000 contacts: the contact store's
// find-matching-contact entry on a store logged on once, the same with a full logon and logoff
// around each lookup (as the contact lookup library does per call), against the nearest peer: a
// plain indexed SQLite query of the same table through a statement prepared once, same run.

#include "platform/kernel/Registry.h"
#include "platform/phone/ContactStore.h"
#include "platform/phone/NumberMatching.h"
#include "platform/phone/PimDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace kv::phone;

// This count sets both how many contacts are stored and the range that lookups draw from, so each
// caller number belongs to a stored contact.
constexpr int contactCount = 5000;

// The step of 37 keeps the numbers distinct and at eight digits: contact 1 gives +44 20 10000037,
// contact 4999 gives +44 20 10184963.
std::u16string numberOf(int contact)
{
    const std::string digits = std::to_string(10'000'000 + contact * 37);
    return u"+44 20 " + std::u16string(digits.begin(), digits.end());
}

class ContactFolderOnDisk {
public:
    ContactFolderOnDisk()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-bench-contacts-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        // mkdtemp writes the generated name into the pattern itself, so the path is taken only
        // after the call.
        folder_ = pattern;
        kv::kernel::setRegistryPath((folder_ / "registry.db").string());
        auto database = PimDatabase::open(folder_ / "pim.db");
        if (!database)
            std::abort();
        // One transaction spans all the inserts, which spares a commit per contact; the first
        // failed insert ends the fill by returning false.
        database->transaction([&] {
            for (int i = 0; i < contactCount; ++i) {
                // The mobile is a second number per contact that no lookup here asks for; callers
                // are built from numberOf alone.
                const std::string mobile = "07700 " + std::to_string(900'000 + i);
                if (!database->addContact(u"First", u"Last", u"",
                        { std::u16string(mobile.begin(), mobile.end()), numberOf(i) }))
                    return false;
            }
            return true;
        });
    }
    ~ContactFolderOnDisk()
    {
        // The registry is pointed elsewhere before its file is deleted with the folder.
        kv::kernel::setRegistryPath("");
        std::filesystem::remove_all(folder_);
    }
    std::string database() const { return (folder_ / "pim.db").string(); }

private:
    std::filesystem::path folder_;
};

// Built on the first call and shared by the three benchmarks, so the contacts are written once per
// process and removed at exit.
ContactFolderOnDisk& folder()
{
    static ContactFolderOnDisk instance;
    return instance;
}

// Callers spread over the whole folder, written as the network gives them.
std::u16string caller(int step)
{
    // Step 1 asks for contact 2919 and step 2 for contact 838, so successive lookups land far
    // apart.
    return numberOf((step * 7919) % contactCount);
}

void MatchingContactLookup(benchmark::State& state)
{
    // Called for its side effect: the registry path and the contacts must be in place before the
    // store is opened, and outside the timed loop.
    folder();
    std::unique_ptr<ContactApplication> application;
    ContactApplication::create(application);
    application->logon(0);
    int step = 0;
    for (auto _ : state) {
        std::unique_ptr<Contact> contact;
        if (application->findMatchingContact(caller(++step), matchTelephoneNumber, contact) != storeOk)
            state.SkipWithError("no match");
        benchmark::DoNotOptimize(contact);
    }
    application->logoff();
}
BENCHMARK(MatchingContactLookup);

void LookupWithLogonEachTime(benchmark::State& state)
{
    folder();
    int step = 0;
    for (auto _ : state) {
        std::unique_ptr<ContactApplication> application;
        ContactApplication::create(application);
        application->logon(0);
        std::unique_ptr<Contact> contact;
        if (application->findMatchingContact(caller(++step), matchTelephoneNumber, contact) != storeOk)
            state.SkipWithError("no match");
        benchmark::DoNotOptimize(contact);
        application->logoff();
    }
}
BENCHMARK(LookupWithLogonEachTime);

void RawIndexedQuery(benchmark::State& state)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(folder().database().c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, "SELECT contact, digits FROM contact_numbers WHERE match_key = ?1", -1,
        &statement, nullptr);
    int step = 0;
    for (auto _ : state) {
        // The key is derived inside the loop, so its cost counts towards the peer's time too.
        const std::string key = numberMatchKey(caller(++step)).value_or("");
        // SQLITE_TRANSIENT makes SQLite copy the key, which dies at the end of each iteration
        // while the binding outlives it.
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_ROW)
            state.SkipWithError("row missing");
        benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
        // SQLite refuses a new binding on a statement that has been stepped but not reset.
        sqlite3_reset(statement);
    }
    // The statement goes first, because sqlite3_close refuses to close a connection with
    // unfinalized statements.
    sqlite3_finalize(statement);
    sqlite3_close(database);
}
BENCHMARK(RawIndexedQuery);

} // namespace

BENCHMARK_MAIN();
