#pragma once

// Encrypts or decrypts many files with the crash safety of encryptFile/decryptFile but two
// flushes for all of them instead of one per file. Each file's output is first written under
// its temporary name (sources untouched); commit() then makes all of them durable together,
// moves each into place, makes the new names durable and only then removes the sources. A kill
// or power loss at any point leaves every file's source, its complete output, or both;
// temporary leftovers are removed by the next run in the folder. An output that does not fit
// beside the pending ones is retried after committing them, so a batch succeeds wherever doing
// its files one at a time would. While the batch lives, lookups of new names use folder
// indexes, not scans.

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

    // Keeps a device folder the batch works in open for the batch's life. Opening it removes the
    // temporary files that killed runs left there, even when no file of it needs work now.
    void enterFolder(std::u16string_view folderPath);

private:
    CipherResult add(
        CipherDirection direction, std::u16string_view plainPath, const Digest& digest, ProgressSink* sink);

    kernel::FolderIndexScope folderIndexes_;
    std::vector<CipherWork> pending_;
    std::set<std::u16string> claimed_; // folded input and output names of the pending files
    std::vector<std::shared_ptr<kernel::OpenedFolder>> enteredFolders_;
};

} // namespace kv
