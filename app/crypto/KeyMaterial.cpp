/*
 * Builds the file key by laying the password digest and a constant filler end to end, and hands
 * out the constant check value.
 */
#include "app/crypto/KeyMaterial.h"

#include <algorithm>

namespace kv {

namespace {

    // Fixed for good: "KorvaloFiles" and "Korvalo checkval" in ASCII.
    constexpr std::array<std::uint8_t, 12> fillerBytes
        = { 0x4B, 0x6F, 0x72, 0x76, 0x61, 0x6C, 0x6F, 0x46, 0x69, 0x6C, 0x65, 0x73 };
    constexpr std::array<std::uint8_t, 16> checkBytes
        = { 0x4B, 0x6F, 0x72, 0x76, 0x61, 0x6C, 0x6F, 0x20, 0x63, 0x68, 0x65, 0x63, 0x6B, 0x76, 0x61, 0x6C };

} // namespace

std::array<std::uint8_t, 12> fileKeyFiller()
{
    return fillerBytes;
}

CheckValue checkValue()
{
    return checkBytes;
}

FileKey deriveFileKey(const Digest& digest)
{
    FileKey key {};
    std::copy(digest.begin(), digest.end(), key.begin());
    const auto filler = fileKeyFiller();
    // With a 20-byte digest the filler starts at offset 20 and ends exactly at 32; a longer digest
    // or filler would write past the key.
    std::copy(filler.begin(), filler.end(), key.begin() + digest.size());
    return key;
}

} // namespace kv
