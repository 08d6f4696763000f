// Suspend and resume of a device running 10 programs, each parked in a long sleep: the two
// console requests that switch the device off and on again, round trips included. The status
// query alone (bench_ipc's devdStatusRoundTrip) is the floor of one such request.

#include "bench/common/RunningDevd.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace kv::ipc;

constexpr int programCount = 10;

void suspendAndResume(benchmark::State& state)
{
    kv::bench::RunningDevd devd(DEVD_EXECUTABLE);
    RequestChannel* channel = devd.channel();
    std::error_code error;
    std::filesystem::copy_file(SLEEPER_PROGRAM, devd.dir() / "root" / "Windows" / "Sleeper.exe", error);
    if (!channel || error) {
        state.SkipWithError("devd did not start");
        return;
    }
    for (int i = 0; i < programCount; ++i)
        if (!channel->call(RunProgram { u"\\Windows\\Sleeper.exe", u"100000000" }).value().failure.empty()) {
            state.SkipWithError("a program did not start");
            return;
        }
    if (!channel->call(SyncDevice {}).value().failure.empty()) {
        state.SkipWithError("the programs did not settle");
        return;
    }
    for (auto _ : state) {
        auto off = channel->call(SetPower { static_cast<std::uint8_t>(PowerAction::off) });
        auto on = channel->call(SetPower { static_cast<std::uint8_t>(PowerAction::on) });
        benchmark::DoNotOptimize(off);
        benchmark::DoNotOptimize(on);
    }
    state.counters["programs"] = programCount;
}

} // namespace

BENCHMARK(suspendAndResume)->UseRealTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
