// Boot of a factory device to its Today screen painted: devd started on a fresh device folder,
// the shell, the sync program (and on generation 4 the Bluetooth tray) started from the registry,
// and the device settled, which happens once the shell has painted its windows and waits for
// messages. The peers in the same run split the cost: devd alone up to its first control
// connection (no programs), and laying out the factory folder, which a boot does not include.

#include "emulator/control/DeviceControl.h"
#include "emulator/control/DeviceLauncher.h"
#include "emulator/device/DeviceFolder.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace kv::emu;

fs::path scratchFolder()
{
    std::string pattern = (fs::temp_directory_path() / "shell-boot-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path {};
}

// A factory device folder, made and removed outside the timed part.
class FactoryDevice {
public:
    explicit FactoryDevice(const char* profile)
        : dir_(scratchFolder())
    {
        ready_ = !dir_.empty() && createDeviceFolder(dir_ / "device", profile);
    }
    ~FactoryDevice()
    {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }
    FactoryDevice(const FactoryDevice&) = delete;
    FactoryDevice& operator=(const FactoryDevice&) = delete;

    bool ready() const { return ready_; }
    fs::path device() const { return dir_ / "device"; }

private:
    fs::path dir_;
    bool ready_ = false;
};

void stop(DeviceControl* control, pid_t devd)
{
    if (control)
        control->shutdown();
    if (devd > 0)
        ::waitpid(devd, nullptr, 0);
}

// One boot: devd started, the control connection made and, with the shell, the device settled.
void boot(benchmark::State& state, const char* profile, bool withShell)
{
    BootOptions options;
    options.devdExecutable = DEVD_EXECUTABLE;
    options.clock = ClockMode::real;
    options.withShell = withShell;
    for (auto _ : state) {
        state.PauseTiming();
        FactoryDevice device(profile);
        if (!device.ready()) {
            state.SkipWithError("cannot lay out the device folder");
            return;
        }
        state.ResumeTiming();
        auto booted = bootDevice(device.device(), options);
        std::unique_ptr<DeviceControl> control;
        if (booted)
            if (auto connected = DeviceControl::connect(device.device()))
                control = std::move(connected.value());
        const bool settled = control && (!withShell || control->sync());
        state.PauseTiming();
        stop(control.get(), booted ? booted.value().devdPid : 0);
        if (!settled) {
            state.SkipWithError("the device did not boot");
            return;
        }
        state.ResumeTiming();
    }
}

void bootToTodayVga(benchmark::State& state)
{
    boot(state, "vga", true);
}
void bootToTodayQvga(benchmark::State& state)
{
    boot(state, "qvga", true);
}
void bootDevdAlone(benchmark::State& state)
{
    boot(state, "vga", false);
}

void createFactoryFolder(benchmark::State& state)
{
    for (auto _ : state) {
        FactoryDevice device("vga");
        if (!device.ready()) {
            state.SkipWithError("cannot lay out the device folder");
            return;
        }
    }
}

} // namespace

BENCHMARK(bootToTodayVga)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(bootToTodayQvga)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(bootDevdAlone)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(createFactoryFolder)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
