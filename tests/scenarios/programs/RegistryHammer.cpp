// "ID COUNT": COUNT rounds of writes to values that another hammer writes too, each round
// checking that what it reads back is whole. Exits 0 when every read was consistent, 10 + n
// for the first kind of fault seen.

#include "platform/kernel/Process.h"
#include "platform/kernel/Registry.h"
#include "platform/kernel/TextConversion.h"

#include <string>
#include <vector>

namespace {

using namespace kv::kernel;

constexpr std::u16string_view sharedKey = u"Software\\Scenario\\Hammer";

std::vector<std::uint8_t> utf16Bytes(const std::u16string& text)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::vector<std::uint8_t> dwordBytes(std::uint32_t value)
{
    return { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
}

// "Shared" always holds "<id>:<round>" written whole by one hammer, never a mix of two.
bool sharedValueIsWhole(const RegistryHandle& key)
{
    std::uint32_t type = 0;
    std::uint8_t data[256];
    std::uint32_t size = sizeof data;
    if (regQueryValue(key, u"Shared", &type, data, &size) != regSuccess)
        return false;
    if (type != regSz || size < 6 || size % 2 != 0 || data[size - 1] != 0 || data[size - 2] != 0)
        return false;
    std::u16string text;
    for (std::uint32_t i = 0; i + 2 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const std::size_t colon = text.find(u':');
    if (colon == std::u16string::npos || colon + 1 >= text.size())
        return false;
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

} // namespace

int main()
{
    const std::u16string line = commandLine();
    const std::size_t space = line.find(u' ');
    if (space == std::u16string::npos)
        return 1;
    const std::u16string id = line.substr(0, space);
    const int rounds = std::stoi(toUtf8(line.substr(space + 1)));

    RegistryHandle key;
    if (regCreateKey(RegistryRoot::localMachine, sharedKey, key) != regSuccess)
        return 11;
    for (int round = 1; round <= rounds; ++round) {
        if (regSetValue(key, u"Shared", regSz, utf16Bytes(id + u":" + toUtf16(std::to_string(round))))
            != regSuccess)
            return 12;
        if (regSetValue(key, u"Count_" + id, regDword, dwordBytes(static_cast<std::uint32_t>(round)))
            != regSuccess)
            return 13;
        if (!sharedValueIsWhole(key))
            return 14;
        // A subkey made and removed each round, under the other hammer's feet.
        RegistryHandle scratch;
        if (regCreateKey(key, u"Scratch_" + id, scratch) != regSuccess)
            return 15;
        scratch.close();
        if (regDeleteKey(key, u"Scratch_" + id) != regSuccess)
            return 16;
    }
    return 0;
}
