// The control client's live-screen requests: watching the composed screen and stylus drags.

#include "emulator/control/DeviceControlClient.h"

#include "platform/ipc/Protocol.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>

namespace kv::emu {

using namespace kv::ipc;

namespace {

    // A read-only view of a memfd devd handed over, unmapped when dropped.
    class ReadOnlyMapping {
    public:
        // A failed mmap leaves data_ null, so pixels() must be tested before use. The mapping does
        // not need the descriptor to stay open, but it does need the byte count again for munmap.
        ReadOnlyMapping(int fd, std::size_t bytes)
            : bytes_(bytes)
        {
            void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
            if (mapped != MAP_FAILED)
                data_ = mapped;
        }
        ~ReadOnlyMapping()
        {
            if (data_)
                ::munmap(data_, bytes_);
        }
        ReadOnlyMapping(const ReadOnlyMapping&) = delete;
        ReadOnlyMapping& operator=(const ReadOnlyMapping&) = delete;

        const std::uint32_t* pixels() const { return static_cast<const std::uint32_t*>(data_); }

    private:
        void* data_ = nullptr;
        std::size_t bytes_;
    };

} // namespace

ControlResult<DeviceControl::ScreenImage> DeviceControlClient::watchScreen(std::uint64_t seenChange)
{
    using Result = ControlResult<ScreenImage>;
    auto reply = call(WatchScreen { seenChange });
    if (!reply)
        return Result::failure(reply.error());
    // Collected right after the call, so that they belong to this reply. Each UniqueFd owns its
    // descriptor, which is therefore closed on the early returns too.
    std::vector<UniqueFd> descriptors = channel_.takeDescriptors();
    const ScreenImageReply& screen = reply.value();
    // Stride counts pixels, not bytes, and may exceed the width when rows are padded.
    if (descriptors.size() != 1 || screen.width == 0 || screen.height == 0 || screen.stride < screen.width)
        return Result::failure("the device sent a screen without pixels");
    // A screen of 240 by 320 with a stride of 256 needs 256 * 320 * 4 = 327680 bytes. Starting
    // from size_t keeps the product from wrapping at 32 bits.
    const std::size_t bytes = std::size_t { screen.stride } * screen.height * sizeof(std::uint32_t);
    struct stat status { };
    // Reading a mapping beyond the end of its file raises SIGBUS, so the real size is compared
    // before anything is mapped.
    if (::fstat(descriptors[0].get(), &status) != 0 || static_cast<std::size_t>(status.st_size) < bytes)
        return Result::failure("the device sent a screen smaller than its size");
    const ReadOnlyMapping mapping(descriptors[0].get(), bytes);
    if (!mapping.pixels())
        return Result::failure("cannot map the screen the device sent");
    ScreenImage image { screen.change, screen.width, screen.height, {} };
    // The image is packed, without the padding: 240 by 320 gives 76800 pixels. It is a copy, so it
    // outlives the mapping.
    image.pixels.resize(std::size_t { screen.width } * screen.height);
    // Row by row, because the two layouts differ: with width 240 and stride 256, row 2 starts at
    // pixel 512 in the mapping and at 480 in the image.
    for (std::uint32_t y = 0; y < screen.height; ++y)
        std::copy_n(mapping.pixels() + std::size_t { y } * screen.stride, screen.width,
            image.pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t { y } * screen.width));
    return image;
}

ControlStatus DeviceControlClient::stylus(StylusPhase phase, int x, int y)
{
    // Mapped by name, so the two enums may number their phases differently. A phase other than
    // down or move is sent as up.
    const auto wire = phase == StylusPhase::down ? kv::ipc::StylusPhase::down
        : phase == StylusPhase::move             ? kv::ipc::StylusPhase::move
                                                 : kv::ipc::StylusPhase::up;
    auto reply = call(StylusEvent { static_cast<std::uint8_t>(wire), x, y });
    if (!reply)
        return ControlStatus::failure(reply.error());
    return Done {};
}

void DeviceControlClient::disconnect()
{
    // Shutting the socket down (not closing it) wakes a receive blocked in another thread while the
    // descriptor number stays ours until the client goes.
    ::shutdown(channel_.socket().fd(), SHUT_RDWR);
}

} // namespace kv::emu
