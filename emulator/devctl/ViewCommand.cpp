// devctl's `view`: serves the browser viewer of a running device until interrupted.

#include "emulator/devctl/ArgumentParsing.h"
#include "emulator/devctl/CommandSupport.h"
#include "emulator/devctl/Devctl.h"
#include "emulator/viewer/ViewerServer.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string_view>
#include <thread>

namespace kv::emu::devctl {

namespace {

    // The commands the viewer's side panel offers, one line each, in the panel's order. Only those
    // devctl has are shown, so a command appears in the panel as soon as it joins devctl.
    constexpr std::string_view panelCommandNames[] = {
        "power",
        "battery",
        "ac",
        "memory",
        "cpu",
        "call",
        "sms",
        "mail",
        "alarm",
        "contact",
        "bt",
        "reset",
        "clock",
        "sync",
    };

    std::vector<viewer::PanelCommand> panelCommands()
    {
        const CommandTable table = makeCommandTable();
        std::vector<viewer::PanelCommand> panel;
        for (std::string_view name : panelCommandNames)
            if (const Command* command = table.find(name))
                panel.push_back(
                    { command->names.front(), command->arguments, command->summary, command->details });
        return panel;
    }

    // Runs a panel command exactly as `devctl --json -d DIR NAME ARGUMENTS...` would.
    viewer::CommandOutcome runPanelCommand(const std::filesystem::path& deviceDir, const std::string& name,
        const std::vector<std::string>& arguments)
    {
        std::vector<std::string> line { "--json", "-d", deviceDir.string(), name };
        line.insert(line.end(), arguments.begin(), arguments.end());
        std::ostringstream out, err;
        const bool succeeded = runDevctl(line, out, err) == exitSuccess;
        std::string text = succeeded ? out.str() : err.str();
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return { succeeded, std::move(text) };
    }

    // Blocks the stop signals in every thread made from here on; one thread waits for them.
    class StopSignals {
    public:
        StopSignals()
        {
            sigemptyset(&signals_);
            for (int signal : { SIGINT, SIGTERM, SIGHUP })
                sigaddset(&signals_, signal);
            pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
        }
        ~StopSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
        StopSignals(const StopSignals&) = delete;
        StopSignals& operator=(const StopSignals&) = delete;

        const sigset_t& set() const { return signals_; }

    private:
        sigset_t signals_ {};
        sigset_t previous_ {};
    };

    Outcome view(const Invocation& invocation)
    {
        std::uint16_t port = 0;
        const auto& arguments = invocation.arguments;
        if (!arguments.empty()) {
            const auto value = arguments.size() == 2 && arguments[0] == "--port"
                ? parseUnsigned32(arguments[1])
                : std::nullopt;
            if (!value || *value > 65535)
                return Outcome::usageError("the only option is --port N, a port from 1 to 65535 (0: any)");
            port = static_cast<std::uint16_t>(*value);
        }
        if (auto folder = requireDeviceFolder(invocation); !folder)
            return failureOf(folder);

        const StopSignals signals;
        viewer::ViewerOptions options;
        options.deviceDir = invocation.deviceDir;
        options.port = port;
        options.panel = panelCommands();
        options.runCommand = [deviceDir = invocation.deviceDir](
                                 const std::string& name, const std::vector<std::string>& commandArguments) {
            return runPanelCommand(deviceDir, name, commandArguments);
        };
        auto server = viewer::ViewerServer::start(std::move(options));
        if (!server)
            return Outcome::failure(server.error() + " (if it is not booted: 'devctl boot DIR')");

        std::cout << server.value()->url() << std::endl;
        viewer::ViewerServer& running = *server.value();
        std::thread waiter([&signals, &running] {
            int signal = 0;
            sigwait(&signals.set(), &signal);
            running.stop();
        });
        const ControlStatus served = running.run();
        // Wakes the waiter when the server ended on its own; the signal stays blocked, so it is
        // only ever taken by sigwait.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        return doneOr(served);
    }

} // namespace

void addViewCommands(CommandTable& table)
{
    table.add(Command(
        { "view" }, "[--port N]", "Serve a live viewer of the device to a browser; prints its URL.", view)
                  .withDetails(
                      "Listens on 127.0.0.1 only; the URL holds a token drawn for this run, without which\n"
                      "every request is refused. Runs until interrupted (Ctrl-C) or the device stops.\n"
                      "The page shows the screen live with the hardware buttons, takes stylus and\n"
                      "keyboard, rotates, saves screenshots, and offers the device's injections.")
                  .withArgumentCount(0, 2)
                  .onDevice());
}

} // namespace kv::emu::devctl
