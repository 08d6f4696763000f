#pragma once

// The registry as host tools show and edit it: key paths written `HKLM\Software\Apps\Korvalo`,
// value types by name, data as text, and a whole subtree as plain records that print as text
// or JSON. Host text is UTF-8.

#include "platform/kernel/Registry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::kernel {

struct RegistryKeyPath {
    RegistryRoot root = RegistryRoot::localMachine;
    std::u16string subKey; // without leading backslash; empty for the root itself
};

// Accepts HKLM, HKCU, HKCR or their long names (HKEY_LOCAL_MACHINE...), any case, alone or
// followed by a backslash and a key path. Nullopt for an unknown root or a malformed path.
std::optional<RegistryKeyPath> parseRegistryKeyPath(std::string_view text);
// The short form: `HKCU\ControlPanel\Owner`.
std::string formatRegistryKeyPath(const RegistryKeyPath& key);

// "REG_SZ", "REG_DWORD"...; "REG_0x<hex>" for a type without a name.
std::string registryTypeName(std::uint32_t type);
// The inverse for named types (any case); nullopt otherwise.
std::optional<std::uint32_t> parseRegistryTypeName(std::string_view name);

// Data as text: strings up to their terminator, a 4-byte DWORD as its decimal number, the
// strings of a REG_MULTI_SZ one per line, anything else (binary, odd sizes) as hex digits.
std::string formatRegistryData(std::uint32_t type, std::span<const std::uint8_t> data);
// The bytes `set` stores for a text: strings become UTF-16 with terminator (REG_MULTI_SZ: one
// string per line, double terminator), a DWORD a decimal or 0x-hex number that fits 32 bits,
// binary hex digits with optional spaces. Nullopt for text that does not fit the type.
std::optional<std::vector<std::uint8_t>> encodeRegistryData(std::uint32_t type, std::string_view text);

struct RegistryValueRecord {
    std::string name;
    std::uint32_t type = regNone;
    std::vector<std::uint8_t> data; // exactly as stored
};

struct RegistryKeyRecord {
    std::string path; // short form, as formatRegistryKeyPath writes it
    std::vector<RegistryValueRecord> values; // in enumeration order
};

// The key and every key below it, each followed by its subkeys in enumeration order.
RegResult dumpRegistryTree(const RegistryKeyPath& key, std::vector<RegistryKeyRecord>& records);

} // namespace kv::kernel
