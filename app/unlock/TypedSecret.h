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

} // namespace kv
