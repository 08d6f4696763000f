/*
 * Keeps a constant table of locales and finds an entry by name or by identifier. The user's choice
 * is stored in the registry as four bytes, lowest first; it is read and looked up again on each
 * request, so a change shows at the next call. Results point into the table and stay valid for the
 * whole run.
 */
#include "platform/kernel/Locale.h"

#include <array>

namespace kv::kernel {

namespace {

    // Every locale offered here writes its text in the western European ANSI code page.
    constexpr std::uint32_t westernEuropeanCodePage = 1252;

    constexpr std::array<LocaleInfo, 4> locales = { {
        { localeEnglishUnitedStates, "en-US", u"h:mm:ss tt", u"M/d/yy", u"AM", u"PM",
            westernEuropeanCodePage },
        { 0x0809, "en-GB", u"HH:mm:ss", u"dd/MM/yyyy", u"AM", u"PM", westernEuropeanCodePage },
        { 0x0407, "de-DE", u"HH:mm:ss", u"dd.MM.yyyy", u"", u"", westernEuropeanCodePage },
        { 0x040C, "fr-FR", u"HH:mm:ss", u"dd/MM/yyyy", u"", u"", westernEuropeanCodePage },
    } };

} // namespace

const LocaleInfo* findLocale(std::string_view name)
{
    for (const LocaleInfo& locale : locales)
        if (locale.name == name)
            return &locale;
    return nullptr;
}

const LocaleInfo* findLocale(LocaleId id)
{
    for (const LocaleInfo& locale : locales)
        if (locale.id == id)
            return &locale;
    return nullptr;
}

const LocaleInfo& userDefaultLocale()
{
    // The United States entry must stay in the table, because this lookup is dereferenced without
    // a check.
    const LocaleInfo& fallback = *findLocale(localeEnglishUnitedStates);
    RegistryHandle key;
    if (regOpenKey(RegistryRoot::localMachine, localeKey, key) != regSuccess)
        return fallback;
    std::uint32_t type = 0;
    std::uint8_t bytes[4] {};
    std::uint32_t size = sizeof bytes;
    // A value of another type or length is treated like a missing one, so the bytes are combined
    // only when all four were filled.
    if (regQueryValue(key, userLocaleValue, &type, bytes, &size) != regSuccess || type != regDword
        || size != sizeof bytes)
        return fallback;
    // Bytes 09 04 00 00 give 0x0409. Each is widened before its shift, so the top byte cannot
    // overflow a signed int.
    const LocaleId id = bytes[0] | (LocaleId { bytes[1] } << 8) | (LocaleId { bytes[2] } << 16)
        | (LocaleId { bytes[3] } << 24);
    const LocaleInfo* found = findLocale(id);
    return found ? *found : fallback;
}

RegResult writeUserLocale(LocaleId id)
{
    RegistryHandle key;
    if (RegResult created = regCreateKey(RegistryRoot::localMachine, localeKey, key); created != regSuccess)
        return created;
    const std::uint8_t bytes[4] = { static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
        static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 24) };
    return regSetValue(key, userLocaleValue, regDword, bytes);
}

} // namespace kv::kernel
