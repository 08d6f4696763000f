/*
 * Turns an AES key into round keys for one direction and runs single blocks or CBC chains with
 * them, through table code or processor instructions. A set-up call wipes the old state, expands
 * the key, records the direction, fixes the path and writes the round keys in a second, byte-wise
 * form. The block calls only read that state, and refuse to work when the direction does not
 * match. The preferred path is shared by all contexts but read only at set-up, so changing it does
 * not affect a context that already has its key.
 */
#include "app/crypto/AesContext.h"

#include "app/crypto/AesHardware.h"
#include "app/crypto/AesSoftware.h"
#include "app/crypto/AesTables.h"

#include <atomic>
#include <cstring>

namespace kv {

namespace {

    std::atomic<AesPath> preferredPath { AesPath::automatic };

    std::uint32_t subWord(std::uint32_t word)
    {
        const auto& sbox = aes::tables().sbox;
        return std::uint32_t { sbox[word >> 24] } << 24 | std::uint32_t { sbox[(word >> 16) & 0xFF] } << 16
            | std::uint32_t { sbox[(word >> 8) & 0xFF] } << 8 | sbox[word & 0xFF];
    }

    std::uint32_t rotateWord(std::uint32_t word)
    {
        // Moves the top byte to the bottom: 0x01020304 becomes 0x02030401.
        return (word << 8) | (word >> 24);
    }

} // namespace

AesContext::~AesContext()
{
    clear();
}

bool AesContext::hardwareAvailable()
{
    static const bool available = aes::hardwareAesAvailable();
    return available;
}

bool AesContext::wideHardwareAvailable()
{
    static const bool available = aes::wideHardwareAesAvailable();
    return available;
}

void AesContext::setPreferredPath(AesPath path)
{
    preferredPath.store(path);
}

void AesContext::clear()
{
    // The schedule is key material; do not leave it behind in freed memory.
    volatile std::uint8_t* bytes = reinterpret_cast<volatile std::uint8_t*>(schedule_.data());
    // Writes through a volatile pointer must be carried out, whereas a plain fill just before
    // destruction could be dropped as having no effect.
    for (std::size_t i = 0; i < sizeof(schedule_); ++i)
        bytes[i] = 0;
    volatile std::uint8_t* hardwareBytes = hardwareSchedule_.data();
    for (std::size_t i = 0; i < hardwareSchedule_.size(); ++i)
        hardwareBytes[i] = 0;
    // With no rounds and no direction set, the block calls fail until a later set-up succeeds.
    rounds_ = 0;
    mode_ = 0;
}

void AesContext::choosePath()
{
    // Read once, so that both comparisons see the same value even if another thread changes it. On
    // a processor with AES but without the wide form, automatic and wideHardware both end as
    // hardware.
    const AesPath wanted = preferredPath.load();
    if (wanted == AesPath::table || !hardwareAvailable())
        path_ = AesPath::table;
    else if (wanted != AesPath::hardware && wideHardwareAvailable())
        path_ = AesPath::wideHardware;
    else
        path_ = AesPath::hardware;
}

bool AesContext::expandKey(const std::uint8_t* key, std::size_t length)
{
    // Clearing comes before the length check, so a rejected key also ends the use of the previous
    // one.
    clear();
    if (key == nullptr || (length != 16 && length != 24 && length != 32))
        return false;
    const std::size_t keyWords = length / 4;
    const int rounds = static_cast<int>(keyWords) + 6;
    // A 16-byte key has 4 words and 10 rounds, which makes 44 schedule words; a 32-byte key has 8
    // words and 14 rounds, which makes 60 and still fits the array of 64.
    const std::size_t totalWords = 4 * static_cast<std::size_t>(rounds + 1);
    const auto& roundConstant = aes::tables().roundConstant;
    for (std::size_t i = 0; i < keyWords; ++i) {
        schedule_[i] = std::uint32_t { key[4 * i] } << 24 | std::uint32_t { key[4 * i + 1] } << 16
            | std::uint32_t { key[4 * i + 2] } << 8 | key[4 * i + 3];
    }
    for (std::size_t i = keyWords; i < totalWords; ++i) {
        std::uint32_t temp = schedule_[i - 1];
        // With a 16-byte key this applies to words 4, 8 and so on up to 40, using round constants
        // 1 to 10. The extra substitution below exists only for 32-byte keys, at words 12, 20 and
        // so on.
        if (i % keyWords == 0)
            temp = subWord(rotateWord(temp)) ^ (std::uint32_t { roundConstant[i / keyWords] } << 24);
        else if (keyWords > 6 && i % keyWords == 4)
            temp = subWord(temp);
        schedule_[i] = schedule_[i - keyWords] ^ temp;
    }
    rounds_ = rounds;
    return true;
}

bool AesContext::setEncryptKey(const std::uint8_t* key, std::size_t length)
{
    if (!expandKey(key, length))
        return false;
    mode_ = blockSize | encryptFlag;
    choosePath();
    // Writes each word with its highest byte first, the order of the key bytes: 0x00010203 becomes
    // 0, 1, 2, 3. The instructions read this form, the tables read the words.
    for (std::size_t i = 0; i < 4 * static_cast<std::size_t>(rounds_ + 1); ++i) {
        for (std::size_t b = 0; b < 4; ++b)
            hardwareSchedule_[4 * i + b] = static_cast<std::uint8_t>(schedule_[i] >> (24 - 8 * b));
    }
    return true;
}

bool AesContext::setDecryptKey(const std::uint8_t* key, std::size_t length)
{
    if (!expandKey(key, length))
        return false;
    // Equivalent inverse cipher: round keys in reverse order, the middle ones through InvMixColumns.
    const std::size_t last = static_cast<std::size_t>(rounds_);
    // A second array is needed because the reversal fills the front from the back; done in place,
    // it would overwrite words still to be read.
    std::array<std::uint32_t, 64> inverse {};
    for (std::size_t round = 0; round <= last; ++round) {
        for (std::size_t column = 0; column < 4; ++column) {
            // With 10 rounds, round 0 takes words 40 to 43 and round 10 takes words 0 to 3.
            const std::uint32_t word = schedule_[4 * (last - round) + column];
            inverse[4 * round + column] = (round == 0 || round == last) ? word : aes::inverseMixColumn(word);
        }
    }
    schedule_ = inverse;
    std::memset(inverse.data(), 0, sizeof(inverse));
    mode_ = blockSize | decryptFlag;
    choosePath();
    // Must follow the replacement of schedule_, so that the instructions also get the reversed and
    // mixed keys.
    for (std::size_t i = 0; i < 4 * (last + 1); ++i) {
        for (std::size_t b = 0; b < 4; ++b)
            hardwareSchedule_[4 * i + b] = static_cast<std::uint8_t>(schedule_[i] >> (24 - 8 * b));
    }
    return true;
}

bool AesContext::encryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    if (!(mode_ & encryptFlag) || rounds_ == 0)
        return false;
    if (path_ != AesPath::table)
        aes::encryptBlocksWithHardware(hardwareSchedule_.data(), rounds_, in, out, 1);
    else
        aes::encryptBlockWithTables(schedule_.data(), rounds_, in, out);
    return true;
}

bool AesContext::decryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    if (!(mode_ & decryptFlag) || rounds_ == 0)
        return false;
    if (path_ != AesPath::table)
        aes::decryptBlocksWithHardware(hardwareSchedule_.data(), rounds_, in, out, 1);
    else
        aes::decryptBlockWithTables(schedule_.data(), rounds_, in, out);
    return true;
}

bool AesContext::encryptCbc(
    std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const
{
    if (!(mode_ & encryptFlag) || rounds_ == 0)
        return false;
    // Both hardware paths share one routine: each block needs the ciphertext before it, so the
    // wide form has no independent blocks to work on.
    if (path_ != AesPath::table) {
        aes::encryptCbcWithHardware(hardwareSchedule_.data(), rounds_, chain, in, out, blocks);
        return true;
    }
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint8_t block[blockSize];
        for (std::size_t b = 0; b < blockSize; ++b)
            block[b] = in[blockSize * i + b] ^ chain[b];
        // The result goes straight into chain, ready for the next block, and is then copied out.
        // Zero blocks leave chain unchanged and still succeed.
        aes::encryptBlockWithTables(schedule_.data(), rounds_, block, chain);
        std::memcpy(out + blockSize * i, chain, blockSize);
    }
    return true;
}

bool AesContext::decryptCbc(
    std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const
{
    if (!(mode_ & decryptFlag) || rounds_ == 0)
        return false;
    if (path_ == AesPath::wideHardware) {
        aes::decryptCbcWithWideHardware(hardwareSchedule_.data(), rounds_, chain, in, out, blocks);
        return true;
    }
    if (path_ == AesPath::hardware) {
        aes::decryptCbcWithHardware(hardwareSchedule_.data(), rounds_, chain, in, out, blocks);
        return true;
    }
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint8_t cipher[blockSize];
        // Kept aside because decrypting in place overwrites the input, while this ciphertext is
        // still needed as the chain for the next block.
        std::memcpy(cipher, in + blockSize * i, blockSize);
        aes::decryptBlockWithTables(schedule_.data(), rounds_, cipher, out + blockSize * i);
        for (std::size_t b = 0; b < blockSize; ++b)
            out[blockSize * i + b] ^= chain[b];
        std::memcpy(chain, cipher, blockSize);
    }
    return true;
}

} // namespace kv
