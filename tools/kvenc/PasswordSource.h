#pragma once

// Where kvenc gets the key material: a password typed on the terminal without echo, a
// password line read from a descriptor (scripts), or a stored 20-byte digest file.

#include "app/settings/PasswordStore.h"

#include <optional>
#include <string>

namespace kv::kvenc {

struct PasswordOptions {
    std::optional<int> passwordFd;
    std::optional<std::string> digestFile;
};

// The digest to use, or nullopt after printing why not. `confirm` asks twice on a terminal
// (for a password that is being set).
std::optional<Digest> obtainDigest(const PasswordOptions& options, bool confirm);

} // namespace kv::kvenc
