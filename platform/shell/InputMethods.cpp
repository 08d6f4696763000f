/*
 * Keeps the choice of input method in the registry and converts class ids between their text and
 * 16-byte forms. Selecting first checks that the method is marked as installed, then writes its id
 * under the current user's key and has the panel repaint; reading the current method parses that
 * same value back. Registering the factory methods writes the class entries that the installed
 * check and the name lookup later read.
 */
#include "platform/shell/InputMethods.h"

#include "platform/kernel/Registry.h"
#include "platform/kernel/TextConversion.h"
#include "platform/shell/RegistryValues.h"
#include "platform/shell/ShellWindows.h"
#include "platform/ui/WindowCalls.h"

namespace kv::shell {

namespace {

    using kernel::RegistryRoot;

    constexpr std::u16string_view sipKey = u"ControlPanel\\Sip";
    constexpr std::u16string_view currentValue = u"DefaultIm";
    constexpr std::u16string_view marker = u"IsSIPInputMethod";

    std::u16string classKey(const ClassId& id)
    {
        return u"CLSID\\" + classIdToString(id);
    }

    // A missing key, a missing marker or any marker text but "1" counts as not installed.
    bool isInstalled(const ClassId& id)
    {
        return readRegistryString(RegistryRoot::classesRoot, classKey(id), marker) == u"1";
    }

} // namespace

std::optional<ClassId> classIdFromString(std::u16string_view text)
{
    // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}: 38 units, hyphens at fixed places.
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}')
        return std::nullopt;
    std::array<std::uint8_t, 16> digits {}; // in text order
    std::size_t count = 0;
    // Takes two hex digits a turn. At the places where a group ends, the hyphen is checked and
    // stepped over, so the pair is read from the next unit: at i = 9 the digits come from 10 and
    // 11, and the next turn starts at 12.
    for (std::size_t i = 1; i + 1 < text.size(); i += 2) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != u'-')
                return std::nullopt;
            ++i;
        }
        const auto high = kernel::hexDigitValue(text[i]);
        const auto low = kernel::hexDigitValue(text[i + 1]);
        if (!high || !low)
            return std::nullopt;
        digits[count++] = static_cast<std::uint8_t>(*high * 16 + *low);
    }
    if (count != 16)
        return std::nullopt;
    // Data1 (4 bytes), Data2 and Data3 (2 each) are little-endian numbers; Data4 is bytes.
    return ClassId { digits[3], digits[2], digits[1], digits[0], digits[5], digits[4], digits[7], digits[6],
        digits[8], digits[9], digits[10], digits[11], digits[12], digits[13], digits[14], digits[15] };
}

std::u16string classIdToString(const ClassId& id)
{
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    // The stored byte to print at each text position, undoing the swap made when parsing:
    // "42429667" is stored as 67 96 42 42, so position 0 prints id[3], 0x42.
    static constexpr int textOrder[16] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
    std::u16string text = u"{";
    for (int i = 0; i < 16; ++i) {
        // Hyphens go before the 5th, 7th, 9th and 11th bytes, which gives groups of 8, 4, 4, 4 and
        // 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back(u'-');
        const std::uint8_t byte = id[static_cast<std::size_t>(textOrder[i])];
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 0xF]);
    }
    text.push_back(u'}');
    return text;
}

std::optional<ClassId> currentInputMethod()
{
    const auto text = readRegistryString(RegistryRoot::currentUser, sipKey, currentValue);
    // Text that is no well-formed class id also reads as no current method.
    return text ? classIdFromString(*text) : std::nullopt;
}

bool selectInputMethod(const ClassId& id)
{
    if (!isInstalled(id))
        return false;
    // The value is written before the repaint is asked for, and a failed write leaves the panel
    // alone.
    if (writeRegistryString(RegistryRoot::currentUser, sipKey, currentValue, classIdToString(id))
        != kernel::regSuccess)
        return false;
    // The panel draws the current method: it paints again when it has one.
    if (const ui::WindowId panel = ui::findWindow(std::u16string(inputPanelClass), std::nullopt))
        ui::invalidate(panel);
    return true;
}

std::u16string inputMethodName(const ClassId& id)
{
    if (!isInstalled(id))
        return {};
    // The display name is the class key's unnamed value.
    return readRegistryString(RegistryRoot::classesRoot, classKey(id), u"").value_or(u"");
}

bool registerFactoryInputMethods()
{
    struct Factory {
        std::u16string_view id;
        std::u16string_view name;
    };
    constexpr Factory methods[]
        = { { keyboardInputMethod, u"Keyboard" }, { letterPadInputMethod, u"Letter Pad" } };
    for (const Factory& method : methods) {
        // The first failed write ends the call, and entries written before it stay.
        const std::u16string key = u"CLSID\\" + std::u16string(method.id);
        if (writeRegistryString(RegistryRoot::classesRoot, key, u"", method.name) != kernel::regSuccess
            || writeRegistryString(RegistryRoot::classesRoot, key, marker, u"1") != kernel::regSuccess)
            return false;
    }
    // Set last, once both methods have their class entries; it replaces whatever method was
    // current.
    return writeRegistryString(RegistryRoot::currentUser, sipKey, currentValue, keyboardInputMethod)
        == kernel::regSuccess;
}

} // namespace kv::shell
