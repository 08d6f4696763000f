#pragma once

// The message loop: run() until quit; runNested() for a modal window, ended by done(result). A
// quit that arrives inside a nested loop ends it and is posted again for the loop outside.

#include <cstdint>
#include <optional>

namespace kv::ui {

class MessageLoop {
public:
    // The exit code the quit carried; -1 without a device.
    static int run();

    // Runs until done() is called on this loop; the value given to done(), or nullopt on quit.
    std::optional<int> runNested();
    void done(int result) { result_ = result; }
    bool finished() const { return result_.has_value(); }

private:
    std::optional<int> result_;
};

} // namespace kv::ui
