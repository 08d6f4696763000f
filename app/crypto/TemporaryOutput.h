#pragma once

// An output file written under a hidden temporary name beside its final name and moved into
// place only when complete, so a crash never leaves a partial file under a real name and
// folder scans (which skip hidden items) never pick it up. Discarded unless committed.

#include "platform/kernel/DeviceFiles.h"

#include <memory>
#include <string>
#include <string_view>

namespace kv {

class TemporaryOutput {
public:
    // The temporary name for both outputs of one plain file (its ".kvenc" form and itself).
    static std::u16string temporaryNameFor(std::u16string_view plainPath);

    // Creates `temporaryPath` hidden from the start, replacing a hidden leftover of an earlier
    // run but never a visible file; check isOpen().
    explicit TemporaryOutput(std::u16string temporaryPath);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    bool isOpen() const { return stream_ != nullptr; }
    kernel::Stream& stream() { return *stream_; }

    const std::u16string& temporaryPath() const { return temporaryPath_; }

    // Makes the content durable, renames it over `finalPath` and unhides it there. On failure
    // the output is removed; the caller's source is untouched.
    bool commit(std::u16string_view finalPath);

    // For batches that make many outputs durable at once: writes the content out and closes it,
    // leaving the hidden file in place for moveIntoPlace() after the batch's flush. On failure
    // the output is removed.
    bool closeUncommitted();
    // Renames a closed, durable temporary file over `finalPath` and unhides it there. On
    // failure the temporary file is removed.
    static bool moveIntoPlace(std::u16string_view temporaryPath, std::u16string_view finalPath);

private:
    void discard();

    std::u16string temporaryPath_;
    std::unique_ptr<kernel::Stream> stream_;
    bool done_ = false;
};

} // namespace kv
