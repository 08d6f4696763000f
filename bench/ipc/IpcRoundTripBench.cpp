// Request round trip through devd (control socket: header, dispatch, decode, reply) against
// the floor: a raw SEQPACKET ping-pong with an echoing child process, same packet sizes.

#include "emulator/control/DeviceControl.h"
#include "emulator/device/DeviceProfile.h"
#include "platform/ipc/Protocol.h"
#include "platform/ipc/RequestChannel.h"
#include "platform/ipc/SeqPacketSocket.h"

#include "bench/common/RawPingPong.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

using namespace kv::ipc;

// Request and reply sizes of the devd case: a header alone, and a header with an empty list.
constexpr std::size_t requestBytes = headerSize;
constexpr std::size_t replyBytes = headerSize + 8;

void rawPingPong(benchmark::State& state)
{
    kv::bench::rawPingPong(state, requestBytes, replyBytes);
}

class RunningDevd {
public:
    RunningDevd()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "devd-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        dir_ = pattern;
        std::filesystem::create_directories(dir_ / "root");
        std::ofstream(kv::emu::devicePaths::profile(dir_))
            << kv::emu::profileToJson(*kv::emu::findDeviceProfile(kv::emu::defaultProfileName));
        std::string devd = DEVD_EXECUTABLE, deviceFlag = "--device", device = dir_.string();
        std::string clockFlag = "--clock", manual = "manual";
        char* arguments[]
            = { devd.data(), deviceFlag.data(), device.data(), clockFlag.data(), manual.data(), nullptr };
        if (::posix_spawn(&pid_, devd.c_str(), nullptr, nullptr, arguments, environ) != 0)
            return;
        for (int attempt = 0; attempt < 1000 && !channel_; ++attempt) {
            channel_ = RequestChannel::connect(kv::emu::devicePaths::controlSocket(dir_));
            if (!channel_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (channel_ && !channel_->call(ControlHello {}))
            channel_.reset();
    }
    ~RunningDevd()
    {
        if (channel_)
            channel_->call(Shutdown {});
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    RequestChannel* channel() { return channel_ ? &*channel_ : nullptr; }

private:
    std::filesystem::path dir_;
    pid_t pid_ = 0;
    std::optional<RequestChannel> channel_;
};

void devdRoundTrip(benchmark::State& state)
{
    RunningDevd devd;
    RequestChannel* channel = devd.channel();
    if (!channel) {
        state.SkipWithError("devd did not start");
        return;
    }
    for (auto _ : state) {
        auto reply = channel->call(ListProcesses {});
        benchmark::DoNotOptimize(reply);
    }
}

} // namespace

BENCHMARK(rawPingPong)->UseRealTime();
BENCHMARK(devdRoundTrip)->UseRealTime();

BENCHMARK_MAIN();
