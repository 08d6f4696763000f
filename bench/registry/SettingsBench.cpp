// What one settings read costs: a Settings getter (open the key, size the buffer from the key's
// information, query, close) against the nearest peer, a raw SQLite point read of the same row
// with a statement prepared once, in the same database and the same run.

#include "common/Settings.h"
#include "platform/kernel/Registry.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace kv;
using namespace kv::kernel;

void writeFiller(int i)
{
    RegistryHandle key;
    regCreateKey(RegistryRoot::localMachine, u"Software\\Apps\\Korvalo", key);
    const std::string name = "Filler" + std::to_string(i);
    const std::uint8_t data[4] = { static_cast<std::uint8_t>(i), 0, 0, 0 };
    regSetValue(key, std::u16string(name.begin(), name.end()), regDword, data);
}

// A settings key as a configured device has it: a few dozen values, one of them read.
class RegistryFolder {
public:
    RegistryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-bench-registry-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        database_ = (folder_ / "registry.db").string();
        setRegistryPath(database_);
        Settings settings;
        settings.SetAutoOffDelay(120);
        for (int i = 0; i < 40; ++i)
            writeFiller(i);
        settings.SetSkinFile(u"\\Program Files\\Korvalo\\Skins\\Night.kvskin");
    }
    ~RegistryFolder()
    {
        setRegistryPath("");
        std::filesystem::remove_all(folder_);
    }
    const std::string& database() const { return database_; }

private:
    std::filesystem::path folder_;
    std::string database_;
};

RegistryFolder& folder()
{
    static RegistryFolder instance;
    return instance;
}

void SettingsGetter(benchmark::State& state)
{
    folder();
    for (auto _ : state) {
        Settings settings;
        benchmark::DoNotOptimize(settings.AutoOffDelay());
    }
}
BENCHMARK(SettingsGetter);

void SettingsSetter(benchmark::State& state)
{
    folder();
    std::uint32_t value = 0;
    for (auto _ : state) {
        Settings settings;
        benchmark::DoNotOptimize(settings.SetAutoOffDelay(++value % 999));
    }
}
BENCHMARK(SettingsSetter);

void RawSqlitePointRead(benchmark::State& state)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(folder().database().c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database,
        "SELECT v.data FROM registry_values v JOIN registry_keys k ON k.id = v.key_id "
        "WHERE k.root = 2147483650 AND k.folded_path = 'software\\apps\\korvalo' "
        "AND v.folded_name = 'autooffdelay'",
        -1, &statement, nullptr);
    for (auto _ : state) {
        if (sqlite3_step(statement) != SQLITE_ROW)
            state.SkipWithError("row missing");
        benchmark::DoNotOptimize(sqlite3_column_blob(statement, 0));
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
}
BENCHMARK(RawSqlitePointRead);

} // namespace

BENCHMARK_MAIN();
