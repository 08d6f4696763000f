#include "platform/kernel/DeviceFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace kv::kernel {

// One open file: descriptor plus a stdio-like buffer that holds either unread input or
// unwritten output, never both. Its own mutex lets closeAllStreams() run from any thread.
struct Stream::State {
    static constexpr std::size_t bufferSize = 4096;

    std::mutex mutex;
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
    bool held = false;
    bool endReached = false;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(bufferSize);
    std::size_t readPosition = 0;
    std::size_t readEnd = 0;
    std::size_t pendingWrite = 0;
    bool writeBehind = false;
    std::size_t notHandedToDisk = 0;
    bool readOnce = false;
    off_t cachedFrom = 0; // with readOnce: where the input read may still sit in the page cache
    bool directWrites = false; // asked for, and not refused by the file system so far
    bool directOn = false; // O_DIRECT is set on the descriptor

    static constexpr std::size_t writeBehindStep = 8 * 1024 * 1024;

    bool writeAll(const unsigned char* data, std::size_t size)
    {
        if (writeBehind) {
            notHandedToDisk += size;
            if (notHandedToDisk >= writeBehindStep) {
                // Starts write-back of every dirty page of the file; pages already on their way
                // are left alone, so this costs little and never waits for the disk.
                ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
                notHandedToDisk = size;
            }
        }
        while (size > 0) {
            if (!chooseDirect(data, size))
                return false;
            const ssize_t written = ::write(fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && errno == EINVAL && directOn) {
                // The file system or the device takes no direct write of this shape; nothing was
                // written, so the same bytes go through the page cache, as all later ones do.
                directWrites = false;
                continue;
            }
            if (written <= 0)
                return false;
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    // Sets O_DIRECT for a write that starts and ends on page boundaries in memory and in the
    // file, and clears it for any other. False only when it cannot be cleared.
    bool chooseDirect(const unsigned char* data, std::size_t size)
    {
        constexpr std::size_t page = directWriteAlignment;
        bool direct = directWrites && reinterpret_cast<std::uintptr_t>(data) % page == 0 && size % page == 0;
        if (direct) {
            const off_t position = ::lseek(fd, 0, SEEK_CUR);
            direct = position >= 0 && static_cast<std::size_t>(position) % page == 0;
        }
        if (direct == directOn)
            return true;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, direct ? flags | O_DIRECT : flags & ~O_DIRECT) == 0) {
            directOn = direct;
            return true;
        }
        if (direct)
            directWrites = false; // refused: the page cache it is
        return direct;
    }

    bool flushPending()
    {
        if (pendingWrite == 0)
            return true;
        const bool written = writeAll(buffer.data(), pendingWrite);
        pendingWrite = 0;
        return written;
    }

    // Gives back input read ahead, so the descriptor's position is the stream's position again.
    bool dropReadAhead()
    {
        const std::size_t unread = readEnd - readPosition;
        readPosition = readEnd = 0;
        return unread == 0 || ::lseek(fd, -static_cast<off_t>(unread), SEEK_CUR) >= 0;
    }

    ssize_t readSome(unsigned char* data, std::size_t size)
    {
        ssize_t got;
        do {
            got = ::read(fd, data, size);
        } while (got < 0 && errno == EINTR);
        if (got > 0 && readOnce)
            forgetWhatWasRead();
        return got;
    }

    // Lets the kernel drop the cached pages read so far: removing a large file whose pages are
    // still cached costs about twice as much, and the caller said it will not read them again.
    void forgetWhatWasRead()
    {
        const off_t position = ::lseek(fd, 0, SEEK_CUR);
        if (position <= cachedFrom)
            return;
        ::posix_fadvise(fd, cachedFrom, position - cachedFrom, POSIX_FADV_DONTNEED);
        cachedFrom = position & ~off_t { 4095 }; // the partial page at the end waits for the next read
    }

    bool closeDescriptor()
    {
        if (fd < 0)
            return false;
        bool ok = flushPending();
        ok = ::close(fd) == 0 && ok;
        fd = -1;
        readPosition = readEnd = 0;
        return ok;
    }
};

namespace {

    struct OpenMode {
        int flags = 0;
        bool canRead = false;
        bool canWrite = false;
    };

    std::optional<OpenMode> parseMode(const char* mode)
    {
        if (mode == nullptr || *mode == '\0')
            return std::nullopt;
        bool update = false;
        for (const char* rest = mode + 1; *rest != '\0'; ++rest) {
            if (*rest == '+')
                update = true;
            else if (*rest != 'b')
                return std::nullopt;
        }
        switch (mode[0]) {
        case 'r':
            return OpenMode { update ? O_RDWR : O_RDONLY, true, update };
        case 'w':
            return OpenMode { (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC, update, true };
        case 'a':
            return OpenMode { (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND, update, true };
        default:
            return std::nullopt;
        }
    }

    // Every open stream of the process, held ones included.
    class StreamTable {
    public:
        static StreamTable& instance()
        {
            static StreamTable table;
            return table;
        }

        template<typename State> void add(const std::shared_ptr<State>& state)
        {
            std::lock_guard lock(mutex_);
            entries_.emplace(state.get(), state);
        }

        void remove(const void* state)
        {
            std::lock_guard lock(mutex_);
            entries_.erase(state);
        }

        std::vector<std::shared_ptr<void>> takeAll()
        {
            std::lock_guard lock(mutex_);
            std::vector<std::shared_ptr<void>> all;
            all.reserve(entries_.size());
            for (auto& [key, state] : entries_)
                all.push_back(std::move(state));
            entries_.clear();
            return all;
        }

        std::size_t size()
        {
            std::lock_guard lock(mutex_);
            return entries_.size();
        }

    private:
        std::mutex mutex_;
        std::unordered_map<const void*, std::shared_ptr<void>> entries_;
    };

} // namespace

std::unique_ptr<Stream> Stream::open(std::u16string_view devicePath, const char* mode)
{
    const auto host = resolveDevicePath(devicePath);
    if (!host)
        return nullptr;
    return openHost(*host, mode);
}

std::unique_ptr<Stream> Stream::createHidden(std::u16string_view devicePath, bool replaceVisible)
{
    const auto host = resolveDevicePath(devicePath);
    if (!host || !host->has_parent_path())
        return nullptr;
    const auto attributes = detail::hostAttributes(*host);
    if (attributes
        && ((*attributes & (attributeReadOnly | attributeDirectory)) != 0
            || (!replaceVisible && (*attributes & attributeHidden) == 0)))
        return nullptr;
    // The file is made nameless, marked hidden, and only then linked under its name.
    const int fd = ::open(host->parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    const std::string nameless = "/proc/self/fd/" + std::to_string(fd);
    const auto link = [&] {
        return ::linkat(AT_FDCWD, nameless.c_str(), AT_FDCWD, host->c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    bool ready = detail::markHidden(fd);
    if (ready && attributes)
        ready = (::unlink(host->c_str()) == 0 || errno == ENOENT) && link();
    else if (ready)
        ready = link() || (errno == EEXIST && ::unlink(host->c_str()) == 0 && link());
    if (!ready) {
        ::close(fd);
        return nullptr;
    }
    return adopt(fd, false, true);
}

std::unique_ptr<Stream> Stream::openHost(const std::filesystem::path& hostPath, const char* mode)
{
    const auto parsed = parseMode(mode);
    if (!parsed)
        return nullptr;
    if (parsed->canWrite) {
        // The handheld refuses to write to a read-only file; the host would not.
        const auto attributes = detail::hostAttributes(hostPath);
        if (attributes && (*attributes & attributeReadOnly) != 0)
            return nullptr;
    }
    const int fd = ::open(hostPath.c_str(), parsed->flags | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return adopt(fd, parsed->canRead, parsed->canWrite);
}

std::unique_ptr<Stream> Stream::adopt(int fd, bool canRead, bool canWrite)
{
    auto state = std::make_shared<State>();
    state->fd = fd;
    state->canRead = canRead;
    state->canWrite = canWrite;
    StreamTable::instance().add(state);
    std::unique_ptr<Stream> stream(new Stream);
    stream->state_ = std::move(state);
    return stream;
}

std::unique_ptr<Stream> Stream::adoptDescriptor(int fd, bool canRead, bool canWrite)
{
    struct stat info { };
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    return adopt(fd, canRead, canWrite);
}

Stream::~Stream()
{
    if (state_ && !state_->held)
        close();
}

std::size_t Stream::read(void* buffer, std::size_t size)
{
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (s.fd < 0 || !s.canRead)
        return 0;
    if (!s.flushPending())
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        if (s.readPosition < s.readEnd) {
            const std::size_t take = std::min(size - done, s.readEnd - s.readPosition);
            std::memcpy(out + done, s.buffer.data() + s.readPosition, take);
            s.readPosition += take;
            done += take;
            continue;
        }
        const std::size_t wanted = size - done;
        const bool direct = wanted >= State::bufferSize;
        const ssize_t got
            = direct ? s.readSome(out + done, wanted) : s.readSome(s.buffer.data(), State::bufferSize);
        if (got <= 0) {
            s.endReached = true;
            break;
        }
        if (direct) {
            done += static_cast<std::size_t>(got);
        } else {
            s.readPosition = 0;
            s.readEnd = static_cast<std::size_t>(got);
        }
    }
    return done;
}

std::size_t Stream::write(const void* buffer, std::size_t size)
{
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (s.fd < 0 || !s.canWrite || size == 0 || !s.dropReadAhead())
        return 0;
    const auto* in = static_cast<const unsigned char*>(buffer);
    if (s.pendingWrite + size > State::bufferSize) {
        if (!s.flushPending())
            return 0;
        if (size >= State::bufferSize)
            return s.writeAll(in, size) ? size : 0;
    }
    std::memcpy(s.buffer.data() + s.pendingWrite, in, size);
    s.pendingWrite += size;
    return size;
}

bool Stream::seek(std::int64_t offset, Origin origin)
{
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (s.fd < 0 || !s.flushPending())
        return false;
    if (origin == Origin::current)
        offset -= static_cast<std::int64_t>(s.readEnd - s.readPosition);
    s.readPosition = s.readEnd = 0;
    const int whence = origin == Origin::begin ? SEEK_SET : origin == Origin::current ? SEEK_CUR : SEEK_END;
    if (::lseek(s.fd, offset, whence) < 0)
        return false;
    s.endReached = false;
    return true;
}

std::int64_t Stream::tell() const
{
    std::lock_guard lock(state_->mutex);
    const State& s = *state_;
    if (s.fd < 0)
        return -1;
    const off_t position = ::lseek(s.fd, 0, SEEK_CUR);
    if (position < 0)
        return -1;
    return position + static_cast<std::int64_t>(s.pendingWrite)
        - static_cast<std::int64_t>(s.readEnd - s.readPosition);
}

bool Stream::atEnd() const
{
    std::lock_guard lock(state_->mutex);
    return state_->fd < 0 || state_->endReached;
}

std::optional<std::uint64_t> Stream::size()
{
    std::lock_guard lock(state_->mutex);
    struct stat info { };
    if (state_->fd < 0 || !state_->flushPending() || ::fstat(state_->fd, &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<FileIdentity> Stream::identity() const
{
    std::lock_guard lock(state_->mutex);
    struct stat info { };
    if (state_->fd < 0 || ::fstat(state_->fd, &info) != 0)
        return std::nullopt;
    return FileIdentity::of(info);
}

bool Stream::flush()
{
    std::lock_guard lock(state_->mutex);
    return state_->fd >= 0 && state_->flushPending();
}

bool Stream::sync()
{
    std::lock_guard lock(state_->mutex);
    return state_->fd >= 0 && state_->flushPending() && ::fsync(state_->fd) == 0;
}

void Stream::setWriteBehind(bool enabled)
{
    std::lock_guard lock(state_->mutex);
    state_->writeBehind = enabled;
}

void Stream::setDirectWrites(bool enabled)
{
    std::lock_guard lock(state_->mutex);
    state_->directWrites = enabled;
}

void Stream::setReadOnce(bool enabled)
{
    std::lock_guard lock(state_->mutex);
    state_->readOnce = enabled;
}

bool Stream::close()
{
    bool closed;
    {
        std::lock_guard lock(state_->mutex);
        closed = state_->closeDescriptor();
    }
    // Never hold a stream's lock while taking the table's: closeAllStreams() goes the other way.
    StreamTable::instance().remove(state_.get());
    return closed;
}

bool Stream::isOpen() const
{
    std::lock_guard lock(state_->mutex);
    return state_->fd >= 0;
}

void holdStream(std::unique_ptr<Stream> stream)
{
    if (!stream || !stream->isOpen())
        return;
    std::lock_guard lock(stream->state_->mutex);
    stream->state_->held = true;
}

void closeAllStreams()
{
    for (const auto& entry : StreamTable::instance().takeAll()) {
        auto* state = static_cast<Stream::State*>(entry.get());
        std::lock_guard lock(state->mutex);
        state->closeDescriptor();
    }
}

std::size_t openStreamCount()
{
    return StreamTable::instance().size();
}

} // namespace kv::kernel
