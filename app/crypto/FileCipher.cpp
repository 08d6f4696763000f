/*
 * Turns a plain file into its encrypted form and back, replacing one with the other so that a
 * failure leaves the input in place. The encrypted form is an encrypted check block, the initial
 * value and the CBC ciphertext, with ciphertext stealing making it exactly 32 bytes longer than
 * the plain file. A CipherWork passes through writeCipherOutput(), placeCipherOutput() and
 * finishCipherInput() in that order, and the folder must be synced between the last two. Single
 * files go through all steps at once, while a batch runs each step over many works.
 */
#include "app/crypto/FileCipher.h"

#include "app/crypto/AesContext.h"
#include "app/crypto/IvSource.h"
#include "app/crypto/KeyMaterial.h"
#include "app/crypto/PiecePipeline.h"
#include "app/crypto/StreamSweep.h"
#include "app/crypto/TemporaryOutput.h"
#include "platform/kernel/DeviceFiles.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace kv {

namespace {

    constexpr std::size_t block = AesContext::blockSize;

    using Block = std::array<std::uint8_t, block>;

    // The whole file's length, with the stream put back at its start.
    std::optional<std::uint64_t> streamLength(kernel::Stream& stream)
    {
        const auto length = stream.size();
        // An empty file yields a length of 0, which is a valid result and distinct from nullopt.
        if (!length || !stream.seek(0, kernel::Stream::Origin::begin))
            return std::nullopt;
        return length;
    }

    void report(ProgressSink* sink, std::uint64_t count)
    {
        if (sink != nullptr && count != 0)
            sink->onBytes(count);
    }

    bool writeAll(kernel::Stream& out, const std::uint8_t* data, std::size_t size)
    {
        // A size of 0 succeeds without a write, which empty files rely on in both directions. A
        // short write counts as failure.
        return size == 0 || out.write(data, size) == size;
    }

    std::u16string withExtension(std::u16string_view plainPath)
    {
        std::u16string name(plainPath);
        name += encryptedExtension;
        return name;
    }

    bool fitsDevicePath(std::u16string_view plainPath)
    {
        // The longer, encrypted name is measured for both directions, since each operation uses
        // both names. One further unit is kept spare.
        return plainPath.size() + encryptedExtension.size() + 1 <= kernel::maxPathUnits;
    }

    // The password test before any output exists: a wrong password must not create or replace
    // anything. Leaves the stream at its start.
    CipherResult testCheckBlock(kernel::Stream& in, const AesContext& context)
    {
        const auto length = streamLength(in);
        // A file too short to hold the check block is reported as unreadable, not as a wrong
        // password.
        if (!length || *length < block)
            return CipherResult::ReadError;
        Block head {};
        if (in.read(head.data(), head.size()) != head.size() || !in.seek(0, kernel::Stream::Origin::begin))
            return CipherResult::ReadError;
        Block decrypted {};
        if (!context.decryptBlock(head.data(), decrypted.data()) || decrypted != checkValue())
            return CipherResult::WrongPassword;
        return CipherResult::Ok;
    }

    // The direction chosen here must match the stream function called later: encryptStream() and
    // decryptStream() refuse a context set up for the other one.
    void setFileKey(AesContext& context, const Digest& digest, bool forEncryption)
    {
        FileKey key = deriveFileKey(digest);
        if (forEncryption)
            context.setEncryptKey(key.data(), key.size());
        else
            context.setDecryptKey(key.data(), key.size());
        // Writing through a volatile pointer keeps the compiler from dropping the zeroing as
        // stores nobody reads.
        volatile std::uint8_t* bytes = key.data(); // the schedule holds it now; no second copy
        for (std::size_t i = 0; i < key.size(); ++i)
            bytes[i] = 0;
    }

} // namespace

// A failure can leave part of the output already written, so the caller has to discard out unless
// the result is Ok.
CipherResult encryptStream(
    kernel::Stream& in, kernel::Stream& out, const AesContext& context, ProgressSink* sink)
{
    if (context.mode() != (AesContext::blockSize | AesContext::encryptFlag))
        return CipherResult::WriteError;
    const auto length = streamLength(in);
    if (!length)
        return CipherResult::ReadError;

    // The check value is encrypted on its own, outside the chain, so a password can be tested from
    // the first 16 bytes without the initial value.
    Block head {};
    const CheckValue check = checkValue();
    context.encryptBlock(check.data(), head.data());
    InitialValue iv {};
    if (!drawInitialValue(iv) || !writeAll(out, head.data(), head.size()))
        return CipherResult::WriteError;

    // With at most one block of plain text there is no earlier ciphertext block to steal from, so
    // the initial value is shortened instead. A 5-byte file is stored as 16 bytes of check block,
    // 5 of the initial value and 16 of ciphertext, 37 in all.
    if (*length <= block) {
        Block plain {};
        const std::size_t got = in.read(plain.data(), plain.size());
        if (got < *length)
            return CipherResult::ReadError;
        report(sink, got);
        Block cipher {};
        // The loop covers the whole block, so the zero padding after the plain bytes is chained as
        // well.
        for (std::size_t i = 0; i < block; ++i)
            cipher[i] = plain[i] ^ iv[i];
        context.encryptBlock(cipher.data(), cipher.data());
        if (!writeAll(out, iv.data(), got) || !writeAll(out, cipher.data(), cipher.size()))
            return CipherResult::WriteError;
        return CipherResult::Ok;
    }

    if (!writeAll(out, iv.data(), iv.size()))
        return CipherResult::WriteError;
    // The chain value lives outside the callback and carries over from piece to piece, so pieces
    // must be processed in file order. A piece with a tail has to be the last one and hold at
    // least one full block, because the stealing rewrites that block.
    Block chain = iv;
    return pipePieces(in, out, *length, sink, [&](std::uint8_t* data, std::size_t size) {
        const std::size_t blocks = size / block;
        const std::size_t tail = size % block;
        context.encryptCbc(chain.data(), data, data, blocks);
        if (tail != 0) {
            // Ciphertext stealing: the padded tail chained on the last full block X is stored
            // in X's place, followed by the first `tail` bytes of X.
            std::uint8_t* last = data + (blocks - 1) * block;
            std::uint8_t* tailBytes = last + block;
            // The chain now equals X, the last ciphertext block. It is copied first because the
            // next steps overwrite both the chain and X's place in the buffer.
            const Block stolen = chain;
            // XORing just the tail bytes is the same as padding the tail with zeros: the other
            // bytes of X pass through unchanged, which is what lets decryption recover them.
            for (std::size_t i = 0; i < tail; ++i)
                chain[i] ^= tailBytes[i];
            context.encryptBlock(chain.data(), last);
            std::memcpy(tailBytes, stolen.data(), tail);
        }
    });
}

// Tests the check block again by itself, so it does not depend on testCheckBlock() having run. As
// with encryption, out may be incomplete unless the result is Ok.
CipherResult decryptStream(
    kernel::Stream& in, kernel::Stream& out, const AesContext& context, ProgressSink* sink)
{
    if (context.mode() != (AesContext::blockSize | AesContext::decryptFlag))
        return CipherResult::ReadError;
    const auto length = streamLength(in);
    if (!length || *length < block)
        return CipherResult::ReadError;
    Block head {};
    if (in.read(head.data(), head.size()) != head.size())
        return CipherResult::ReadError;
    report(sink, head.size());
    context.decryptBlock(head.data(), head.data());
    if (head != checkValue())
        return CipherResult::WrongPassword;
    if (!in.seek(static_cast<std::int64_t>(block), kernel::Stream::Origin::begin))
        return CipherResult::ReadError;

    const std::uint64_t rest = *length - block;
    // Up to 32 bytes after the check block means at most 16 plain bytes, the short form of
    // encryptStream(). Fewer than 16 cannot hold even the one ciphertext block, so the file is cut
    // off.
    if (rest <= 2 * block) {
        if (rest < block)
            return CipherResult::ReadError;
        std::array<std::uint8_t, 2 * block> stored {};
        const std::size_t got = in.read(stored.data(), stored.size());
        if (got < rest)
            return CipherResult::ReadError;
        report(sink, got);
        // The full ciphertext block is the last 16 bytes, and what precedes it is the shortened
        // initial value. A 37-byte file leaves 21 bytes here, so 5 plain bytes, with the block
        // starting at offset 5. A 32-byte file gives an empty plain file.
        const std::size_t plainLength = got - block;
        Block plain {};
        context.decryptBlock(stored.data() + plainLength, plain.data());
        for (std::size_t i = 0; i < plainLength; ++i)
            plain[i] ^= stored[i];
        return writeAll(out, plain.data(), plainLength) ? CipherResult::Ok : CipherResult::WriteError;
    }

    Block chain {};
    if (in.read(chain.data(), chain.size()) != chain.size())
        return CipherResult::ReadError;
    report(sink, chain.size());
    // At least 17 bytes of ciphertext remain at this point, so a body with a tail also has a full
    // block to undo the stealing with.
    return pipePieces(in, out, *length - 2 * block, sink, [&](std::uint8_t* data, std::size_t size) {
        const std::size_t blocks = size / block;
        const std::size_t tail = size % block;
        if (tail == 0) {
            context.decryptCbc(chain.data(), data, data, blocks);
            return;
        }
        // The last full block is held back, because it was stored out of order. The chain then
        // stays at the ciphertext before it, which the final step needs to decrypt X. For a
        // 20-byte body, blocks is 1 and the count here is 0.
        context.decryptCbc(chain.data(), data, data, blocks - 1);
        // Undo the stealing: the stored last full block decrypts to the padded tail XOR X,
        // whose padding bytes complete X from its stored first `tail` bytes.
        std::uint8_t* last = data + (blocks - 1) * block;
        std::uint8_t* tailBytes = last + block;
        Block padded {};
        context.decryptBlock(last, padded.data());
        Block stolen = padded;
        // X must be rebuilt before the loop below, which replaces its stored bytes with plain
        // text.
        std::memcpy(stolen.data(), tailBytes, tail);
        for (std::size_t i = 0; i < tail; ++i)
            tailBytes[i] ^= padded[i];
        // X decrypts to the last full plain block and goes where the padded tail's ciphertext was,
        // now that padded holds all that was needed from there.
        context.decryptCbc(chain.data(), stolen.data(), last, 1);
    });
}

std::u16string encryptedPathFor(std::u16string_view plainPath)
{
    return withExtension(plainPath);
}

namespace {

    std::u16string inputPathOf(const CipherWork& work)
    {
        return work.direction == CipherDirection::encrypt ? work.plainPath : withExtension(work.plainPath);
    }

    std::u16string outputPathOf(const CipherWork& work)
    {
        return work.direction == CipherDirection::encrypt ? withExtension(work.plainPath) : work.plainPath;
    }

    bool inputUnchanged(const CipherWork& work)
    {
        // The identity is taken afresh from the path, not from the stream that was read, and
        // compared with the one saved by writeCipherOutput().
        return kernel::fileIdentity(inputPathOf(work)) == work.input;
    }

    // Only an output name nobody uses, or for decryption a plain file of the right length that
    // may hold the same bytes, is worth the work of writing an output.
    bool outputNameFree(const CipherWork& work, std::uint64_t outputBytes)
    {
        const auto existing = kernel::fileAttributes(outputPathOf(work));
        if (!existing)
            return true;
        // A match in length just lets the work go ahead; place() later tells an output that is
        // already there from a name taken by something else. Encryption accepts no existing name.
        return work.direction == CipherDirection::decrypt && (*existing & kernel::attributeDirectory) == 0
            && kernel::fileSize(work.plainPath) == outputBytes;
    }

} // namespace

// On Ok the work holds the finished temporary output and the identity of the input it was made
// from; on failure it holds no output, and the later steps then refuse it. With durable false the
// caller has to flush the data before placing it, as CipherBatch does for all its files together.
CipherResult writeCipherOutput(CipherWork& work, const Digest& digest, ProgressSink* sink, bool durable)
{
    // Dropping an earlier output first lets the same work be tried again, which CipherBatch does
    // after a write error.
    work.output.reset();
    if (!fitsDevicePath(work.plainPath))
        return CipherResult::PathTooLong;
    const bool encrypting = work.direction == CipherDirection::encrypt;

    AesContext context;
    setFileKey(context, digest, encrypting);

    auto in = kernel::Stream::open(inputPathOf(work), "rb");
    if (!in)
        return CipherResult::ReadError;
    const auto before = in->identity();
    if (!before)
        return CipherResult::ReadError;
    if (!encrypting) {
        // This comes before the look at the output name, so a wrong password is reported as such
        // even when the output exists.
        if (const CipherResult checked = testCheckBlock(*in, context); checked != CipherResult::Ok)
            return checked;
    }
    // Decryption clamps before subtracting, as the sizes are unsigned: a damaged 20-byte file
    // gives 0 instead of wrapping round, and decryptStream() then rejects it. A 37-byte file gives
    // 5.
    work.outputBytes = encrypting ? before->size + 2 * block
                                  : std::max<std::uint64_t>(before->size, 2 * block) - 2 * block;
    if (!outputNameFree(work, work.outputBytes))
        return CipherResult::OutputExists;
    auto out = std::make_unique<TemporaryOutput>(outputPathOf(work));
    if (!out->isOpen())
        return CipherResult::WriteError;
    in->setReadOnce(true);
    const CipherResult result = encrypting ? encryptStream(*in, out->stream(), context, sink)
                                           : decryptStream(*in, out->stream(), context, sink);
    if (result != CipherResult::Ok)
        return result; // the temporary output is discarded, the input stays
    // A file altered while it was being read may have produced a mixture of old and new bytes, so
    // its output is given up before finish().
    if (in->identity() != before)
        return CipherResult::InputChanged;
    if (!out->finish(before->mode, durable))
        return CipherResult::WriteError;
    work.input = *before;
    work.output = std::move(out);
    return CipherResult::Ok;
}

// On Ok the work keeps its output object, because finishCipherInput() may still have to withdraw
// it. On failure the output is dropped and the input is left alone.
CipherResult placeCipherOutput(CipherWork& work)
{
    if (!work.output)
        return CipherResult::WriteError;
    // In a batch many other files may have been written since this input was read, so it is
    // checked again just before its output takes the final name.
    if (!inputUnchanged(work)) {
        work.output.reset();
        return CipherResult::InputChanged;
    }
    switch (work.output->place()) {
    case TemporaryOutput::Placement::placed:
    // A target that is already there counts as placed, so the work goes on to deal with its input.
    case TemporaryOutput::Placement::alreadyThere:
        return CipherResult::Ok;
    case TemporaryOutput::Placement::targetExists:
        work.output.reset();
        return CipherResult::OutputExists;
    case TemporaryOutput::Placement::failed:
        break;
    }
    work.output.reset();
    return CipherResult::WriteError;
}

// Must run after the output's new name has been synced, since this is the step that removes the
// input.
CipherResult finishCipherInput(CipherWork& work)
{
    if (!work.output)
        return CipherResult::WriteError;
    const auto withdraw = [&work](CipherResult result) {
        work.output->withdraw();
        work.output.reset();
        return result;
    };
    // Whatever happened to the input after its output was placed, it is not the input any more.
    if (!inputUnchanged(work))
        return withdraw(CipherResult::InputChanged);
    if (work.direction == CipherDirection::decrypt) {
        // The result of this deletion is not looked at: the plain file is in place, so a leftover
        // encrypted file does not make decryption fail.
        if (work.afterDecryption == EncryptedInput::remove)
            kernel::deleteFile(inputPathOf(work));
        work.output.reset();
        return CipherResult::Ok;
    }
    // Here a failed deletion does count, because the plain text would remain beside its encrypted
    // copy. The output is taken back and the file stays as it was.
    if (!kernel::deleteFile(work.plainPath))
        return withdraw(CipherResult::DeleteFailed);
    work.output.reset();
    return CipherResult::Ok;
}

namespace {

    CipherResult cipherFile(CipherWork work, const Digest& digest, ProgressSink* sink)
    {
        ScopedStreamSweep sweep;
        if (const CipherResult written = writeCipherOutput(work, digest, sink, true);
            written != CipherResult::Ok)
            return written;
        if (const CipherResult placed = placeCipherOutput(work); placed != CipherResult::Ok)
            return placed;
        // The new name reaches the disk before the input may go: a power loss in between must
        // find at least one of them.
        if (!work.output->folder()->sync()) {
            // The input still exists, so withdrawing the output returns to the state before the
            // call.
            work.output->withdraw();
            return CipherResult::WriteError;
        }
        return finishCipherInput(work);
    }

} // namespace

CipherResult encryptFile(std::u16string_view plainPath, const Digest& digest, ProgressSink* sink)
{
    CipherWork work;
    work.direction = CipherDirection::encrypt;
    work.plainPath = plainPath;
    return cipherFile(std::move(work), digest, sink);
}

// plainPath is the name without the extension in this direction too; the encrypted input's name is
// derived from it. The last argument decides whether that input is removed afterwards.
CipherResult decryptFile(
    std::u16string_view plainPath, const Digest& digest, ProgressSink* sink, EncryptedInput afterwards)
{
    CipherWork work;
    work.direction = CipherDirection::decrypt;
    work.plainPath = plainPath;
    work.afterDecryption = afterwards;
    return cipherFile(std::move(work), digest, sink);
}

// Decrypts just the check block and creates nothing. Ok means that the password fits, not that the
// rest of the file is intact.
CipherResult checkPassword(std::u16string_view plainPath, const Digest& digest)
{
    ScopedStreamSweep sweep;
    if (!fitsDevicePath(plainPath))
        return CipherResult::PathTooLong;
    AesContext context;
    setFileKey(context, digest, false);
    auto in = kernel::Stream::open(withExtension(plainPath), "rb");
    if (!in)
        return CipherResult::ReadError;
    return testCheckBlock(*in, context);
}

} // namespace kv
