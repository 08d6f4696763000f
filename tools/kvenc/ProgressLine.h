#pragma once

// A percentage line on stderr for large files, only when stderr is a terminal.

#include "app/crypto/FileCipher.h"

#include <cstdint>
#include <string>

namespace kv::kvenc {

class ProgressLine : public ProgressSink {
public:
    ProgressLine(std::string label, std::uint64_t total);
    ~ProgressLine() override;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void onBytes(std::uint64_t count) override;

private:
    std::string label_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    int shownPercent_ = -1;
    bool enabled_;
};

} // namespace kv::kvenc
