/*
 * Draws a random token as hex text and checks candidates against it.
 */
#include "emulator/viewer/AccessToken.h"

#include <sys/random.h>

#include <array>
#include <cstdint>

namespace kv::emu::viewer {

std::optional<AccessToken> AccessToken::generate()
{
    std::array<std::uint8_t, 16> bytes {};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may deliver fewer bytes than asked for, so the loop goes on from where it
        // stopped; an error yields no token instead of a partly random one.
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got <= 0)
            return std::nullopt;
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        // High half first: 0x3F becomes "3f".
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return AccessToken(std::move(text));
}

bool AccessToken::matches(std::string_view candidate) const
{
    // The loop below indexes both strings by one length, so they must be equally long.
    if (candidate.size() != text_.size())
        return false;
    unsigned difference = 0;
    for (std::size_t i = 0; i < text_.size(); ++i)
        difference |= static_cast<unsigned char>(text_[i]) ^ static_cast<unsigned char>(candidate[i]);
    return difference == 0;
}

} // namespace kv::emu::viewer
