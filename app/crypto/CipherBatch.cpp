#include "app/crypto/CipherBatch.h"

#include "app/crypto/StreamSweep.h"
#include "platform/kernel/DeviceFiles.h"

#include <algorithm>
#include <map>

namespace kv {

namespace {

    std::u16string sameFileKey(std::u16string_view path)
    {
        std::u16string key(path);
        std::transform(key.begin(), key.end(), key.begin(), kernel::detail::foldCase);
        return key;
    }

} // namespace

CipherBatch::~CipherBatch()
{
    commit();
}

CipherResult CipherBatch::encrypt(std::u16string_view plainPath, const Digest& digest, ProgressSink* sink)
{
    return add(CipherDirection::encrypt, plainPath, digest, sink);
}

CipherResult CipherBatch::decrypt(std::u16string_view plainPath, const Digest& digest, ProgressSink* sink)
{
    return add(CipherDirection::decrypt, plainPath, digest, sink);
}

void CipherBatch::enterFolder(std::u16string_view folderPath)
{
    if (const auto host = kernel::resolveDevicePath(folderPath)) {
        if (auto folder = kernel::OpenedFolder::open(*host))
            enteredFolders_.push_back(std::move(folder));
    }
}

CipherResult CipherBatch::add(
    CipherDirection direction, std::u16string_view plainPath, const Digest& digest, ProgressSink* sink)
{
    // One file's output must not be another pending file's input (encrypting "a" and "a.kvenc"
    // together): the pending ones are finished first, as one at a time would have.
    const std::u16string plainKey = sameFileKey(plainPath);
    const std::u16string encryptedKey = sameFileKey(encryptedPathFor(plainPath));
    if (claimed_.contains(plainKey) || claimed_.contains(encryptedKey))
        commit();

    ScopedStreamSweep sweep;
    CipherWork work;
    work.direction = direction;
    work.plainPath = plainPath;
    CipherResult written = writeCipherOutput(work, digest, sink, false);
    if (written == CipherResult::WriteError && !pending_.empty()) {
        // Perhaps no room beside the pending outputs: committing them frees their sources.
        commit();
        written = writeCipherOutput(work, digest, sink, false);
    }
    if (written != CipherResult::Ok)
        return written;
    pending_.push_back(std::move(work));
    claimed_.insert(plainKey);
    claimed_.insert(encryptedKey);
    return CipherResult::Ok;
}

CipherResult CipherBatch::commit()
{
    if (pending_.empty())
        return CipherResult::Ok;
    std::vector<CipherWork> pending = std::move(pending_);
    pending_.clear();
    claimed_.clear();

    // One flush per file system; the folders of the outputs name them.
    std::map<dev_t, const kernel::OpenedFolder*> fileSystems;
    for (const auto& work : pending)
        fileSystems.emplace(work.output->folder()->fileSystem(), work.output->folder().get());
    for (const auto& [device, folder] : fileSystems) {
        if (!folder->syncFileSystem())
            return CipherResult::WriteError; // not known to be durable: the outputs are dropped
    }

    CipherResult result = CipherResult::Ok;
    std::map<const kernel::OpenedFolder*, std::shared_ptr<kernel::OpenedFolder>> placedFolders;
    for (auto& work : pending) {
        const auto folder = work.output->folder();
        if (const CipherResult placed = placeCipherOutput(work); placed != CipherResult::Ok) {
            result = placed;
            continue;
        }
        placedFolders.emplace(folder.get(), folder);
    }
    // The new names are made durable before any source goes, so that a power loss never finds
    // a source removed and its output still under the temporary name.
    for (const auto& [key, folder] : placedFolders) {
        if (!folder->sync())
            return CipherResult::WriteError; // sources and outputs both stay
    }
    for (auto& work : pending) {
        if (!work.output)
            continue;
        if (const CipherResult finished = finishCipherInput(work); finished != CipherResult::Ok)
            result = finished;
    }
    return result;
}

} // namespace kv
