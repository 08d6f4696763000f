/*
 * Turns a device file into lines through a block buffer: readLine takes bytes one by one from
 * nextByte, which refills the buffer once it is used up, and widens each through the ANSI code
 * page. One byte of look-ahead, put back when it is not a line feed, settles what a carriage
 * return means.
 */
#include "platform/kernel/TextLineReader.h"

#include "platform/kernel/AnsiCodePage.h"

namespace kv::kernel {

namespace {

    constexpr std::size_t readChunkBytes = 4096;

} // namespace

TextLineReader::TextLineReader(std::u16string_view devicePath)
    : stream_(Stream::open(devicePath, "rb"))
{
}

std::optional<unsigned char> TextLineReader::nextByte()
{
    if (pushedBack_) {
        const unsigned char byte = *pushedBack_;
        pushedBack_.reset();
        return byte;
    }
    if (position_ == buffer_.size()) {
        if (!stream_ || atEnd_)
            return std::nullopt;
        buffer_.resize(readChunkBytes);
        // Cutting the buffer to what was really read makes its size the end of valid data; a size
        // of zero then means the end of the file.
        buffer_.resize(stream_->read(buffer_.data(), buffer_.size()));
        position_ = 0;
        if (buffer_.empty()) {
            atEnd_ = true;
            return std::nullopt;
        }
    }
    return static_cast<unsigned char>(buffer_[position_++]);
}

std::optional<std::u16string> TextLineReader::readLine(std::size_t maxCharacters)
{
    if (!stream_ || maxCharacters == 0)
        return std::nullopt;
    std::u16string line;
    bool readAnything = false;
    // The limit is tested before the next byte is taken, so with a limit of 3 "abc" and its line
    // feed come out as "abc" and then an empty line.
    while (line.size() < maxCharacters) {
        std::optional<unsigned char> byte = nextByte();
        if (!byte)
            break;
        readAnything = true;
        if (*byte == '\n')
            return line;
        if (*byte == '\r') {
            std::optional<unsigned char> following = nextByte();
            if (following == '\n')
                return line;
            if (following)
                pushedBack_ = following;
        }
        line += fromAnsiByte(*byte);
    }
    if (!readAnything)
        return std::nullopt;
    return line;
}

} // namespace kv::kernel
