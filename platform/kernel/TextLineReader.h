#pragma once

// Reads a small text file line by line the way the handheld's C library reads one opened in text
// mode with its wide-character line call (the skin files are read so).
//
// Encoding: each byte is one character of the device's ANSI code page (Windows-1252), widened to
// UTF-16. That is what the handheld's library does with a file opened in text mode without an
// encoding of its own: it never looks for a byte-order mark and reads no UTF-16 or UTF-8.
// Such files are written on a PC by hand, in that code page; reading them the same way accepts
// and refuses exactly the files the handheld does (a UTF-8 byte-order mark, for example, stays
// three characters in front of the first line).
//
// Text mode: a carriage return directly before a line feed is dropped; any other carriage return
// is a character of the line.

#include "platform/kernel/DeviceFiles.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv::kernel {

class TextLineReader {
public:
    // A reader on a device file; isOpen() is false when it cannot be opened for reading.
    explicit TextLineReader(std::u16string_view devicePath);

    bool isOpen() const { return stream_ != nullptr; }

    // The next line without its line feed, at most `maxCharacters` characters of it: a longer line
    // is handed out in pieces by the following reads. nullopt when nothing is left to read.
    std::optional<std::u16string> readLine(std::size_t maxCharacters);

    // True once a read has run into the end of the file, as the library's end-of-file test: a
    // last line ended by a line feed leaves it false until the next read finds nothing.
    bool atEnd() const { return atEnd_; }

private:
    // The next byte, or nullopt at the end of the file (which sets atEnd_).
    std::optional<unsigned char> nextByte();

    std::unique_ptr<Stream> stream_;
    std::string buffer_;
    std::size_t position_ = 0;
    std::optional<unsigned char> pushedBack_;
    bool atEnd_ = false;
};

} // namespace kv::kernel
