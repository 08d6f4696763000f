#pragma once

// A record that rides on a message inside this thread (a notify header, a draw request, a colour
// request): the message carries a 32-bit key to it, as the handheld's carries a pointer. The key
// is valid while the MessagePayload lives and finds only a record of the same type, so a key that
// reaches another process, outlives its record or is made up finds nothing.

#include <cstdint>

namespace kv::ui {

namespace detail {
    std::uint32_t addPayload(const void* type, void* record);
    void removePayload(std::uint32_t key);
    void* findPayload(std::uint32_t key, const void* type);
    template<typename T> const void* payloadType()
    {
        static const char type = 0;
        return &type;
    }
} // namespace detail

template<typename T> class MessagePayload {
public:
    explicit MessagePayload(T& record)
        : key_(detail::addPayload(detail::payloadType<T>(), &record))
    {
    }
    ~MessagePayload() { detail::removePayload(key_); }
    MessagePayload(const MessagePayload&) = delete;
    MessagePayload& operator=(const MessagePayload&) = delete;

    std::uint32_t key() const { return key_; }
    // The record behind a message's key; nullptr for anything else.
    static T* find(std::uint32_t key)
    {
        return static_cast<T*>(detail::findPayload(key, detail::payloadType<T>()));
    }

private:
    std::uint32_t key_;
};

} // namespace kv::ui
