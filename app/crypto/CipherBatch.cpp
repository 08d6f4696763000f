#include "app/crypto/CipherBatch.h"

#include "app/crypto/StreamSweep.h"
#include "app/crypto/TemporaryOutput.h"
#include "platform/kernel/DeviceFiles.h"

#include <algorithm>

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

CipherResult CipherBatch::add(
    CipherDirection direction, std::u16string_view plainPath, const Digest& digest, ProgressSink* sink)
{
    // Two pending files must not claim one name (one's output being the other's temporary
    // name): the pending ones are finished first.
    const std::u16string finalPath
        = direction == CipherDirection::encrypt ? encryptedPathFor(plainPath) : std::u16string(plainPath);
    const std::u16string temporaryKey = sameFileKey(TemporaryOutput::temporaryNameFor(plainPath));
    const std::u16string finalKey = sameFileKey(finalPath);
    if (claimed_.contains(temporaryKey) || claimed_.contains(finalKey))
        commit();

    ScopedStreamSweep sweep;
    std::unique_ptr<TemporaryOutput> out;
    const CipherResult written = writeCipherOutput(direction, plainPath, digest, sink, out);
    if (written != CipherResult::Ok)
        return written;
    if (!out->closeUncommitted())
        return CipherResult::WriteError;
    pending_.push_back({ direction, std::u16string(plainPath), out->temporaryPath() });
    claimed_.insert(temporaryKey);
    claimed_.insert(finalKey);
    return CipherResult::Ok;
}

CipherResult CipherBatch::commit()
{
    if (pending_.empty())
        return CipherResult::Ok;
    const std::vector<Pending> pending = std::move(pending_);
    pending_.clear();
    claimed_.clear();

    // One flush per file system; the folders of the outputs name them.
    std::set<std::u16string> folderKeys;
    std::vector<std::u16string> folders;
    for (const auto& file : pending) {
        const std::u16string_view folder
            = std::u16string_view(file.temporaryPath).substr(0, file.temporaryPath.rfind(u'\\') + 1);
        if (folderKeys.insert(sameFileKey(folder)).second)
            folders.emplace_back(folder);
    }
    if (!kernel::syncFileSystems(folders)) {
        // Not known to be durable: nothing may replace a source.
        for (const auto& file : pending)
            kernel::deleteFile(file.temporaryPath);
        return CipherResult::WriteError;
    }

    CipherResult result = CipherResult::Ok;
    std::vector<const Pending*> placedFiles;
    std::set<std::u16string> placedNames;
    for (const auto& file : pending) {
        const bool encrypting = file.direction == CipherDirection::encrypt;
        const std::u16string finalPath = encrypting ? encryptedPathFor(file.plainPath) : file.plainPath;
        if (!TemporaryOutput::moveIntoPlace(file.temporaryPath, finalPath)) {
            result = CipherResult::WriteError;
            continue;
        }
        placedFiles.push_back(&file);
        placedNames.insert(sameFileKey(finalPath));
    }
    // The new names are made durable before any source goes, so that a power loss never finds
    // a source removed and its output still under the temporary name.
    if (!kernel::syncFileSystems(folders))
        return CipherResult::WriteError; // sources and outputs both stay

    for (const Pending* file : placedFiles) {
        // A name one file's output took may be another file's input (encrypting "a" and
        // "a.kvenc" together): that input is gone already, and what is there now must stay.
        const std::u16string inputPath = file->direction == CipherDirection::encrypt
            ? file->plainPath
            : encryptedPathFor(file->plainPath);
        if (placedNames.contains(sameFileKey(inputPath)))
            continue;
        if (const CipherResult removed = removeCipherInput(file->direction, file->plainPath);
            removed != CipherResult::Ok)
            result = removed;
    }
    return result;
}

} // namespace kv
