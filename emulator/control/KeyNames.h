#pragma once

// The handheld's hardware buttons and keys by name, for devctl, the harness and the viewer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::emu {

struct KeyName {
    const char* name;
    std::uint8_t code;
};

// Every named key, in the order devctl's help lists them.
const std::vector<KeyName>& keyNames();

// A name ("app1", "power"; any case), a single letter or digit, or a code (decimal or 0x hex, 1-255).
std::optional<std::uint8_t> parseKey(std::string_view text);

} // namespace kv::emu
