/*
 * Opens a channel over a fresh connection, and on a failed call keeps the reason and closes the
 * socket so later calls return at once.
 */
#include "platform/ipc/RequestChannel.h"

namespace kv::ipc {

std::optional<RequestChannel> RequestChannel::connect(const std::filesystem::path& path)
{
    auto socket = SeqPacketSocket::connect(path);
    if (!socket)
        return std::nullopt;
    return RequestChannel(std::move(*socket));
}

std::nullopt_t RequestChannel::giveUp(std::string reason)
{
    failure_ = std::move(reason);
    socket_.close();
    return std::nullopt;
}

} // namespace kv::ipc
