/*
 * Checks that generated access tokens are 32 lowercase hex digits, differ between calls, and match
 * only their exact text.
 */
#include "emulator/viewer/AccessToken.h"

#include <gtest/gtest.h>

namespace kv::emu::viewer {
namespace {

    TEST(AccessToken, IsFreshRandomHexEachRun)
    {
        const auto first = AccessToken::generate(), second = AccessToken::generate();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->text().size(), 32u);
        EXPECT_EQ(first->text().find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_NE(first->text(), second->text());
    }

    TEST(AccessToken, MatchesOnlyItself)
    {
        const auto token = AccessToken::generate();
        ASSERT_TRUE(token);
        const std::string& text = token->text();
        std::string upper = text;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Swapping the last digit for another one guarantees a near miss of the right length,
        // which catches a comparison that stops early.
        std::string lastChanged = text;
        lastChanged.back() = lastChanged.back() == '0' ? '1' : '0';
        EXPECT_TRUE(token->matches(text));
        for (const std::string& other : { std::string {}, text.substr(0, 31), text + "0", lastChanged })
            EXPECT_FALSE(token->matches(other)) << other;
        // A token made of decimal digits alone has no letters to raise, so its upper-case form
        // equals the token and would rightly match.
        if (upper != text) {
            EXPECT_FALSE(token->matches(upper));
        }
    }

} // namespace
} // namespace kv::emu::viewer
