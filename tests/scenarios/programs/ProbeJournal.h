#pragma once

// The journal of a scenario program: "\NAME.log" in the device root, one line per event, flushed
// at once so that a test reads it while the program runs. Numbers go in as upper-case hex.

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

class Journal {
public:
    explicit Journal(const std::string& name)
    {
        if (auto path = kv::kernel::resolveDevicePath(kv::kernel::toUtf16("\\" + name + ".log")))
            out_.open(*path, std::ios::app);
    }
    void line(const std::string& text)
    {
        out_ << text << '\n';
        out_.flush();
    }

private:
    std::ofstream out_;
};

inline std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}
