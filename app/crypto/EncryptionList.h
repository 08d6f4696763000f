#pragma once

// A user-chosen list of files and folders that are encrypted together: the short-term list
// (encrypted at lock with the unlock password's digest) and the long-term list (with a
// password typed each time). Entries are device paths; a folder entry ends with a backslash
// and stands for the plain files directly inside it.

#include "app/crypto/FileCipher.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

inline constexpr std::u16string_view shortTermListFileName = u"EncListShort.dat";
inline constexpr std::u16string_view longTermListFileName = u"EncListLong.dat";

enum class CollectMode { encryption, decryption };

class CipherBatch;

class EncryptionList {
public:
    void setPath(std::u16string path) { path_ = std::move(path); }
    const std::u16string& path() const { return path_; }

    // False, with the list unchanged, when the file is missing, unreadable or malformed.
    // Entries whose item is gone for good are dropped and the file is written back.
    bool load();
    // False, with the old file intact, when the path is empty or the file cannot be written.
    bool save() const;

    int count() const { return static_cast<int>(entries_.size()); }
    std::u16string at(int index) const; // empty when out of range
    void removeEntry(int index); // out of range: nothing happens

    // The entry's index (an existing equal entry's, or the new one), or -1 when refused.
    int addEntry(std::u16string_view path);
    // True when both the path and its folder part (up to and including the last backslash) are entries.
    bool isCovered(std::u16string_view path) const;

    bool isEnabled() const { return enabled_ != 0; }
    void setEnabled(std::uint32_t value) { enabled_ = value != 0 ? 1 : 0; }
    bool isEncrypted() const { return encrypted_ != 0; }
    void setEncrypted(std::uint32_t value) { encrypted_ = value != 0 ? 1 : 0; }

    // The plain file paths to encrypt or to decrypt, in list order, each once.
    std::vector<std::u16string> collectFiles(CollectMode mode) const;

    // Every file is tried; the result is the last one that was not Ok, or Ok.
    CipherResult encryptAll(const Digest& digest) const;
    // As encryptAll, but a wrong password stops at once: the rest would fail the same way.
    CipherResult decryptAll(const Digest& digest) const;
    CipherResult reencryptAll(const Digest& oldDigest, const Digest& newDigest) const;

private:
    bool dropVanishedEntries();
    // The folders the list's files lie in, opened for the batch (which cleans up leftovers there).
    void enterFolders(CipherBatch& batch) const;

    std::u16string path_;
    std::vector<std::u16string> entries_;
    std::uint32_t enabled_ = 0;
    std::uint32_t encrypted_ = 0;
};

} // namespace kv
