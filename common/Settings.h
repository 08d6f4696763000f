/*
 * Builds a class of registry-backed accessors from lists. Each list macro takes another macro as X
 * and applies it once per setting: the class body below passes macros that declare the accessors,
 * and Settings.cpp passes macros that define them. A new line in a list thus adds the getter, the
 * setter and the registry value name together, and the two sides cannot drift apart. Settings
 * leaves the registry work to its private base RegistryKey, which opens and closes the key within
 * each call, so accessors may be called in any order.
 */
#pragma once

// The suite's settings: named values of HKEY_LOCAL_MACHINE "Software\Apps\Korvalo", one getter
// and one setter per value, read afresh at every call and never cached. A getter returns the
// stored value, or its default when the value is missing or has another registry type.

#include "common/RegistryKey.h"

#include <cstdint>
#include <string>
#include <string_view>

// The settings, one line each: name, default and, for some numbers, the upper limit that the
// getter and the setter both apply (unsigned, so a negative number reads as the limit).
// Flags are REG_SZ "true"/"false"; strings REG_SZ and default to ""; dwords REG_DWORD;
// shorts REG_DWORD carrying a sign-extended 16-bit number.
#define KV_SETTINGS_FLAGS(X)                                                                                 \
    X(StartUp, false)                                                                                        \
    X(UseBackground, false)                                                                                  \
    X(StartUpAtPower, false)                                                                                 \
    X(UseSkin, false)                                                                                        \
    X(ShowInfo, true)                                                                                        \
    X(ShowTime, true)                                                                                        \
    X(ShowDate, true)                                                                                        \
    X(ShowBatt, true)                                                                                        \
    X(ShowMem, true)                                                                                         \
    X(ShowMessage, false)                                                                                    \
    X(ShowEmail, false)                                                                                      \
    X(ShowCallInf, false)                                                                                    \
    X(ShowAlarm, false)                                                                                      \
    X(AutoOff, false)                                                                                        \
    X(SoundAutoOff, false)                                                                                   \
    X(SoundLock, true)                                                                                       \
    X(UseNumericPad, false)                                                                                  \
    X(ButtonSound, false)                                                                                    \
    X(DisableActiveSync, false)                                                                              \
    X(StartAfterInactivity, false)                                                                           \
    X(InactivityShut, false)                                                                                 \
    X(HardReset, false)                                                                                      \
    X(FillScreen, false)                                                                                     \
    X(OffBluetooth, false)                                                                                   \
    X(PasswordProtectOptions, false)                                                                         \
    X(PasswordScreenNote, false)                                                                             \
    X(ShowShadow, false)                                                                                     \
    X(ShowNotifySound, false)                                                                                \
    X(ShowRepeatSound, false)                                                                                \
    X(DisablePw, false)

// BackgroundFile is written only (below), so it is not in this list.
#define KV_SETTINGS_STRINGS(X)                                                                               \
    X(NotifyFile)                                                                                            \
    X(CallFile)                                                                                              \
    X(SmsFile)                                                                                               \
    X(OffFile)                                                                                               \
    X(LockFile)                                                                                              \
    X(KeypadFile)                                                                                            \
    X(MailFile)                                                                                              \
    X(SkinFile)                                                                                              \
    X(Path_Skin)                                                                                             \
    X(Path_Background)                                                                                       \
    X(Path_Security)                                                                                         \
    X(Path_Over)

namespace kv {
// The largest 32-bit number, so the minimum of it and a value is the value itself: a setting
// listed with it keeps its full range. The lists carry the name as plain text and it is looked up
// where they are expanded, so a list that uses its limit must be expanded where kv names are
// visible.
inline constexpr std::uint32_t noSettingLimit = 0xFFFFFFFF;
} // namespace kv

// MainDlgBackColor is read only (below), so it is not in this list.
#define KV_SETTINGS_DWORDS(X)                                                                                \
    X(StartUpDelay, 5, 99)                                                                                   \
    X(TextColor, 0, noSettingLimit)                                                                          \
    X(PowerOnDelay, 5, 99)                                                                                   \
    X(AutoOffDelay, 40, 999)                                                                                 \
    X(SoundNum, 0, noSettingLimit)

// No limit column here: the range is that of a signed 16-bit number, -32768 to 32767. The setters
// take an int but keep its low 16 bits, so a caller has to stay within that range; 40000 would be
// stored as 0xFFFF9C40 and read back as -25536.
#define KV_SETTINGS_SHORTS(X)                                                                                \
    X(InfoPlace, 1)                                                                                          \
    X(StartAfterInactivityDelay, 4)                                                                          \
    X(HardReset_Count, 8)

namespace kv {

// Private inheritance hides SetPath, UseCurrentUser and the raw reads and writes, so users of a
// Settings object cannot point it at another key or store a value past the limits in the lists.
// The base is not copyable, hence neither is this class; pass it by reference. Getters are not
// const because the base's reads are not: they use its handle and scratch buffer, which is also
// why two calls on one object must not overlap.
class Settings : private RegistryKey {
public:
    // Fixes the key path for the object's lifetime. The key itself is opened later, by each
    // accessor, and a getter too creates it when it is missing.
    Settings();

// ## joins the pieces into one identifier: X(ShowInfo, true) declares bool ShowInfo() and bool
// SetShowInfo(bool value). The fallback is accepted only because the list passes it; the
// declaration has no use for it, and the definition in Settings.cpp applies it.
#define KV_DECLARE_FLAG(name, fallback)                                                                      \
    bool name();                                                                                             \
    bool Set##name(bool value);
    // The list runs the macro above once per line. A setting name must be unique across all four
    // lists and differ from the hand-written members below, or the class declares the same member
    // twice.
    KV_SETTINGS_FLAGS(KV_DECLARE_FLAG)
#undef KV_DECLARE_FLAG

#define KV_DECLARE_STRING(name)                                                                              \
    std::u16string name();                                                                                   \
    bool Set##name(std::u16string_view value);
    KV_SETTINGS_STRINGS(KV_DECLARE_STRING)
#undef KV_DECLARE_STRING

#define KV_DECLARE_DWORD(name, fallback, limit)                                                              \
    std::uint32_t name();                                                                                    \
    bool Set##name(std::uint32_t value);
    KV_SETTINGS_DWORDS(KV_DECLARE_DWORD)
#undef KV_DECLARE_DWORD

#define KV_DECLARE_SHORT(name, fallback)                                                                     \
    int name();                                                                                              \
    bool Set##name(int value);
    KV_SETTINGS_SHORTS(KV_DECLARE_SHORT)
#undef KV_DECLARE_SHORT

    bool SetBackgroundFile(std::u16string_view value);
    // Has a built-in default for a missing value and no upper limit. With no setter here, a change
    // to the stored value has to come from outside this class.
    std::uint32_t MainDlgBackColor();

private:
    // False when the value is missing or not a string; otherwise value is whether it reads "true".
    bool ReadFlag(std::u16string_view valueName, bool& value);
    // Stores exactly the lower-case text that ReadFlag compares with, so the two must change
    // together. Returns whether the write succeeded.
    bool WriteFlag(std::u16string_view valueName, bool value);

    // The stored number cut down to limit, or fallback as it is when there is no REG_DWORD of that
    // name. For AutoOffDelay (40, 999) a stored 2000 gives 999 and a missing value gives 40.
    std::uint32_t DwordOr(std::u16string_view valueName, std::uint32_t fallback, std::uint32_t limit);
    // The low 16 bits of the stored REG_DWORD taken as a signed number, or fallback when the read
    // fails. A stored 0x0001FFFF gives -1, since the upper half is dropped.
    int ShortOr(std::u16string_view valueName, int fallback);
};

} // namespace kv
