#pragma once

// The input panel's keyboard: five rows of keys filling the panel, eleven key widths across.

#include "platform/gfx/Geometry.h"

#include <string>
#include <vector>

namespace kv::rom {

enum class KeyKind { character, backspace, enter, shift, space };

struct KeyboardKey {
    gfx::Rect rect;
    KeyKind kind = KeyKind::character;
    char16_t character = 0; // the unshifted character of a character key
};

std::vector<KeyboardKey> keyboardKeys(const gfx::Rect& area);
const KeyboardKey* keyAt(const std::vector<KeyboardKey>& keys, gfx::Point point);

// What a key types, with shift held or not; 0 for shift itself.
char16_t typedCharacter(const KeyboardKey& key, bool shifted);
// The label drawn on the key.
std::u16string keyLabel(const KeyboardKey& key, bool shifted);

} // namespace kv::rom
