#pragma once

// One plain file <-> "<name>.kvenc" beside it. Layout: E(check value) | IV (or its first L
// bytes when L <= 16) | AES-256-CBC with ciphertext stealing (CS2). Always L + 32 bytes.

#include "app/crypto/TemporaryOutput.h"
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

enum class CipherResult : int {
    Ok = 0,
    WriteError = 1,
    ReadError = 2,
    WrongPassword = 3,
    DeleteFailed = 4,
    PathTooLong = 5, // the name with ".kvenc" does not fit the handheld's 260 code units
    OutputExists = 6, // another file holds the output's name; it is kept and nothing changed
    InputChanged = 7, // the input was written or replaced while it was read; it is kept, the output dropped
};

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void onBytes(std::uint64_t count) = 0; // bytes just read from the input
};

inline constexpr std::u16string_view encryptedExtension = u".kvenc";

// Neither operation ever replaces an existing file other than its own input (OutputExists),
// except that a decryption whose plain file already holds exactly the decrypted bytes (a run
// cut short after its output was in place) just removes the encrypted file.
CipherResult encryptFile(std::u16string_view plainPath, const Digest& digest, ProgressSink* sink);
// `plainPath` is the name without ".kvenc"; the input read is plainPath + ".kvenc".
enum class EncryptedInput { remove, keep };
CipherResult decryptFile(std::u16string_view plainPath, const Digest& digest, ProgressSink* sink,
    EncryptedInput afterwards = EncryptedInput::remove);
// Whether `digest` opens plainPath + ".kvenc" (Ok, WrongPassword, ReadError, PathTooLong); changes nothing.
CipherResult checkPassword(std::u16string_view plainPath, const Digest& digest);

// The steps encryptFile and decryptFile are made of, shared with CipherBatch, which makes the
// outputs of many files durable with one flush.
enum class CipherDirection { encrypt, decrypt };
std::u16string encryptedPathFor(std::u16string_view plainPath);

// One file between the writing of its output and the removal of its input.
struct CipherWork {
    CipherDirection direction = CipherDirection::encrypt;
    std::u16string plainPath;
    kernel::FileIdentity input; // as it was read; the input is removed only while it still is
    std::unique_ptr<TemporaryOutput> output;
    std::uint64_t outputBytes = 0;
    EncryptedInput afterDecryption = EncryptedInput::remove;
};

// Checks the paths, the output's name (and for decryption the password), then writes the output
// under its temporary name, durable when asked. Changes no visible file.
CipherResult writeCipherOutput(CipherWork& work, const Digest& digest, ProgressSink* sink, bool durable);
// Moves the written output into place when the input is still what was read. The caller then
// makes the folder durable before finishCipherInput.
CipherResult placeCipherOutput(CipherWork& work);
// The last step, once the output's name is durable: removes the input when it is still what was
// read. An encryption whose plain file cannot be removed, or changed meanwhile, takes its output
// away again (DeleteFailed, InputChanged); a decryption keeps its plain file when the encrypted
// one cannot be removed.
CipherResult finishCipherInput(CipherWork& work);

CipherResult encryptStream(
    kernel::Stream& in, kernel::Stream& out, const AesContext& context, ProgressSink* sink);
CipherResult decryptStream(
    kernel::Stream& in, kernel::Stream& out, const AesContext& context, ProgressSink* sink);

} // namespace kv
