#include "emulator/devd/EventLog.h"

#include "emulator/device/PrintableText.h"

#include <cstdio>

namespace kv::devd {

EventLog::EventLog(const std::filesystem::path& file)
    : out_(file, std::ios::app)
{
}

void EventLog::write(std::uint64_t tick, const std::string& line)
{
    // A line may carry a program's command line or name: one event stays one line.
    const std::string printable = kv::emu::printableText(line);
    out_ << tick << ' ' << printable << '\n';
    out_.flush();
    std::fprintf(stderr, "devd: %s\n", printable.c_str());
}

} // namespace kv::devd
