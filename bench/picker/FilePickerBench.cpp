// The file picker opened on a folder of 5,000 files until its first paint, on a device with the
// manual clock, against the same picker opened on an empty folder in the same run: the difference
// is the listing (the folder read, the filters, the rows, the sizes and dates) and the list's first
// paint. "Painted" is the device settled: the picker is parked in its message loop with nothing
// left to paint.

#include "bench/common/RunningDevd.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace kv::ipc;

constexpr int files = 5000;
constexpr std::u16string_view pickerPath = u"\\PickerProbe.exe";

bool preparedDevice(const std::filesystem::path& dir)
{
    std::error_code error;
    const std::filesystem::path root = dir / "root";
    std::filesystem::create_directories(root / "Big", error);
    std::filesystem::create_directories(root / "Empty", error);
    std::filesystem::copy_file(PICKER_PROGRAM, root / "PickerProbe.exe", error);
    for (int file = 0; file < files && !error; ++file)
        std::ofstream(root / "Big" / ("file" + std::to_string(file) + ".txt"))
            << std::string(file % 4096, 'x');
    return !error;
}

bool pickerShown(RequestChannel& channel)
{
    const auto list = channel.call(ListWindows {});
    if (!list)
        return false;
    for (const WindowEntry& window : list.value().windows)
        if (window.title == u"Select file" && window.visible)
            return true;
    return false;
}

void openPickerOn(benchmark::State& state, std::u16string_view folder)
{
    kv::bench::RunningDevd devd(DEVD_EXECUTABLE);
    RequestChannel* channel = devd.channel();
    if (!channel || !preparedDevice(devd.dir())) {
        state.SkipWithError("devd did not start or the device is not prepared");
        return;
    }
    const std::u16string arguments = u"start=" + std::u16string(folder);
    for (auto _ : state) {
        const auto started = channel->call(RunProgram { std::u16string(pickerPath), arguments });
        const bool settled = started && started.value().failure.empty() && channel->call(SyncDevice {});
        state.PauseTiming();
        if (!settled || !pickerShown(*channel)) {
            state.SkipWithError("the picker did not show");
            return;
        }
        channel->call(KillProcess { started.value().processId });
        channel->call(WaitProcess { started.value().processId });
        channel->call(SyncDevice {});
        state.ResumeTiming();
    }
}

void pickerOpensOnAFolderOf5000Files(benchmark::State& state)
{
    openPickerOn(state, u"\\Big");
}
void pickerOpensOnAnEmptyFolder(benchmark::State& state)
{
    openPickerOn(state, u"\\Empty");
}

} // namespace

BENCHMARK(pickerOpensOnAFolderOf5000Files)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(pickerOpensOnAnEmptyFolder)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
