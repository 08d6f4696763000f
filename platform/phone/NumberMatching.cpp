/*
 * Reduces telephone numbers to plain digits and to a key that can be compared for equality, and
 * measures how closely two digit texts agree from the end.
 */
#include "platform/phone/NumberMatching.h"

namespace kv::phone {

namespace {
    bool endsNumber(char16_t unit)
    {
        return std::u16string_view(u"xX,;pPwW").find(unit) != std::u16string_view::npos;
    }
} // namespace

std::string numberDigits(std::u16string_view number)
{
    std::string digits;
    for (char16_t unit : number) {
        if (endsNumber(unit))
            break;
        // Only ASCII digits are kept; other units are skipped without ending the number.
        if (unit >= u'0' && unit <= u'9')
            digits.push_back(static_cast<char>(unit));
    }
    return digits;
}

std::optional<std::string> numberMatchKey(std::u16string_view number)
{
    std::string digits = numberDigits(number);
    if (digits.empty())
        return std::nullopt;
    // "+1 555 010 4477 x12" has the digits 15550104477, and the key keeps the last eight,
    // 50104477.
    if (digits.size() > significantDigits)
        digits.erase(0, digits.size() - significantDigits);
    return digits;
}

std::size_t sharedTrailingDigits(std::string_view first, std::string_view second)
{
    std::size_t shared = 0;
    while (shared < first.size() && shared < second.size()
        && first[first.size() - 1 - shared] == second[second.size() - 1 - shared])
        ++shared;
    return shared;
}

} // namespace kv::phone
