#pragma once

// The wrong-password count of one unlock dialog. With the HardReset setting on, each wrong OK
// counts, and reaching HardReset_Count wipes the device. The count lives only as long as the
// dialog, so every unlock request starts again from zero.

#include <functional>

namespace kv::unlock {

class WrongAttempts {
public:
    // `wipe` is what reaching the threshold does: the device's hard reset, unless a test says
    // otherwise.
    explicit WrongAttempts(std::function<void()> wipe = {});

    // One wrong password, after its message was dismissed. May not return.
    void countOne();
    // A successful OK.
    void clear() { count_ = 0; }
    int count() const { return count_; }

private:
    std::function<void()> wipe_;
    int count_ = 0;
};

} // namespace kv::unlock
