#pragma once

// The outcome of one control request: a value, or a one-line reason for the user.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace kv::emu {

template<typename T> class ControlResult {
public:
    ControlResult(T value)
        : value_(std::move(value))
    {
    }
    static ControlResult failure(std::string reason)
    {
        ControlResult result;
        result.error_ = std::move(reason);
        return result;
    }

    explicit operator bool() const { return value_.has_value(); }
    // Asking a failed result for its value is a caller's bug: it stops with devd's reason.
    const T& value() const
    {
        requireValue();
        return *value_;
    }
    T& value()
    {
        requireValue();
        return *value_;
    }
    const std::string& error() const { return error_; }

private:
    ControlResult() = default;
    void requireValue() const
    {
        if (value_)
            return;
        std::fprintf(stderr, "ControlResult::value() of a failed request: %s\n", error_.c_str());
        std::abort();
    }
    std::optional<T> value_;
    std::string error_;
};

struct Done { };
using ControlStatus = ControlResult<Done>;

} // namespace kv::emu
