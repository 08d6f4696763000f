/*
 * Converts the list's files, then flips and saves its encrypted mark, or returns Ok at once when
 * there is nothing to do.
 */
#include "app/crypto/ShortTermSteps.h"

namespace kv {

CipherResult lockShortTermList(EncryptionList& list, const Digest* digest)
{
    if (digest == nullptr || !list.isEnabled() || list.isEncrypted())
        return CipherResult::Ok;
    const CipherResult result = list.encryptAll(*digest);
    // Set whatever the result, so after a partial failure the list still counts as encrypted and
    // can be unlocked.
    list.setEncrypted(1);
    list.save();
    return result;
}

CipherResult unlockShortTermList(EncryptionList& list, const Digest* digest)
{
    if (digest == nullptr || !list.isEnabled() || !list.isEncrypted())
        return CipherResult::Ok;
    const CipherResult result = list.decryptAll(*digest);
    list.setEncrypted(0);
    list.save();
    return result;
}

} // namespace kv
