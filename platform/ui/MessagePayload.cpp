/*
 * Keeps a table for each thread that maps keys to typed records, so a key is looked up only among
 * the current thread's entries.
 */
#include "platform/ui/MessagePayload.h"

#include <map>
#include <utility>

namespace kv::ui::detail {

namespace {
    struct Entry {
        const void* type = nullptr;
        // Borrowed: erasing the entry does not free the record.
        void* record = nullptr;
    };
    thread_local std::map<std::uint32_t, Entry> payloads;
    thread_local std::uint32_t nextKey = 1;
} // namespace

std::uint32_t addPayload(const void* type, void* record)
{
    // Key 0 means "no record"; the counter skips it when it wraps.
    if (nextKey == 0)
        nextKey = 1;
    const std::uint32_t key = nextKey++;
    payloads[key] = { type, record };
    return key;
}

void removePayload(std::uint32_t key)
{
    payloads.erase(key);
}

void* findPayload(std::uint32_t key, const void* type)
{
    const auto found = payloads.find(key);
    // Types are compared by the address of their tag, not by content.
    return found != payloads.end() && found->second.type == type ? found->second.record : nullptr;
}

} // namespace kv::ui::detail
