/*
 * Keeps a record for each send from begin until collect, or until the sending thread ends. An
 * answer, whether given by the target or forced by its end, stays in the record for the sender to
 * read through find.
 */
#include "emulator/devd/SendChain.h"

namespace kv::devd {

std::uint32_t SendChain::begin(std::uint32_t sender, std::uint32_t target)
{
    const std::uint32_t id = next_++;
    // After 4294967295 the counter wraps to 0 and is moved on to 1, so 0 is never an id.
    if (next_ == 0)
        next_ = 1;
    sends_[id] = PendingSend { id, sender, target, false, 0, 0 };
    return id;
}

PendingSend* SendChain::find(std::uint32_t id)
{
    auto found = sends_.find(id);
    return found == sends_.end() ? nullptr : &found->second;
}

std::optional<std::uint32_t> SendChain::answer(std::uint32_t id, std::uint32_t result, std::uint32_t error)
{
    PendingSend* send = find(id);
    // The first answer stands; a late or repeated one wakes nobody.
    if (!send || send->answered)
        return std::nullopt;
    send->answered = true;
    send->result = result;
    send->error = error;
    return send->sender;
}

std::vector<std::uint32_t> SendChain::threadEnded(std::uint32_t thread, std::uint32_t error)
{
    std::vector<std::uint32_t> woken;
    for (auto it = sends_.begin(); it != sends_.end();) {
        PendingSend& send = it->second;
        // Checked before the target, so a thread that sent to itself is forgotten, not woken.
        if (send.sender == thread) {
            it = sends_.erase(it);
            continue;
        }
        if (send.target == thread && !send.answered) {
            send.answered = true;
            send.error = error;
            woken.push_back(send.sender);
        }
        ++it;
    }
    return woken;
}

} // namespace kv::devd
