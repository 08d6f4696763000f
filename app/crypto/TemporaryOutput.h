#pragma once

// An output file written under an exclusive temporary name in its final name's folder and
// moved there only when complete, so a crash never leaves a partial file under a real name.
// The temporary file is readable by its owner only, hidden, and dot-named, so neither folder
// scans nor host listings pick it up; a killed run's temporary files are removed by the next
// run in that folder. Never replaces an existing item. Discarded unless placed.

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/ExclusiveTempFile.h"

#include <memory>
#include <string>
#include <string_view>

namespace kv {

class TemporaryOutput {
public:
    enum class Placement {
        placed,
        alreadyThere, // the final name holds exactly these bytes; the temporary file is dropped
        targetExists, // something else holds the final name; it stays, the output is dropped
        failed,
    };

    // Prepares the output of `finalPath` (resolved once, here); check isOpen().
    explicit TemporaryOutput(std::u16string_view finalPath);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    bool isOpen() const { return stream_ != nullptr; }
    kernel::Stream& stream() { return *stream_; }
    const std::shared_ptr<kernel::OpenedFolder>& folder() const { return folder_; }
    bool isPlaced() const { return placed_; }

    // Writes everything out, makes it durable when asked (a batch makes many durable at once
    // instead) and closes it; it stays hidden, and readable by its owner only, until placed,
    // where it gets `mode`'s permission bits. On failure the output is dropped.
    bool finish(mode_t mode, bool durable);
    // Unhides the finished output and moves it to its final name unless that exists. The caller syncs the
    // folder before it removes anything that the output replaces.
    Placement place();
    // Takes a placed output away again, when it turns out not to be wanted after all.
    void withdraw();

private:
    bool finalNameHoldsSameBytes() const;
    void giveFinalMode() const;

    std::string finalName_;
    std::shared_ptr<kernel::OpenedFolder> folder_;
    std::unique_ptr<kernel::ExclusiveTempFile> file_;
    std::unique_ptr<kernel::Stream> stream_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    mode_t mode_ = 0;
    bool placed_ = false;
};

} // namespace kv
