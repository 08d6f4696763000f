#include "emulator/devd/EventLog.h"

#include "emulator/device/PrintableText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kv::devd {

EventLog::EventLog(const std::filesystem::path& file)
    : out_(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644))
{
    if (!out_.valid())
        std::fprintf(stderr, "devd: cannot open %s for the events log\n", file.c_str());
}

void EventLog::write(std::uint64_t tick, const std::string& line)
{
    // A line may carry a program's command line or name: one event stays one line.
    const std::string printable = kv::emu::printableText(line);
    if (out_.valid()) {
        // One write per line, so that readers never see half an event.
        const std::string entry = std::to_string(tick) + ' ' + printable + '\n';
        for (std::size_t done = 0; done < entry.size();) {
            const ssize_t written = ::write(out_.get(), entry.data() + done, entry.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            done += static_cast<std::size_t>(written);
        }
    }
    std::fprintf(stderr, "devd: %s\n", printable.c_str());
}

} // namespace kv::devd
