// Request round trips through devd (control socket: header, dispatch, decode, reply), a process
// list and the device status, against the floor: a raw SEQPACKET ping-pong with an echoing child
// process, same packet sizes.

#include "platform/ipc/Protocol.h"
#include "platform/ipc/RequestChannel.h"

#include "bench/common/RawPingPong.h"
#include "bench/common/RunningDevd.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kv::ipc;

// Request and reply sizes of the devd case: a header alone, and a header with an empty list.
constexpr std::size_t requestBytes = headerSize;
constexpr std::size_t replyBytes = headerSize + 8;

void rawPingPong(benchmark::State& state)
{
    kv::bench::rawPingPong(state, requestBytes, replyBytes);
}

// One control request, asked again and again of a running devd.
template<typename Request> void devdRoundTrip(benchmark::State& state)
{
    kv::bench::RunningDevd devd(DEVD_EXECUTABLE);
    RequestChannel* channel = devd.channel();
    if (!channel) {
        state.SkipWithError("devd did not start");
        return;
    }
    for (auto _ : state) {
        auto reply = channel->call(Request {});
        benchmark::DoNotOptimize(reply);
    }
}

// The device status, the devctl status query: a header alone, answered with a filled status.
std::size_t statusReplyBytes()
{
    StatusReply reply;
    reply.profile = "vga";
    reply.powerState = u"on";
    return headerSize + encodePayload(reply).size();
}

void rawStatusPingPong(benchmark::State& state)
{
    kv::bench::rawPingPong(state, requestBytes, statusReplyBytes());
}

} // namespace

BENCHMARK(rawPingPong)->UseRealTime();
BENCHMARK(devdRoundTrip<ListProcesses>)->Name("devdRoundTrip")->UseRealTime();
BENCHMARK(rawStatusPingPong)->UseRealTime();
BENCHMARK(devdRoundTrip<QueryStatus>)->Name("devdStatusRoundTrip")->UseRealTime();

BENCHMARK_MAIN();
