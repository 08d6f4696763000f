#pragma once

// One plain file <-> "<name>.kvenc" beside it. Layout: E(check value) | IV (or its first L
// bytes when L <= 16) | AES-256-CBC with ciphertext stealing (CS2). Always L + 32 bytes.

#include "app/settings/PasswordStore.h"

#include <cstdint>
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

CipherResult encryptStream(
    kernel::Stream& in, kernel::Stream& out, const AesContext& context, ProgressSink* sink);
CipherResult decryptStream(
    kernel::Stream& in, kernel::Stream& out, const AesContext& context, ProgressSink* sink);

} // namespace kv
