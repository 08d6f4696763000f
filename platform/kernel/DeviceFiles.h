#pragma once

// The handheld's file system as device programs see it: backslash paths from `\`,
// resolved case-insensitively inside the device root folder and never outside it,
// `\Storage Card` on a second host folder, C-library-like byte streams and the
// per-process table of open streams.

#include "platform/kernel/FileTime.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace kv::kernel {

// Where the device's `\` and `\Storage Card` live on the host. Programs started by the
// device daemon get them from the environment (KV_DEVICE_ROOT, KV_STORAGE_CARD); tests
// and host tools may set them with a call. A storage card path may be empty (no card).
struct DeviceRoots {
    std::filesystem::path root;
    std::filesystem::path storageCard;
    // Host tools working on an ordinary host folder: names are matched exactly as the host
    // does, so a name never resolves to another file that differs only in case.
    bool exactNames = false;
};

inline constexpr const char* deviceRootVariable = "KV_DEVICE_ROOT";
inline constexpr const char* storageCardVariable = "KV_STORAGE_CARD";

void setDeviceRoots(DeviceRoots roots);
// The roots set by call, else from the environment; nullopt when neither names a root.
std::optional<DeviceRoots> deviceRoots();

// The handheld's MAX_PATH, in code units including the terminator.
inline constexpr std::size_t maxPathUnits = 260;

// The host path for a device path, or nullopt when the path is not absolute, is too long,
// contains `.` or `..`, a symbolic link, a control character or one the handheld forbids in
// names (/ : * ? " < > |), names `\Storage Card` without a card, or no root is set. Each
// existing component is matched case-insensitively; missing components keep the spelling
// given (for creation).
std::optional<std::filesystem::path> resolveDevicePath(std::u16string_view devicePath);

// Windows attribute bits as the handheld reports them.
enum FileAttribute : std::uint32_t {
    attributeReadOnly = 0x01,
    attributeHidden = 0x02,
    attributeDirectory = 0x10,
    attributeNormal = 0x80,
    attributeTemporary = 0x100, // with attributeDirectory: a mounted card, as `\Storage Card`
};

// A regular host file without any write permission bit reads as read-only too.
std::optional<std::uint32_t> fileAttributes(std::u16string_view devicePath); // nullopt: missing
bool setFileAttributes(std::u16string_view devicePath, std::uint32_t attributes); // read-only, hidden
bool fileExists(std::u16string_view devicePath); // file or folder
bool isDirectory(std::u16string_view devicePath);
std::optional<std::uint64_t> fileSize(std::u16string_view devicePath);
bool deleteFile(std::u16string_view devicePath); // files only; fails on read-only
bool createDirectory(std::u16string_view devicePath);
bool removeDirectory(std::u16string_view devicePath); // empty folders only
// Replaces `to` atomically when it exists; both inside the same device file system.
bool moveFile(std::u16string_view from, std::u16string_view to);

// What tells one state of a file from another: the same identity after a read means nobody
// replaced, wrote or touched the file meanwhile.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    mode_t mode = 0;
    bool operator==(const FileIdentity&) const = default;
    static FileIdentity of(const struct stat& info);
};
// nullopt when missing or not a regular file.
std::optional<FileIdentity> fileIdentity(std::u16string_view devicePath);

struct FindEntry {
    std::u16string name; // the item's own name, as stored (case preserved)
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    FileTime lastWrite {}; // UTC
};

// Items of one folder whose names match the last component of the pattern, as in
// `\Windows\StartUp\Korvalo*.*` (see detail::matchesNamePattern); a name without wildcards finds
// that one item.
// Sorted by name so that results are deterministic; `.` and `..` never appear. The root lists
// `Storage Card` (folder, temporary) when a card is present.
std::vector<FindEntry> findFiles(std::u16string_view pattern);

class Stream;
void holdStream(std::unique_ptr<Stream> stream);
void closeAllStreams();

// Buffers, lengths and file positions of writes that may bypass the page cache are multiples of
// this (the page size, which covers the block sizes of common disks).
inline constexpr std::size_t directWriteAlignment = 4096;

// A byte stream on a device file, like the C library's FILE in byte mode (buffered). While
// open it is listed in the process's stream table, so closeAllStreams() can close it.
class Stream {
public:
    enum class Origin { begin, current, end };

    // mode: "rb", "wb", "r+", "r+b", "ab" (as fopen). nullptr when the file cannot be opened.
    static std::unique_ptr<Stream> open(std::u16string_view devicePath, const char* mode);
    // The same on a host path, for host tools and benchmarks; listed in the stream table too.
    static std::unique_ptr<Stream> openHost(const std::filesystem::path& hostPath, const char* mode);
    // A new empty file for writing ("wb") that is hidden from the moment its name appears, for
    // outputs written under a temporary name and renamed into place: a crash at any point leaves
    // nothing that folder scans show. An existing file of that name is replaced unless read-only,
    // or, without replaceVisible, unless it is visible (only a hidden leftover is replaced).
    static std::unique_ptr<Stream> createHidden(std::u16string_view devicePath, bool replaceVisible = true);

    // Takes over an open descriptor of a regular file (a temporary output, for instance).
    static std::unique_ptr<Stream> adoptDescriptor(int fd, bool canRead, bool canWrite);

    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    std::size_t read(void* buffer, std::size_t size);
    std::size_t write(const void* buffer, std::size_t size);
    bool seek(std::int64_t offset, Origin origin);
    std::int64_t tell() const; // -1 when closed
    bool atEnd() const; // as feof: true once a read ran into the end, until a seek
    std::optional<std::uint64_t> size(); // of the whole file, written data included; nullopt when closed
    std::optional<FileIdentity> identity() const; // nullopt when closed
    bool flush();
    bool sync(); // flush and make durable (fsync), for write-then-rename replacement
    // Hands what is written to the disk every few MiB without waiting for it, so that a final
    // sync() of a large output finds little left to write and overlaps nothing else.
    void setWriteBehind(bool enabled);
    // For a writer that can afford to wait for the disk: a write of whole pages from a
    // page-aligned buffer at a page-aligned position goes to the disk without passing through
    // the page cache (no copy, no cache pages to fill and write back), any other write as
    // usual. A file system that refuses gets every write through the page cache. Durability
    // still needs sync().
    void setDirectWrites(bool enabled);
    // For an input read once from start to end (and usually removed afterwards): what has been
    // read leaves the page cache as the reading goes on.
    void setReadOnce(bool enabled);
    bool close(); // also removes it from the stream table; later calls fail
    bool isOpen() const;

private:
    friend void closeAllStreams();
    friend void holdStream(std::unique_ptr<Stream> stream);
    Stream() = default;
    static std::unique_ptr<Stream> adopt(int fd, bool canRead, bool canWrite);
    struct State;
    std::shared_ptr<State> state_;
};

// Hands an open stream to the process's stream table: it stays open, unused, until
// closeAllStreams() (the password file hold).
void holdStream(std::unique_ptr<Stream> stream);

// Closes every stream of this process that is still open, held ones included. Stream objects
// that outlive this are closed: their calls fail.
void closeAllStreams();
std::size_t openStreamCount();

namespace detail {
    // Attribute bits of a host path already resolved (hidden, read-only from the extended
    // attribute, folder from the host); nullopt when missing. Shared by the file calls and streams.
    std::optional<std::uint32_t> hostAttributes(const std::filesystem::path& hostPath);
    // Sets the hidden attribute on an open descriptor; errno tells why not.
    bool markHidden(int fd);
    // Clears the stored attributes (hidden, read-only) of an open descriptor; errno tells why not.
    bool clearStoredAttributes(int fd);
    // The handheld's case-insensitive name comparison (ASCII, Latin-1, Greek and Cyrillic letters).
    char16_t foldCase(char16_t unit);
    bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix);
    bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b);
    // The handheld's name patterns: `*` any run of characters (none included), `?` one character,
    // letters in either case; a final `.*` also matches a name without that extension.
    bool matchesNamePattern(std::u16string_view name, std::u16string_view pattern);
} // namespace detail

} // namespace kv::kernel
