#include "app/crypto/EncryptionList.h"
#include "app/crypto/CipherBatch.h"
#include "common/ListArchive.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/ExclusiveTempFile.h"

#include <algorithm>
#include <set>

namespace kv {

namespace {

    // The folder part of a path: up to and including its last backslash.
    std::u16string_view folderPart(std::u16string_view path)
    {
        const std::size_t slash = path.rfind(u'\\');
        return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash + 1);
    }

    std::u16string withEncryptedExtension(std::u16string_view plainPath)
    {
        std::u16string name(plainPath);
        name += encryptedExtension;
        return name;
    }

    bool isFolderAttribute(std::uint32_t attributes)
    {
        return (attributes & kernel::attributeDirectory) != 0;
    }
    bool isHiddenAttribute(std::uint32_t attributes)
    {
        return (attributes & kernel::attributeHidden) != 0;
    }

    // The device file system ignores case, so one file must not be collected twice under two spellings.
    std::u16string sameFileKey(std::u16string_view path)
    {
        std::u16string key(path);
        std::transform(key.begin(), key.end(), key.begin(), kernel::detail::foldCase);
        return key;
    }

    void collectFolder(const std::u16string& folder, CollectMode mode, std::vector<std::u16string>& out)
    {
        std::u16string prefix = folder;
        if (prefix.back() != u'\\')
            prefix += u'\\';
        for (const auto& item : kernel::findFiles(prefix + u"*")) {
            // Temporary outputs are skipped by name too: where the file system cannot mark them
            // hidden, a live or abandoned one must still never be taken for a user's file.
            if (isFolderAttribute(item.attributes) || isHiddenAttribute(item.attributes)
                || kernel::ExclusiveTempFile::isTemporaryName(item.name))
                continue;
            const bool marked = item.name.find(encryptedExtension) != std::u16string::npos;
            if (mode == CollectMode::encryption) {
                if (!marked)
                    out.push_back(prefix + item.name);
            } else if (item.name.ends_with(encryptedExtension)) {
                // Only a name that ends with the extension has a plain name to give back; a name
                // that merely contains it was never made by encryption.
                out.push_back(prefix + item.name.substr(0, item.name.size() - encryptedExtension.size()));
            }
        }
    }

} // namespace

bool EncryptionList::load()
{
    // The flags are stored only behind at least one entry; an empty list keeps the ones it has.
    auto content = loadListFile(path_, 2, TrailingFields::onlyAfterEntries);
    if (!content)
        return false;
    entries_ = std::move(content->entries);
    if (!content->fields.empty()) {
        enabled_ = content->fields[0];
        encrypted_ = content->fields[1];
    }
    if (dropVanishedEntries())
        save();
    return true;
}

bool EncryptionList::dropVanishedEntries()
{
    bool dropped = false;
    for (std::size_t i = entries_.size(); i-- > 0;) {
        const std::u16string& entry = entries_[i];
        if (kernel::fileExists(entry) || kernel::fileExists(withEncryptedExtension(entry)))
            continue;
        const std::size_t slash = entry.rfind(u'\\');
        const std::u16string_view parent = slash == std::u16string::npos
            ? std::u16string_view()
            : std::u16string_view(entry).substr(0, slash);
        // A parent that is missing may be on a card that is out; only a parent that is now a
        // file proves the entry can never come back.
        const auto parentAttributes = kernel::fileAttributes(parent);
        if (parentAttributes && !isFolderAttribute(*parentAttributes)) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            dropped = true;
        }
    }
    return dropped;
}

bool EncryptionList::save() const
{
    return saveListFile(path_, entries_, { enabled_, encrypted_ });
}

std::u16string EncryptionList::at(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return entries_[static_cast<std::size_t>(index)];
}

void EncryptionList::removeEntry(int index)
{
    if (index >= 0 && index < count())
        entries_.erase(entries_.begin() + index);
}

bool EncryptionList::isCovered(std::u16string_view path) const
{
    const std::u16string_view folder = folderPart(path);
    const auto isEntry = [this](std::u16string_view text) {
        return std::find(entries_.begin(), entries_.end(), text) != entries_.end();
    };
    return isEntry(path) && isEntry(folder);
}

int EncryptionList::addEntry(std::u16string_view path)
{
    std::u16string entry;
    if (path.empty() || path.front() != u'\\')
        entry += u'\\';
    entry += path;

    const auto existing = std::find(entries_.begin(), entries_.end(), entry);
    if (existing != entries_.end())
        return static_cast<int>(existing - entries_.begin());

    const auto attributes = kernel::fileAttributes(entry);
    if (!attributes)
        return -1;
    if (!isFolderAttribute(*attributes)) {
        if (isCovered(entry))
            return -1;
    } else {
        // Files directly in the new folder are now covered by it; those in sub-folders are not.
        std::erase_if(entries_, [&entry](const std::u16string& old) {
            if (folderPart(old) != entry)
                return false;
            const auto oldAttributes = kernel::fileAttributes(old);
            return oldAttributes && !isFolderAttribute(*oldAttributes);
        });
    }
    entries_.push_back(std::move(entry));
    return count() - 1;
}

std::vector<std::u16string> EncryptionList::collectFiles(CollectMode mode) const
{
    std::vector<std::u16string> found;
    for (const auto& entry : entries_) {
        auto attributes = kernel::fileAttributes(entry);
        if (!attributes && mode == CollectMode::decryption)
            attributes = kernel::fileAttributes(withEncryptedExtension(entry));
        if (!attributes)
            continue;
        if (isFolderAttribute(*attributes))
            collectFolder(entry, mode, found);
        else if (!isHiddenAttribute(*attributes))
            found.push_back(entry);
    }

    // A file listed itself and through its folder is processed once: a second pass would fail
    // on the file the first pass already turned over.
    std::set<std::u16string> seen;
    std::vector<std::u16string> unique;
    for (auto& file : found) {
        if (seen.insert(sameFileKey(file)).second)
            unique.push_back(std::move(file));
    }
    return unique;
}

void EncryptionList::enterFolders(CipherBatch& batch) const
{
    std::set<std::u16string> entered;
    for (const auto& entry : entries_) {
        const std::u16string folder(folderPart(entry));
        if (!folder.empty() && entered.insert(sameFileKey(folder)).second)
            batch.enterFolder(folder);
    }
}

CipherResult EncryptionList::encryptAll(const Digest& digest) const
{
    CipherBatch batch;
    enterFolders(batch);
    CipherResult result = CipherResult::Ok;
    for (const auto& file : collectFiles(CollectMode::encryption)) {
        const CipherResult fileResult = batch.encrypt(file, digest, nullptr);
        if (fileResult != CipherResult::Ok)
            result = fileResult;
    }
    const CipherResult committed = batch.commit();
    return committed != CipherResult::Ok ? committed : result;
}

CipherResult EncryptionList::decryptAll(const Digest& digest) const
{
    CipherBatch batch;
    enterFolders(batch);
    CipherResult result = CipherResult::Ok;
    for (const auto& file : collectFiles(CollectMode::decryption)) {
        const CipherResult fileResult = batch.decrypt(file, digest, nullptr);
        if (fileResult == CipherResult::WrongPassword) {
            batch.commit(); // the files done so far keep their plain form
            return fileResult;
        }
        if (fileResult != CipherResult::Ok)
            result = fileResult;
    }
    const CipherResult committed = batch.commit();
    return committed != CipherResult::Ok ? committed : result;
}

CipherResult EncryptionList::reencryptAll(const Digest& oldDigest, const Digest& newDigest) const
{
    const CipherResult decrypted = decryptAll(oldDigest);
    const CipherResult encrypted = encryptAll(newDigest);
    return encrypted != CipherResult::Ok ? encrypted : decrypted;
}

} // namespace kv
