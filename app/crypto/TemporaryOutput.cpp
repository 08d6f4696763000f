#include "app/crypto/TemporaryOutput.h"

namespace kv {

namespace {

    // Same length as ".kvenc", so a temporary name fits wherever the encrypted name fits.
    constexpr std::u16string_view temporarySuffix = u"~kvtmp";

} // namespace

std::u16string TemporaryOutput::temporaryNameFor(std::u16string_view plainPath)
{
    std::u16string name(plainPath);
    name += temporarySuffix;
    return name;
}

TemporaryOutput::TemporaryOutput(std::u16string temporaryPath)
    : temporaryPath_(std::move(temporaryPath))
{
    // Our temporary files are hidden for their whole life, so a visible item of that name
    // belongs to someone else and is not replaced.
    stream_ = kernel::Stream::createHidden(temporaryPath_, false);
    if (stream_)
        stream_->setWriteBehind(true);
}

TemporaryOutput::~TemporaryOutput()
{
    if (!done_)
        discard();
}

void TemporaryOutput::discard()
{
    if (stream_) {
        stream_->close();
        stream_.reset();
        kernel::deleteFile(temporaryPath_);
    }
    done_ = true;
}

bool TemporaryOutput::commit(std::u16string_view finalPath)
{
    if (!stream_ || done_)
        return false;
    const bool complete = stream_->sync() && stream_->close();
    if (!complete) {
        discard();
        return false;
    }
    stream_.reset();
    done_ = true;
    return moveIntoPlace(temporaryPath_, finalPath);
}

bool TemporaryOutput::closeUncommitted()
{
    if (!stream_ || done_)
        return false;
    if (!stream_->close()) {
        discard();
        return false;
    }
    stream_.reset();
    done_ = true;
    return true;
}

bool TemporaryOutput::moveIntoPlace(std::u16string_view temporaryPath, std::u16string_view finalPath)
{
    if (!kernel::moveFile(temporaryPath, finalPath)) {
        kernel::deleteFile(temporaryPath);
        return false;
    }
    // Unhidden only under its final name: a crash before this leaves a hidden complete file,
    // which scans skip and the next run replaces, never a visible temporary one. Callers remove
    // the source only after this succeeded.
    if (!kernel::setFileAttributes(finalPath, 0)) {
        kernel::deleteFile(finalPath);
        return false;
    }
    return true;
}

} // namespace kv
