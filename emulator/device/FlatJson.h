#pragma once

// JSON for the small flat records the emulator's host tools exchange: the device profile
// and devctl's structured output. Objects hold strings, integers and booleans; a writer
// may also emit an array of such objects, and that is the only nesting read back.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kv::emu {

using JsonScalar = std::variant<std::string, std::int64_t, bool>;

// One flat object, its fields in the order they were added.
class JsonRecord {
public:
    JsonRecord& add(std::string key, std::string value);
    JsonRecord& add(std::string key, const char* value) { return add(std::move(key), std::string(value)); }
    JsonRecord& add(std::string key, std::int64_t value);
    JsonRecord& add(std::string key, bool value);

    const std::vector<std::pair<std::string, JsonScalar>>& fields() const { return fields_; }
    std::string toJson() const;

private:
    std::vector<std::pair<std::string, JsonScalar>> fields_;
};

std::string toJson(const std::vector<JsonRecord>& records);
std::string quoteJson(std::string_view text);

// Reads one flat object; nullopt for anything else (nesting, trailing text, bad escapes,
// duplicate keys, numbers that are not 64-bit integers).
std::optional<std::map<std::string, JsonScalar>> parseFlatJsonObject(std::string_view text);
// An array of such objects, as listings print them.
std::optional<std::vector<std::map<std::string, JsonScalar>>> parseFlatJsonArray(std::string_view text);

} // namespace kv::emu
