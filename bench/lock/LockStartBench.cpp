// Korvalo from its start to the locked screen painted, with an empty short-term list, on a device
// with the manual clock (so no wait but the program's own work counts), against the same start of
// a program that ends at once; and the resident memory of Korvalo while the device is locked.
// "Painted" is the device settled: the program is parked in its message loop with nothing left to
// paint.

#include "bench/common/RunningDevd.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace kv::ipc;

constexpr std::u16string_view korvaloPath = u"\\Program Files\\Korvalo\\Korvalo.exe";
constexpr std::u16string_view sleeperPath = u"\\Windows\\Sleeper.exe";

bool installSuite(const std::filesystem::path& dir)
{
    std::error_code error;
    const std::filesystem::path root = dir / "root";
    std::filesystem::create_directories(root / "Program Files" / "Korvalo", error);
    std::filesystem::copy_file(KORVALO_PROGRAM, root / "Program Files" / "Korvalo" / "Korvalo.exe", error);
    std::filesystem::copy_file(FACTORY_DIGEST, root / "Windows" / "Config.bin", error);
    std::filesystem::copy_file(SLEEPER_PROGRAM, root / "Windows" / "Sleeper.exe", error);
    return !error;
}

// The device's channel once the suite is in place; null, with the benchmark skipped, otherwise.
RequestChannel* deviceWithSuite(benchmark::State& state, kv::bench::RunningDevd& devd)
{
    RequestChannel* channel = devd.channel();
    if (!channel || !installSuite(devd.dir())) {
        state.SkipWithError("devd did not start or the suite is not in place");
        return nullptr;
    }
    return channel;
}

bool lockedScreenShown(RequestChannel& channel)
{
    const auto list = channel.call(ListWindows {});
    if (!list)
        return false;
    for (const WindowEntry& window : list.value().windows)
        if (window.title == u"Korvalo" && window.visible && window.foreground)
            return true;
    return false;
}

// Starts the program and settles the device; the process id, or 0 when it did not start.
std::uint32_t startAndSettle(RequestChannel& channel, std::u16string_view path, std::u16string_view arguments)
{
    const auto started = channel.call(RunProgram { std::u16string(path), std::u16string(arguments) });
    if (!started || !started.value().failure.empty())
        return 0;
    if (!channel.call(SyncDevice {}))
        return 0;
    return started.value().processId;
}

void endProgram(RequestChannel& channel, std::uint32_t processId)
{
    channel.call(KillProcess { processId });
    channel.call(WaitProcess { processId });
    channel.call(SyncDevice {});
}

void korvaloStartToLockedScreen(benchmark::State& state)
{
    kv::bench::RunningDevd devd(DEVD_EXECUTABLE);
    RequestChannel* channel = deviceWithSuite(state, devd);
    if (!channel)
        return;
    for (auto _ : state) {
        const std::uint32_t processId = startAndSettle(*channel, korvaloPath, u"");
        state.PauseTiming();
        if (processId == 0 || !lockedScreenShown(*channel)) {
            state.SkipWithError("no locked screen");
            return;
        }
        endProgram(*channel, processId);
        state.ResumeTiming();
    }
}

// The peer: a device program started and settled that does nothing but end.
void emptyProgramStartToEnd(benchmark::State& state)
{
    kv::bench::RunningDevd devd(DEVD_EXECUTABLE);
    RequestChannel* channel = deviceWithSuite(state, devd);
    if (!channel)
        return;
    for (auto _ : state)
        if (startAndSettle(*channel, sleeperPath, u"0") == 0) {
            state.SkipWithError("the program did not start");
            return;
        }
}

// The host process running the program file at `program` (devd starts device programs from it).
pid_t hostProcessOf(const std::filesystem::path& program)
{
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::canonical(program, error);
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::error_code linkError;
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", linkError);
        if (!linkError && exe == wanted)
            return static_cast<pid_t>(std::stol(entry.path().filename().string()));
    }
    return 0;
}

long residentKibibytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    while (status >> field)
        if (field == "VmRSS:") {
            long kibibytes = 0;
            status >> kibibytes;
            return kibibytes;
        }
    return 0;
}

void korvaloResidentWhileLocked(benchmark::State& state)
{
    kv::bench::RunningDevd devd(DEVD_EXECUTABLE);
    RequestChannel* channel = deviceWithSuite(state, devd);
    if (!channel)
        return;
    const std::uint32_t processId = startAndSettle(*channel, korvaloPath, u"");
    const pid_t host = hostProcessOf(devd.dir() / "root" / "Program Files" / "Korvalo" / "Korvalo.exe");
    if (processId == 0 || host == 0 || !lockedScreenShown(*channel)) {
        state.SkipWithError("no locked screen");
        return;
    }
    long kibibytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(kibibytes = residentKibibytes(host));
    state.counters["rss_MiB"] = static_cast<double>(kibibytes) / 1024.0;
    endProgram(*channel, processId);
}

} // namespace

BENCHMARK(korvaloStartToLockedScreen)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(emptyProgramStartToEnd)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(korvaloResidentWhileLocked)->Iterations(1);

BENCHMARK_MAIN();
