#pragma once

// The outcome of one control request: a value, or a one-line reason for the user.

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
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const std::string& error() const { return error_; }

private:
    ControlResult() = default;
    std::optional<T> value_;
    std::string error_;
};

struct Done { };
using ControlStatus = ControlResult<Done>;

} // namespace kv::emu
