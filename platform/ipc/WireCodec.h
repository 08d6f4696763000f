#pragma once

// Field-by-field little-endian encoding of message payloads. Messages list their fields
// once with KV_FIELDS; the writer and reader walk that list, so no side pairs fields by hand.

#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace kv::ipc {

// Declares a message's fields, in wire order.
#define KV_FIELDS(...)                                                                                       \
    auto fields()                                                                                            \
    {                                                                                                        \
        return std::tie(__VA_ARGS__);                                                                        \
    }                                                                                                        \
    auto fields() const                                                                                      \
    {                                                                                                        \
        return std::tie(__VA_ARGS__);                                                                        \
    }

template<typename T>
concept HasFields = requires(T& value)
{
    value.fields();
};

// Longest string or list one payload may carry; payloads are small, bulk data goes elsewhere.
inline constexpr std::uint32_t maxWireItems = 16 * 1024;

class WireWriter {
public:
    WireWriter() = default;
    // Writes after what `bytes` already holds, into its existing capacity.
    explicit WireWriter(std::vector<std::uint8_t> bytes)
        : bytes_(std::move(bytes))
    {
    }

    void put(std::uint8_t value) { bytes_.push_back(value); }
    void put(bool value) { put(static_cast<std::uint8_t>(value ? 1 : 0)); }
    void put(std::uint16_t value) { putLittleEndian(value, 2); }
    void put(std::uint32_t value) { putLittleEndian(value, 4); }
    void put(std::uint64_t value) { putLittleEndian(value, 8); }
    void put(std::int32_t value) { putLittleEndian(static_cast<std::uint32_t>(value), 4); }
    void put(std::int64_t value) { putLittleEndian(static_cast<std::uint64_t>(value), 8); }
    void put(const std::string& value);
    void put(const std::u16string& value);

    template<HasFields T> void put(const T& record)
    {
        // [&], not [this]: a record without fields leaves `this` unused, which clang warns of.
        std::apply([&](const auto&... field) { (put(field), ...); }, record.fields());
    }
    template<typename T> void put(const std::vector<T>& items)
    {
        put(static_cast<std::uint32_t>(items.size()));
        for (const auto& item : items)
            put(item);
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    void putLittleEndian(std::uint64_t value, std::size_t size);
    std::vector<std::uint8_t> bytes_;
};

// Reads what WireWriter wrote. Any shortfall or malformed field sets a failure reason and
// every later read fails too, so a decoder checks once at the end.
class WireReader {
public:
    explicit WireReader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }

    bool get(std::uint8_t& value);
    bool get(bool& value);
    bool get(std::uint16_t& value);
    bool get(std::uint32_t& value);
    bool get(std::uint64_t& value);
    bool get(std::int32_t& value);
    bool get(std::int64_t& value);
    bool get(std::string& value);
    bool get(std::u16string& value);

    template<HasFields T> bool get(T& record)
    {
        return std::apply([&](auto&... field) { return (get(field) && ...); }, record.fields());
    }
    template<typename T> bool get(std::vector<T>& items)
    {
        std::uint32_t count = 0;
        if (!get(count))
            return false;
        if (count > maxWireItems)
            return fail("list too long");
        items.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            T item {};
            if (!get(item))
                return false;
            items.push_back(std::move(item));
        }
        return true;
    }

    // True when every byte was used and nothing failed.
    bool finished() const { return failure_.empty() && offset_ == bytes_.size(); }
    std::size_t remaining() const { return bytes_.size() - offset_; }
    const std::string& failure() const { return failure_; }

private:
    bool take(std::size_t size, std::uint64_t& value);
    template<typename Integer> bool takeInteger(Integer& value)
    {
        std::uint64_t raw = 0;
        if (!take(sizeof(Integer), raw))
            return false;
        value = static_cast<Integer>(raw);
        return true;
    }
    bool fail(const char* reason);

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    std::string failure_;
};

} // namespace kv::ipc
