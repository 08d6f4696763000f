/*
 * Expands the setting lists of Settings.h into getter and setter bodies. A getter goes through
 * ReadFlag, ReadString, DwordOr or ShortOr to one RegistryKey read and falls back when that read
 * fails; a setter makes one RegistryKey write and returns its result. The constructor has to set
 * the key path first, since every accessor relies on it. BackgroundFile and MainDlgBackColor have
 * only one direction each and are written out by hand at the end.
 */
#include "common/Settings.h"

#include <algorithm>

namespace kv {

namespace {

    // Starts without a backslash, as SetPath requires; the doubled ones are C++ escapes for single
    // separators.
    constexpr std::u16string_view settingsKeyPath = u"Software\\Apps\\Korvalo";
    constexpr std::uint32_t defaultMainDlgBackColor = 0x007B7B00;

} // namespace

// Sets only the path. UseCurrentUser is not called, so the root stays the machine-wide one.
Settings::Settings()
{
    SetPath(settingsKeyPath);
}

// Keeps "was there a string" apart from "what did it say", so that the caller applies its default
// only in the first case. On failure value is left untouched.
bool Settings::ReadFlag(std::u16string_view valueName, bool& value)
{
    std::u16string text;
    if (!ReadString(valueName, text))
        return false;
    // The match is exact and case-sensitive: "True", "1" and an empty string all give false while
    // the read still succeeds. ShowInfo, whose default is true, therefore reads false when "1" is
    // stored.
    value = text == u"true";
    return true;
}

bool Settings::WriteFlag(std::u16string_view valueName, bool value)
{
    return WriteString(valueName, value ? u"true" : u"false");
}

// The limit applies to a stored number, not to the fallback. With fallback 5 and limit 99, a
// stored 250 gives 99, a stored 0 gives 0 and a missing value gives 5.
std::uint32_t Settings::DwordOr(std::u16string_view valueName, std::uint32_t fallback, std::uint32_t limit)
{
    std::uint32_t value = 0;
    return ReadDword(valueName, value) ? std::min(value, limit) : fallback;
}

int Settings::ShortOr(std::u16string_view valueName, int fallback)
{
    std::int16_t value = 0;
    // The 16-bit value widens to int with its sign, so stored low bits 0xFFFE come back as -2.
    return ReadShort(valueName, value) ? value : fallback;
}

// #name turns the identifier into text and the u"" before it makes that UTF-16, so StartUp reads
// and writes the value u"StartUp". Renaming an entry in the list therefore also renames its
// registry value, and data stored under the old name is no longer found.
#define KV_DEFINE_FLAG(name, fallback)                                                                       \
    bool Settings::name()                                                                                    \
    {                                                                                                        \
        bool value = false;                                                                                  \
        return ReadFlag(u"" #name, value) ? value : (fallback);                                              \
    }                                                                                                        \
    bool Settings::Set##name(bool value)                                                                     \
    {                                                                                                        \
        return WriteFlag(u"" #name, value);                                                                  \
    }
// Each list is expanded while its helper macro is still defined; the #undef has to stay after it.
KV_SETTINGS_FLAGS(KV_DEFINE_FLAG)
#undef KV_DEFINE_FLAG

#define KV_DEFINE_STRING(name)                                                                               \
    std::u16string Settings::name()                                                                          \
    {                                                                                                        \
        std::u16string value;                                                                                \
        ReadString(u"" #name, value);                                                                        \
        return value;                                                                                        \
    }                                                                                                        \
    bool Settings::Set##name(std::u16string_view value)                                                      \
    {                                                                                                        \
        return WriteString(u"" #name, value);                                                                \
    }
KV_SETTINGS_STRINGS(KV_DEFINE_STRING)
#undef KV_DEFINE_STRING

#define KV_DEFINE_DWORD(name, fallback, limit)                                                               \
    std::uint32_t Settings::name()                                                                           \
    {                                                                                                        \
        return DwordOr(u"" #name, (fallback), (limit));                                                      \
    }                                                                                                        \
    bool Settings::Set##name(std::uint32_t value)                                                            \
    {                                                                                                        \
        return WriteDword(u"" #name, std::min<std::uint32_t>(value, (limit)));                               \
    }
KV_SETTINGS_DWORDS(KV_DEFINE_DWORD)
#undef KV_DEFINE_DWORD

#define KV_DEFINE_SHORT(name, fallback)                                                                      \
    int Settings::name()                                                                                     \
    {                                                                                                        \
        return ShortOr(u"" #name, (fallback));                                                               \
    }                                                                                                        \
    bool Settings::Set##name(int value)                                                                      \
    {                                                                                                        \
        return WriteShort(u"" #name, static_cast<std::int16_t>(value));                                      \
    }
KV_SETTINGS_SHORTS(KV_DEFINE_SHORT)
#undef KV_DEFINE_SHORT

bool Settings::SetBackgroundFile(std::u16string_view value)
{
    // The value name is spelled out here because no list entry supplies it.
    return WriteString(u"BackgroundFile", value);
}

std::uint32_t Settings::MainDlgBackColor()
{
    // With noSettingLimit the stored number comes back unchanged.
    return DwordOr(u"MainDlgBackColor", defaultMainDlgBackColor, noSettingLimit);
}

} // namespace kv
