#pragma once

// A mutex held by devd, shared by name between device processes. The handle is closed when
// this object goes; the mutex itself lives while any process holds a handle to it.

#include "platform/kernel/Process.h"
#include "platform/kernel/Time.h"

#include <cstdint>
#include <string_view>

namespace kv::kernel {

class NamedMutex {
public:
    // As the handheld's create: an existing name gives a handle to that mutex with error
    // errorAlreadyExists, and `initialOwner` is then ignored. An empty name makes an unnamed mutex.
    static NamedMutex create(std::u16string_view name, bool initialOwner);

    NamedMutex() = default;
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex();

    bool valid() const { return handle_ != 0; }
    // The error value of create: errorSuccess, errorAlreadyExists, or why there is no handle.
    std::uint32_t error() const { return error_; }
    bool alreadyExisted() const { return error_ == errorAlreadyExists; }

    // Takes ownership (recursively for the owning thread); abandoned when the last owner ended without
    // releasing.
    WaitResult wait(std::uint32_t timeoutMs = infinite);
    // errorSuccess, or errorNotOwner when this thread does not own it.
    std::uint32_t release();
    void close();

private:
    std::uint32_t handle_ = 0;
    std::uint32_t error_ = errorInvalidHandle;
};

} // namespace kv::kernel
