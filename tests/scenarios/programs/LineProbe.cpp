// A device program that watches the cellular line as a monitor and writes what it hears to
// "\LineProbe.log", one line each:
//
//   devices N                 the device count; then "line ID NAME" for each device it could read
//   open RESULT               opening the line named "Cellular Line" (device 0 without one), monitor
//   privilege state STATE PRIVILEGE     each call-state callback (hex), privilege 0 after the first info
//   ORIGIN MEDIA FLAGS "ID" TRIES   for an offering call: its information, read with a 1352-byte
//                             structure grown to the needed size, and how many reads that took
//   answer RESULT             with the argument "answer": owner privilege, then answer, on offering
//   drop RESULT               with the argument "drop": owner privilege, then drop, once connected
//
// It keeps its window (title "LineProbe") until closed.

#include "platform/kernel/Process.h"
#include "platform/phone/Line.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "tests/scenarios/programs/ProbeJournal.h"

#include <string>

namespace phone = kv::phone;

namespace {

Journal& journal()
{
    static Journal log("LineProbe");
    return log;
}

std::string inQuotes(const std::u16string& text)
{
    return "\"" + kv::kernel::toUtf8(text) + "\"";
}

class ProbeWindow : public kv::ui::Window {
protected:
    void onDestroy() override { kv::ui::postQuitMessage(0); }
};

struct Options {
    bool answer = false;
    bool drop = false;
};

void reportCallInfo(phone::CallHandle call)
{
    phone::LineCallInfo info;
    info.totalSize = 1352;
    int tries = 1;
    std::uint32_t result = phone::lineGetCallInfo(call, info);
    while (result == phone::lineErrorStructureTooSmall && tries < 5) {
        info.totalSize = info.neededSize;
        result = phone::lineGetCallInfo(call, info);
        ++tries;
    }
    if (result != 0) {
        journal().line("info failed " + hex(result));
        return;
    }
    journal().line("info " + hex(info.origin) + " " + hex(info.mediaMode) + " " + hex(info.callerIdFlags)
        + " " + inQuotes(info.callerId) + " " + std::to_string(tries));
}

void onLineEvent(const Options& options, std::uint32_t device, std::uint32_t message, std::uint32_t state,
    std::uint32_t privilege)
{
    if (message != phone::lineCallStateMessage)
        return;
    journal().line("state " + hex(state) + " " + hex(privilege));
    if (state == phone::callStateOffering) {
        reportCallInfo(device);
        if (options.answer) {
            phone::lineSetCallPrivilege(device, phone::privilegeOwner);
            journal().line("answer " + hex(phone::lineAnswer(device)));
        }
    }
    if (state == phone::callStateConnected && options.drop) {
        phone::lineSetCallPrivilege(device, phone::privilegeOwner);
        journal().line("drop " + hex(phone::lineDrop(device)));
    }
}

} // namespace

int main()
{
    const std::u16string commandLine = kv::kernel::commandLine();
    Options options;
    options.answer = commandLine.find(u"answer") != std::u16string::npos;
    options.drop = commandLine.find(u"drop") != std::u16string::npos;
    ProbeWindow window;
    if (!window.create({ u"LineProbe", u"LineProbe", 0, 0, { 0, 0, 10, 10 } }))
        return 1;

    phone::LineAppHandle lineApp = 0;
    std::uint32_t devices = 0;
    const auto callback
        = [&](std::uint32_t device, std::uint32_t message, std::uint32_t param1, std::uint32_t,
              std::uint32_t param3) { onLineEvent(options, device, message, param1, param3); };
    if (std::uint32_t result = phone::lineInitialize(lineApp, callback, u"LineProbe", devices); result != 0) {
        journal().line("initialize " + hex(result));
        return 2;
    }
    journal().line("devices " + std::to_string(devices));
    std::uint32_t chosen = 0;
    std::uint32_t chosenVersion = phone::highestApiVersion;
    for (std::uint32_t device = 0; device < devices; ++device) {
        std::uint32_t version = 0;
        if (phone::lineNegotiateApiVersion(lineApp, device, 0x10003, 0x20000, version) != 0)
            continue;
        phone::LineDeviceCaps caps;
        caps.totalSize = 292;
        if (phone::lineGetDeviceCaps(lineApp, device, version, caps) != 0)
            continue;
        caps.totalSize = caps.neededSize;
        if (phone::lineGetDeviceCaps(lineApp, device, version, caps) != 0)
            continue;
        journal().line("line " + std::to_string(device) + " " + inQuotes(caps.lineName));
        if (caps.lineName == phone::cellularLineName) {
            chosen = device;
            chosenVersion = version;
            break;
        }
    }
    phone::LineHandle line = 0;
    journal().line("open "
        + hex(phone::lineOpen(
            lineApp, chosen, line, chosenVersion, phone::privilegeMonitor, phone::mediaModeDataModem)));
    const int exitCode = kv::ui::MessageLoop::run();
    phone::lineClose(line);
    phone::lineShutdown(lineApp);
    return exitCode;
}
