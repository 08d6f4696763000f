/*
 * Counts processed bytes and redraws a single percentage line on stderr, for large totals on a
 * terminal only.
 */
#include "tools/kvenc/ProgressLine.h"

#include <cstdio>
#include <unistd.h>

namespace kv::kvenc {

namespace {

    constexpr std::uint64_t worthShowing = 8 * 1024 * 1024;

} // namespace

ProgressLine::ProgressLine(std::string label, std::uint64_t total)
    : label_(std::move(label))
    , total_(total)
    , enabled_(total >= worthShowing && ::isatty(STDERR_FILENO) == 1)
{
}

ProgressLine::~ProgressLine()
{
    // Ends the line only if one was drawn; -1 means none was.
    if (enabled_ && shownPercent_ >= 0)
        std::fputc('\n', stderr);
}

void ProgressLine::onBytes(std::uint64_t count)
{
    done_ += count;
    if (!enabled_ || total_ == 0)
        return;
    // Rounded down: 3 MiB of 8 MiB gives 37.
    const int percent = static_cast<int>(done_ * 100 / total_);
    if (percent == shownPercent_)
        return;
    shownPercent_ = percent;
    std::fprintf(stderr, "\r%s: %3d%%", label_.c_str(), percent);
    std::fflush(stderr);
}

} // namespace kv::kvenc
