#pragma once

// What the lock and the unlock do to the short-term list. The caller reads the digest and
// shows the wait notice; without a digest actually read from the digest file (null) nothing
// is encrypted or decrypted and the list is left exactly as it is.

#include "app/crypto/EncryptionList.h"

namespace kv {

// When enabled and not yet encrypted: encryptAll, mark encrypted, save. Files that fail stay plain.
CipherResult lockShortTermList(EncryptionList& list, const Digest* digest);
// When enabled and encrypted: decryptAll, mark plain, save. Files that fail stay encrypted.
CipherResult unlockShortTermList(EncryptionList& list, const Digest* digest);

} // namespace kv
