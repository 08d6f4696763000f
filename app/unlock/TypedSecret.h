#pragma once

// A typed password leaves memory as soon as it is no longer needed: overwritten, then emptied.

#include <algorithm>
#include <string>

namespace kv {

inline void wipeTypedSecret(std::u16string& text)
{
    std::fill(text.begin(), text.end(), u'\0');
    text.clear();
}

// Adds one character without leaving a copy behind in a buffer given up as the text grows.
inline void appendTypedSecret(std::u16string& text, char16_t character)
{
    if (text.size() == text.capacity()) {
        std::u16string larger;
        larger.reserve(text.capacity() * 2 + 1);
        larger.assign(text);
        wipeTypedSecret(text);
        text.swap(larger);
    }
    text.push_back(character);
}

} // namespace kv
