// A device program for devd tests. Its command line names one behaviour and its arguments;
// it reports what it saw through its exit code, which the tests read with `wait`.
//   sleep MS CODE          sleep MS of device time, exit with CODE
//   tick MS                sleep MS, exit with the tick count / 100
//   repeat N MS            sleep MS, N times over, exit with the tick count / 100
//   hold NAME MS           own mutex NAME for MS (0: forever); exit 183 if it already existed
//   global NAME            own mutex NAME in a process-wide object, return 5 from main
//   take NAME              open mutex NAME and wait for it; exit with the wait result
//   thread MS              a second thread sleeps MS; the main thread waits for it, exits 7
//   spawn PATH MS CODE     start PATH "sleep MS CODE"; a short wait must time out; exit with its code,
//                          or with the start error
//   impostor               say hello as another process on a raw connection; exit 0 when refused
//   spin                   never parks in devd

#include "platform/ipc/MessageCodec.h"
#include "platform/ipc/SeqPacketSocket.h"
#include "platform/kernel/DeviceConnection.h"
#include "platform/kernel/NamedMutex.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/TextConversion.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace kv::kernel;

namespace {

// Destroyed after main returns, when the main thread's connection may already be gone.
NamedMutex processWideMutex;

std::uint32_t runHold(const std::string& name, std::uint32_t milliseconds)
{
    NamedMutex mutex = NamedMutex::create(toUtf16(name), true);
    if (mutex.alreadyExisted())
        return errorAlreadyExists;
    kv::kernel::sleep(milliseconds == 0 ? infinite : milliseconds);
    return 0;
}

std::uint32_t runTake(const std::string& name)
{
    NamedMutex mutex = NamedMutex::create(toUtf16(name), false);
    return static_cast<std::uint32_t>(mutex.wait());
}

std::uint32_t runThread(std::uint32_t milliseconds)
{
    auto thread = Thread::start([milliseconds] { kv::kernel::sleep(milliseconds); });
    if (!thread || thread->wait() != WaitResult::signalled)
        return 1;
    return 7;
}

std::uint32_t runSpawn(const std::string& path, const std::string& milliseconds, const std::string& code)
{
    const ProcessStart child = createProcess(toUtf16(path), toUtf16("sleep " + milliseconds + " " + code));
    if (!child)
        return child.error;
    if (waitForProcess(child.processId, 10) != WaitResult::timedOut)
        return 1;
    if (exitCodeOfProcess(child.processId) != stillActive)
        return 2;
    if (waitForProcess(child.processId, infinite) != WaitResult::signalled)
        return 3;
    return exitCodeOfProcess(child.processId).value_or(4);
}

std::uint32_t runImpostor()
{
    auto socket = kv::ipc::SeqPacketSocket::connect(std::getenv(deviceSocketVariable));
    if (!socket)
        return 1;
    const auto payload = kv::ipc::encodePayload(kv::ipc::Hello { kv::ipc::protocolVersion, 1, 0 });
    kv::ipc::PacketHeader header;
    header.messageId = kv::ipc::Hello::id;
    header.payloadLength = static_cast<std::uint32_t>(payload.size());
    if (!socket->send(header, payload))
        return 2;
    return socket->receive().status == kv::ipc::ReceiveStatus::closed ? 0 : 3;
}

} // namespace

int main()
{
    std::istringstream words(toUtf8(commandLine()));
    std::string verb;
    std::string first;
    std::string second;
    std::string third;
    words >> verb >> first >> second >> third;
    const auto number = [](const std::string& text) {
        return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    };

    std::uint32_t code = 100;
    if (verb == "sleep") {
        kv::kernel::sleep(number(first));
        code = number(second);
    } else if (verb == "tick") {
        kv::kernel::sleep(number(first));
        code = tickCount() / 100;
    } else if (verb == "repeat") {
        for (std::uint32_t i = 0; i < number(first); ++i)
            kv::kernel::sleep(number(second));
        code = tickCount() / 100;
    } else if (verb == "hold") {
        code = runHold(first, number(second));
    } else if (verb == "global") {
        processWideMutex = NamedMutex::create(toUtf16(first), true);
        return 5;
    } else if (verb == "take") {
        code = runTake(first);
    } else if (verb == "thread") {
        code = runThread(number(first));
    } else if (verb == "spawn") {
        code = runSpawn(first, second, third);
    } else if (verb == "impostor") {
        code = runImpostor();
    } else if (verb == "spin") {
        std::atomic<std::uint64_t> counter { 0 };
        for (;;)
            counter.fetch_add(1, std::memory_order_relaxed);
    }
    exitProcess(code);
}
