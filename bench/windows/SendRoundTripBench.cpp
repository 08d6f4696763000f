// A device program: the round trip of a message sent to a window of another device process
// (through devd: send, hold, deliver, reply, answer) against the floor, a raw SEQPACKET ping-pong
// with an echoing child process carrying packets of the same sizes. Run it on a device with
// bench/windows/send-bench; "echo" is the mode of the process it starts as the receiver.

#include "platform/ipc/Packet.h"
#include "platform/kernel/ModuleInfo.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/TextConversion.h"
#include "platform/kernel/Time.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/Window.h"

#include "bench/common/RawPingPong.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace ui = kv::ui;

constexpr const char16_t* echoTitle = u"SendBenchEcho";
constexpr std::uint32_t pingMessage = ui::message::user + 7;
// Sizes of the send request and its reply on the wire.
constexpr std::size_t requestBytes = kv::ipc::headerSize + 16;
constexpr std::size_t replyBytes = kv::ipc::headerSize + 41;

class EchoWindow : public ui::Window {
protected:
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t) override
    {
        return message == pingMessage ? wParam + 1 : 0;
    }
};

int runEcho()
{
    EchoWindow window;
    if (!window.create({ u"SendBench", echoTitle, 0, 0, {}, 0 }))
        return 1;
    return ui::MessageLoop::run();
}

void crossProcessSend(benchmark::State& state)
{
    ui::WindowId echo = 0;
    for (int attempt = 0; attempt < 500 && echo == 0; ++attempt) {
        echo = ui::findWindow(std::nullopt, echoTitle);
        if (echo == 0)
            kv::kernel::sleep(10);
    }
    if (echo == 0) {
        state.SkipWithError("no echo window");
        return;
    }
    std::uint32_t i = 0;
    for (auto _ : state) {
        if (ui::sendMessage(echo, pingMessage, i, 0) != i + 1) {
            state.SkipWithError("wrong answer");
            break;
        }
        ++i;
    }
}

void rawPingPong(benchmark::State& state)
{
    kv::bench::rawPingPong(state, requestBytes, replyBytes);
}

BENCHMARK(crossProcessSend);
BENCHMARK(rawPingPong);

} // namespace

int main()
{
    std::istringstream line(kv::kernel::toUtf8(kv::kernel::commandLine()));
    std::vector<std::string> words { "SendRoundTripBench" };
    for (std::string word; line >> word;)
        words.push_back(word);
    if (words.size() == 2 && words[1] == "echo")
        return runEcho();
    const auto echo = kv::kernel::createProcess(kv::kernel::moduleFileName(), u"echo");
    if (!echo)
        return 2;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    int argc = static_cast<int>(argv.size());
    benchmark::Initialize(&argc, argv.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kv::kernel::terminateProcess(echo.processId, 0);
    return 0;
}
