#pragma once

// The secret part of the viewer's address: drawn at random for each run, so that another local
// user or a web page cannot reach the device through the viewer without being handed the URL.

#include <optional>
#include <string>
#include <string_view>

namespace kv::emu::viewer {

class AccessToken {
public:
    // 128 random bits as lower-case hex; nullopt when the system has no randomness to give.
    static std::optional<AccessToken> generate();

    const std::string& text() const { return text_; }
    // Compares in time that does not depend on where the first difference lies.
    bool matches(std::string_view candidate) const;

private:
    explicit AccessToken(std::string text)
        : text_(std::move(text))
    {
    }
    std::string text_;
};

} // namespace kv::emu::viewer
