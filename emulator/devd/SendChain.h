#pragma once

// Messages sent and awaited across threads: who sent, who must answer, and the answer once given.
// A sender stays parked in devd until answered; while it waits it may be handed messages sent to
// itself, so two threads sending to each other both make progress.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kv::devd {

struct PendingSend {
    std::uint32_t id = 0;
    std::uint32_t sender = 0; // thread
    std::uint32_t target = 0; // thread
    bool answered = false;
    std::uint32_t result = 0;
    std::uint32_t error = 0;
};

class SendChain {
public:
    std::uint32_t begin(std::uint32_t sender, std::uint32_t target);
    PendingSend* find(std::uint32_t id);
    // Records the answer; the sender, when it still waits.
    std::optional<std::uint32_t> answer(std::uint32_t id, std::uint32_t result, std::uint32_t error = 0);
    // Removes an answered send the sender has collected.
    void collect(std::uint32_t id) { sends_.erase(id); }
    // A thread ended: sends it owed are answered with `error`; its own sends are forgotten.
    // Returns the senders to wake.
    std::vector<std::uint32_t> threadEnded(std::uint32_t thread, std::uint32_t error);

private:
    std::map<std::uint32_t, PendingSend> sends_;
    std::uint32_t next_ = 1;
};

} // namespace kv::devd
