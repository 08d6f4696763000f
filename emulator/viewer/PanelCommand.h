#pragma once

// A device injection the page's side panel offers, taken from devctl's command table, and the way
// the viewer runs one: through that same table, so the panel adds no second way into devd.

#include <functional>
#include <string>
#include <vector>

namespace kv::emu::viewer {

struct PanelCommand {
    std::string name;
    std::string arguments; // as the usage shows them: "0-100", "incoming|connect|end|missed NUMBER"
    std::string summary;
    std::string details;
};

struct CommandOutcome {
    bool succeeded = false;
    std::string text; // what devctl prints: its JSON on success, the reason otherwise
};

using CommandRunner
    = std::function<CommandOutcome(const std::string& name, const std::vector<std::string>& arguments)>;

} // namespace kv::emu::viewer
