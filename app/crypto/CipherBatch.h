#pragma once

// Encrypts or decrypts many files with the crash safety of encryptFile/decryptFile but two
// flushes for all of them instead of one per file. Each file's output is first written under
// its hidden temporary name (sources untouched); commit() then makes all of them durable
// together, moves each into place, makes the new names durable and only then removes the
// sources. A kill or power loss at any point
// leaves every file's source, its complete output, or both; hidden leftovers are replaced by
// the next run. While the batch lives, lookups of new names use folder indexes, not scans.

#include "app/crypto/FileCipher.h"
#include "platform/kernel/FolderIndex.h"

#include <set>
#include <string>
#include <vector>

namespace kv {

class CipherBatch {
public:
    CipherBatch() = default;
    // Commits what is still pending.
    ~CipherBatch();
    CipherBatch(const CipherBatch&) = delete;
    CipherBatch& operator=(const CipherBatch&) = delete;

    // The first step for one file: the same checks and results as encryptFile/decryptFile, but
    // on Ok the file is only pending until commit().
    CipherResult encrypt(std::u16string_view plainPath, const Digest& digest, ProgressSink* sink);
    CipherResult decrypt(std::u16string_view plainPath, const Digest& digest, ProgressSink* sink);

    // Ok, or the last failure among the pending files (those stay as they were).
    CipherResult commit();

private:
    struct Pending {
        CipherDirection direction;
        std::u16string plainPath;
        std::u16string temporaryPath;
    };

    CipherResult add(
        CipherDirection direction, std::u16string_view plainPath, const Digest& digest, ProgressSink* sink);

    kernel::FolderIndexScope folderIndexes_;
    std::vector<Pending> pending_;
    std::set<std::u16string> claimed_; // folded temporary and final names of the pending files
};

} // namespace kv
