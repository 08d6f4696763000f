#include "app/settings/PasswordStore.h"

#include "app/settings/Sha1.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/ExclusiveTempFile.h"

#include <algorithm>
#include <vector>

namespace kv::PasswordStore {

Digest computeDigest(std::u16string_view password)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * (password.size() + 1));
    for (const char16_t unit : password) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.push_back(0); // the terminating code unit is part of the hashed text
    bytes.push_back(0);

    Sha1 sha;
    sha.update(bytes);
    Digest digest {};
    // A fresh state over a short message cannot be corrupted.
    const Sha1::Words words = *sha.result();
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (std::size_t b = 0; b < 4; ++b)
            digest[i * 4 + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
    }
    std::fill(bytes.begin(), bytes.end(), 0);
    return digest;
}

bool readDigest(Digest& out)
{
    auto stream = kernel::Stream::open(digestFilePath, "rb");
    if (!stream || !stream->seek(0, kernel::Stream::Origin::begin))
        return false;
    Digest read {};
    if (stream->read(read.data(), read.size()) != read.size())
        return false;
    out = read;
    return true;
}

bool writeDigest(std::u16string_view newPassword)
{
    const Digest digest = computeDigest(newPassword);
    // Written beside the digest file and renamed over it, so a crash never leaves a torn digest;
    // a read-only digest file is kept.
    const auto host = kernel::resolveDevicePath(digestFilePath);
    if (!host)
        return false;
    return kernel::replaceFileContent(kernel::OpenedFolder::open(host->parent_path()),
        host->filename().string(), digest, S_IRUSR | S_IWUSR);
}

bool verifyPassword(std::u16string_view typed)
{
    Digest stored {};
    if (!readDigest(stored))
        return false;
    return computeDigest(typed) == stored;
}

void holdDigestFile()
{
    if (auto stream = kernel::Stream::open(digestFilePath, "r+"))
        kernel::holdStream(std::move(stream));
}

} // namespace kv::PasswordStore
