#pragma once

// Name rules of the registry: how key paths split into components and how names fold so
// that they compare case-insensitively while their stored spelling is kept.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::kernel {

// Lower-cases ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic capitals; every other
// code unit is its own fold. Comparison on folded text is therefore case-insensitive for the
// scripts the device's own names use.
char16_t foldRegistryUnit(char16_t unit);
std::u16string foldRegistryName(std::u16string_view name);

// The components of a backslash-separated key path, or nullopt when a component is empty
// (leading, trailing or doubled backslash), too long, or holds a NUL or a lone surrogate (which
// would not survive the trip through UTF-8). An empty path gives no components.
std::optional<std::vector<std::u16string_view>> splitRegistryPath(std::u16string_view path);

// A value name may be empty (the key's default value) but not hold a NUL or a lone surrogate
// or be too long.
bool isValidValueName(std::u16string_view name);

} // namespace kv::kernel
