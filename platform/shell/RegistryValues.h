#pragma once

// One-call reads and writes of single registry values, for the shell and its services: each
// opens the key, does its one thing and closes it again.

#include "platform/kernel/Registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::shell {

// Nullopt when the key or value is missing or has another type.
std::optional<std::uint32_t> readRegistryDword(
    kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name);
// REG_SZ (or REG_EXPAND_SZ) up to its terminator.
std::optional<std::u16string> readRegistryString(
    kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name);

// Create the key when missing; strings are stored with their terminator.
kernel::RegResult writeRegistryDword(
    kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name, std::uint32_t value);
kernel::RegResult writeRegistryString(
    kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name, std::u16string_view value);

// The names of a key's subkeys in the registry's order; empty when the key is missing.
std::vector<std::u16string> registrySubKeys(kernel::RegistryRoot root, std::u16string_view key);

} // namespace kv::shell
