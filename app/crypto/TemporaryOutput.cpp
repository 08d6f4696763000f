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
    stream_ = kernel::Stream::open(temporaryPath_, "wb");
    if (stream_ && !kernel::setFileAttributes(temporaryPath_, kernel::attributeHidden))
        discard();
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
    if (!complete || !kernel::setFileAttributes(temporaryPath_, 0)
        || !kernel::moveFile(temporaryPath_, finalPath)) {
        discard();
        return false;
    }
    stream_.reset();
    done_ = true;
    return true;
}

} // namespace kv
