#pragma once

// One plain file <-> "<name>.kvenc" beside it. Layout: E(check value) | IV (or its first L
// bytes when L <= 16) | AES-256-CBC with ciphertext stealing (CS2). Always L + 32 bytes.

#include "app/settings/PasswordStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

namespace kernel {
    class Stream;
}
class AesContext;
class TemporaryOutput;

enum class CipherResult : int {
    Ok = 0,
    WriteError = 1,
    ReadError = 2,
    WrongPassword = 3,
    DeleteFailed = 4,
    PathTooLong = 5, // the name with ".kvenc" does not fit the handheld's 260 code units
};

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void onBytes(std::uint64_t count) = 0; // bytes just read from the input
};

inline constexpr std::u16string_view encryptedExtension = u".kvenc";

CipherResult encryptFile(std::u16string_view plainPath, const Digest& digest, ProgressSink* sink);
// `plainPath` is the name without ".kvenc"; the input read is plainPath + ".kvenc".
CipherResult decryptFile(std::u16string_view plainPath, const Digest& digest, ProgressSink* sink);
// Whether `digest` opens plainPath + ".kvenc" (Ok, WrongPassword, ReadError, PathTooLong); changes nothing.
CipherResult checkPassword(std::u16string_view plainPath, const Digest& digest);

// The steps encryptFile and decryptFile are made of, shared with CipherBatch, which makes the
// outputs of many files durable with one flush.
enum class CipherDirection { encrypt, decrypt };
std::u16string encryptedPathFor(std::u16string_view plainPath);
// Checks the paths (and for decryption the password), then writes the output under its hidden
// temporary name. Makes nothing durable and changes no visible file. On Ok, `output` holds it.
CipherResult writeCipherOutput(CipherDirection direction, std::u16string_view plainPath, const Digest& digest,
    ProgressSink* sink, std::unique_ptr<TemporaryOutput>& output);
// The last step, once the output is durable and in place: removes the input. An encryption
// whose plain file cannot be removed removes its output again (DeleteFailed); a decryption
// keeps its plain file even when the encrypted one stays.
CipherResult removeCipherInput(CipherDirection direction, std::u16string_view plainPath);

CipherResult encryptStream(
    kernel::Stream& in, kernel::Stream& out, const AesContext& context, ProgressSink* sink);
CipherResult decryptStream(
    kernel::Stream& in, kernel::Stream& out, const AesContext& context, ProgressSink* sink);

} // namespace kv
