#include "emulator/devd/EventLog.h"

#include <cstdio>

namespace kv::devd {

EventLog::EventLog(const std::filesystem::path& file)
    : out_(file, std::ios::app)
{
}

void EventLog::write(std::uint64_t tick, const std::string& line)
{
    out_ << tick << ' ' << line << '\n';
    out_.flush();
    std::fprintf(stderr, "devd: %s\n", line.c_str());
}

} // namespace kv::devd
