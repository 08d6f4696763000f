// Encrypted files come from storage cards and PCs: any bytes must give a clear result, and a
// file that passes the password test must decrypt to exactly its implied length.
//
// The first input byte chooses whether a correct check block is put in front of the rest, so
// that the fuzzer reaches the body decoding without having to forge AES.

#include "app/crypto/AesContext.h"
#include "app/crypto/FileCipher.h"
#include "app/crypto/KeyMaterial.h"
#include "platform/kernel/DeviceFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Fixture {
    Fixture()
    {
        const fs::path folder = fs::temp_directory_path();
        input = folder / ("kv-fuzz-decrypt-in-" + std::to_string(::getpid()));
        output = folder / ("kv-fuzz-decrypt-out-" + std::to_string(::getpid()));
        const kv::FileKey key = kv::deriveFileKey(kv::PasswordStore::computeDigest(u"fuzz"));
        decryptor.setDecryptKey(key.data(), key.size());
        encryptor.setEncryptKey(key.data(), key.size());
        const kv::CheckValue check = kv::checkValue();
        encryptor.encryptBlock(check.data(), checkBlock.data());
    }
    ~Fixture()
    {
        std::error_code ignored;
        fs::remove(input, ignored);
        fs::remove(output, ignored);
    }

    fs::path input;
    fs::path output;
    kv::AesContext decryptor;
    kv::AesContext encryptor;
    std::array<std::uint8_t, 16> checkBlock {};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    if (size == 0)
        return 0;
    const bool withCheckBlock = (data[0] & 1) != 0;
    {
        std::ofstream file(fixture.input, std::ios::binary | std::ios::trunc);
        if (withCheckBlock)
            file.write(reinterpret_cast<const char*>(fixture.checkBlock.data()), 16);
        file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const std::uint64_t length = (size - 1) + (withCheckBlock ? 16 : 0);

    auto in = kv::kernel::Stream::openHost(fixture.input, "rb");
    auto out = kv::kernel::Stream::openHost(fixture.output, "wb");
    if (!in || !out)
        std::abort();
    const kv::CipherResult result = kv::decryptStream(*in, *out, fixture.decryptor, nullptr);
    out->close();
    in->close();

    if (result == kv::CipherResult::Ok) {
        // Ok needs the check block and at least one cipher block; the plain length is implied.
        if (length < 32 || fs::file_size(fixture.output) != length - 32)
            std::abort();
    } else if (result == kv::CipherResult::WrongPassword) {
        if (withCheckBlock || fs::file_size(fixture.output) != 0)
            std::abort();
    } else if (result != kv::CipherResult::ReadError) {
        std::abort();
    }
    return 0;
}
