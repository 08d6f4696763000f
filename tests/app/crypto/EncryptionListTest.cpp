/*
 * Tests the stored list of files and folders to encrypt: its exact byte layout, the rules for
 * adding and dropping entries, which files it selects, and the encryption and decryption of
 * everything it names. Files live on a test device, and lists are either built through addEntry or
 * written as bytes and loaded. Bulk operations first collect plain names from the entries and what
 * is on the device, then process those files under a digest. The short-term lock and unlock steps
 * sit on top and use the list's enabled and encrypted flags to decide whether to act.
 */
#include "app/crypto/EncryptionList.h"
#include "app/crypto/ShortTermSteps.h"
#include "common/ListArchive.h"
#include "tests/common/ListTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

    using test::Bytes;
    using Paths = std::vector<std::u16string>;

    // Repeatable contents that depend on the seed: the first byte is 0 for seed 0, 31 for seed 1,
    // 62 for seed 2. The term i >> 7 changes every 128 bytes and breaks the 256-byte period of the
    // multiplication, so misplaced blocks show up. Size 0 gives an empty file.
    Bytes patternBytes(std::size_t size, unsigned seed)
    {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>((i * 167 + seed * 31) ^ (i >> 7));
        return bytes;
    }

    // Holds a fresh device, the path of the list file and two different digests, one used as the
    // right password and one as the wrong one.
    class EncryptionListTest : public ::testing::Test {
    protected:
        test::ListTestDevice device;
        const std::u16string listPath = u"\\Program Files\\Korvalo\\EncListShort.dat";
        const Digest digest = PasswordStore::computeDigest(u"right");
        const Digest otherDigest = PasswordStore::computeDigest(u"wrong");

        void SetUp() override { device.makeFolder(u"\\Program Files\\Korvalo"); }

        void hide(std::u16string_view path)
        {
            // A failed assertion in a helper leaves the helper, not the calling test, though the
            // test is still marked as failed.
            ASSERT_TRUE(kernel::setFileAttributes(path, kernel::attributeHidden));
        }

        // An entry whose file has since gone, as after the user deleted it.
        void addVanished(EncryptionList& list, std::u16string_view path)
        {
            // The file must exist for a moment because addEntry refuses a path that is not there.
            device.write(path, "x");
            ASSERT_GE(list.addEntry(path), 0);
            std::filesystem::remove(device.host(path));
        }

        // The visible file names of a folder, as the user would see them.
        Paths visibleNames(std::u16string_view folder)
        {
            Paths names;
            // The folder must be given with its closing backslash: "\Mixed\" becomes "\Mixed\*".
            // Sub-folders are reported along with files.
            std::u16string pattern(folder);
            pattern += u"*";
            for (const auto& entry : kernel::findFiles(pattern)) {
                if ((entry.attributes & kernel::attributeHidden) == 0)
                    names.push_back(entry.name);
            }
            return names;
        }
    };

    TEST_F(EncryptionListTest, SavesTheExactLayout)
    {
        EncryptionList list;
        list.setPath(listPath);
        list.setEnabled(1);
        ASSERT_TRUE(list.save());
        // Little-endian layout of an empty list: a two-byte count of 0, then the enabled flag 1
        // and the encrypted flag 0 as four bytes each, 10 bytes in all.
        EXPECT_EQ(device.read(listPath), (Bytes { 0x00, 0x00, 0x01, 0, 0, 0, 0x00, 0, 0, 0 }));

        device.write(u"\\a", "x");
        ASSERT_EQ(list.addEntry(u"\\a"), 0);
        list.setEncrypted(1);
        ASSERT_TRUE(list.save());
        // With one entry: count 1, the marker FF FE FF, the length 2 in characters rather than
        // bytes, the two UTF-16 units of "\a", then both flags. That makes 2 + 3 + 1 + 4 + 8 = 18
        // bytes.
        EXPECT_EQ(device.read(listPath),
            (Bytes {
                0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x02, 0x5C, 0x00, 0x61, 0x00, 0x01, 0, 0, 0, 0x01, 0, 0, 0 }));

        // A second object shows that the values come back from the file and not from memory.
        EncryptionList loaded;
        loaded.setPath(listPath);
        ASSERT_TRUE(loaded.load());
        ASSERT_EQ(loaded.count(), 1);
        EXPECT_EQ(loaded.at(0), u"\\a");
        EXPECT_TRUE(loaded.isEnabled());
        EXPECT_TRUE(loaded.isEncrypted());

        // Without a path there is nowhere to write, and save reports that as a failure.
        EncryptionList unnamed;
        EXPECT_FALSE(unnamed.save());
    }

    TEST_F(EncryptionListTest, FlagsOfAnEmptyListAreNotRead)
    {
        struct Case {
            const char* what;
            Bytes bytes;
        };
        // An empty list may end after its two-byte count. When flags do follow, as zeros here,
        // they are ignored.
        const Case cases[] = {
            { "flags present", { 0x00, 0x00, 0x00, 0, 0, 0, 0x00, 0, 0, 0 } },
            { "count only", { 0x00, 0x00 } },
        };
        for (const auto& c : cases) {
            device.write(listPath, c.bytes);
            EncryptionList list;
            list.setPath(listPath);
            // Both flags are set before loading, so taking the zeros from the file would turn them
            // off and be noticed.
            list.setEnabled(1);
            list.setEncrypted(1);
            ASSERT_TRUE(list.load()) << c.what;
            EXPECT_EQ(list.count(), 0) << c.what;
            EXPECT_TRUE(list.isEnabled()) << c.what;
            EXPECT_TRUE(list.isEncrypted()) << c.what;
        }
    }

    TEST_F(EncryptionListTest, MalformedFilesAreRefusedAndTheListStaysAsItWas)
    {
        struct Case {
            const char* what;
            Bytes bytes;
        };
        // Each case breaks one rule. A list with an entry needs both flags in full, unlike an
        // empty one. The length 0x40 asks for 64 characters, or 128 bytes, where 10 are left. The
        // absurd count claims far more entries than 18 bytes can hold, so it must not be trusted
        // for a loop or an allocation. The last two lack the FF FE FF marker before the string.
        const Case cases[] = {
            { "empty file", {} },
            { "one byte", { 0x01 } },
            { "entry without flags", { 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x02, 0x5C, 0x00, 0x61, 0x00 } },
            { "second flag cut",
                { 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x02, 0x5C, 0x00, 0x61, 0x00, 1, 0, 0, 0, 1, 0 } },
            { "string past the end",
                { 0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x40, 0x5C, 0x00, 1, 0, 0, 0, 1, 0, 0, 0 } },
            { "absurd count",
                { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0, 0 } },
            { "8-bit string", { 0x01, 0x00, 0x02, 0x5C, 0x61, 1, 0, 0, 0, 1, 0, 0, 0 } },
            { "bad marker",
                { 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x02, 0x5C, 0x00, 0x61, 0x00, 1, 0, 0, 0, 1, 0, 0, 0 } },
        };
        device.write(u"\\Keep\\me.txt", "x");
        for (const auto& c : cases) {
            device.write(listPath, c.bytes);
            EncryptionList list;
            list.setPath(listPath);
            // The list starts with an entry and one flag set, so a load that changed it before
            // finding the error would be noticed. The file was written above because addEntry
            // needs it to exist.
            ASSERT_EQ(list.addEntry(u"\\Keep\\me.txt"), 0);
            list.setEnabled(1);
            EXPECT_FALSE(list.load()) << c.what;
            EXPECT_EQ(list.count(), 1) << c.what;
            EXPECT_EQ(list.at(0), u"\\Keep\\me.txt") << c.what;
            EXPECT_TRUE(list.isEnabled()) << c.what;
            // Several of the refused files carry an encrypted flag of 1; none of it may reach the
            // list.
            EXPECT_FALSE(list.isEncrypted()) << c.what;
            EXPECT_EQ(device.read(listPath), c.bytes) << c.what << ": a refused file is not rewritten";
        }
        EncryptionList missing;
        missing.setPath(u"\\Program Files\\Korvalo\\None.dat");
        EXPECT_FALSE(missing.load());
    }

    // addEntry returns the index of the entry, new or already present, or -1 when the path does
    // not exist. Adding a folder can remove entries, so indexes obtained earlier may no longer
    // fit.
    TEST_F(EncryptionListTest, AddEntryRules)
    {
        device.write(u"\\Docs\\a.txt", "a");
        device.write(u"\\Docs\\b.txt", "b");
        device.write(u"\\Docs\\Sub\\c.txt", "c");
        device.write(u"\\Other\\d.txt", "d");

        EncryptionList list;
        EXPECT_EQ(list.addEntry(u"\\Docs\\a.txt"), 0);
        EXPECT_EQ(list.addEntry(u"Docs\\b.txt"), 1) << "a leading backslash is added";
        EXPECT_EQ(list.at(1), u"\\Docs\\b.txt");
        EXPECT_EQ(list.addEntry(u"\\Docs\\Sub\\c.txt"), 2);
        EXPECT_EQ(list.addEntry(u"\\Other\\d.txt"), 3);
        EXPECT_EQ(list.addEntry(u"\\Docs\\a.txt"), 0) << "the same path twice gives the first index";
        EXPECT_EQ(list.addEntry(u"\\Docs\\missing.txt"), -1);
        EXPECT_EQ(list.addEntry(u"\\Nowhere\\"), -1);
        EXPECT_EQ(list.count(), 4);

        // The folder takes over the files directly inside it; its sub-folder's file stays listed.
        const auto entries = [&list] {
            Paths all;
            for (int i = 0; i < list.count(); ++i)
                all.push_back(list.at(i));
            return all;
        };
        // "a.txt" and "b.txt" at 0 and 1 are removed, the other two move down to 0 and 1, and the
        // folder is appended at 2.
        EXPECT_EQ(list.addEntry(u"\\Docs\\"), 2);
        EXPECT_EQ(entries(), (Paths { u"\\Docs\\Sub\\c.txt", u"\\Other\\d.txt", u"\\Docs\\" }));
        EXPECT_EQ(list.addEntry(u"\\Docs\\"), 2);
        // Again index 2: "c.txt" at 0 goes, the remaining two move down, and the sub-folder is
        // appended. A listed parent folder does not stand in for its sub-folder.
        EXPECT_EQ(list.addEntry(u"\\Docs\\Sub\\"), 2);
        EXPECT_EQ(entries(), (Paths { u"\\Other\\d.txt", u"\\Docs\\", u"\\Docs\\Sub\\" }));

        list.removeEntry(0);
        // An index outside the list is ignored.
        list.removeEntry(99);
        EXPECT_EQ(entries(), (Paths { u"\\Docs\\", u"\\Docs\\Sub\\" }));
    }

    TEST_F(EncryptionListTest, IsCoveredNeedsThePathAndItsFolderListed)
    {
        device.write(u"\\Docs\\a.txt", "a");
        struct Case {
            Paths entries;
            bool covered;
        };
        // Either entry alone is not enough, and the comparison is case-sensitive: "\docs\" does
        // not match "\Docs\".
        const Case cases[] = {
            { { u"\\Docs\\", u"\\Docs\\a.txt" }, true },
            { { u"\\Docs\\" }, false },
            { { u"\\Docs\\a.txt" }, false },
            { { u"\\docs\\", u"\\docs\\a.txt" }, false },
            { {}, false },
        };
        for (const auto& c : cases) {
            EncryptionList candidate;
            // Entries as a loaded file would hold them, without addEntry's checks.
            ListArchiveWriter writer;
            // Same order as a saved list: the strings, then the enabled and the encrypted flag.
            writer.writeStrings(c.entries);
            writer.writeUint32(0);
            writer.writeUint32(0);
            device.write(listPath, writer.bytes());
            candidate.setPath(listPath);
            ASSERT_TRUE(candidate.load());
            EXPECT_EQ(candidate.isCovered(u"\\Docs\\a.txt"), c.covered) << c.entries.size();
        }
    }

    TEST_F(EncryptionListTest, CollectFilesTakesTheFolderOwnVisibleFilesOnly)
    {
        for (const auto* name :
            { u"\\Docs\\a.txt", u"\\Docs\\b.kvenc", u"\\Docs\\c.kvenc.txt", u"\\Docs\\D.KVENC",
                u"\\Docs\\h.txt", u"\\Docs\\Sub\\s.txt", u"\\Single\\f.txt", u"\\Single\\hidden.txt" })
            device.write(name, "x");
        hide(u"\\Docs\\h.txt");
        hide(u"\\Single\\hidden.txt");

        EncryptionList list;
        ASSERT_GE(list.addEntry(u"\\Docs\\"), 0);
        ASSERT_GE(list.addEntry(u"\\Single\\f.txt"), 0);
        ASSERT_GE(list.addEntry(u"\\Single\\hidden.txt"), 0);
        addVanished(list, u"\\Gone.txt");

        // The lower-case ".kvenc" excludes a name wherever it stands, so "c.kvenc.txt" is passed
        // over like "b.kvenc", while "D.KVENC" counts as a plain file. Hidden files are left out
        // even when listed by themselves, and the vanished entry yields nothing.
        EXPECT_EQ(list.collectFiles(CollectMode::encryption),
            (Paths { u"\\Docs\\D.KVENC", u"\\Docs\\a.txt", u"\\Single\\f.txt" }));

        // Decryption looks for the encrypted forms; a missing file entry is found by its ".kvenc" name.
        for (const auto* name : { u"\\Dec\\x.txt.kvenc", u"\\Dec\\y.kvenc", u"\\Dec\\z.kvenc.txt",
                 u"\\Dec\\p.txt", u"\\Dec\\hid.kvenc", u"\\Dec\\Sub\\s.kvenc", u"\\One\\f.txt.kvenc" })
            device.write(name, "x");
        hide(u"\\Dec\\hid.kvenc");
        EncryptionList encrypted;
        ASSERT_GE(encrypted.addEntry(u"\\Dec\\"), 0);
        addVanished(encrypted, u"\\One\\f.txt");
        // The result holds plain names, with the ending removed: "y.kvenc" gives "y". Here
        // ".kvenc" must be at the end, so "z.kvenc.txt" is not taken, nor are plain, hidden or
        // sub-folder files.
        EXPECT_EQ(encrypted.collectFiles(CollectMode::decryption),
            (Paths { u"\\Dec\\x.txt", u"\\Dec\\y", u"\\One\\f.txt" }));
    }

    TEST_F(EncryptionListTest, AFileListedItselfAndThroughItsFolderIsCollectedOnce)
    {
        device.write(u"\\Docs\\a.txt", "a");
        device.write(u"\\Docs\\b.txt", "b");
        // addEntry keeps a file added after its folder; both name the same file.
        EncryptionList list;
        // The order matters: added the other way round, the folder would have replaced the file's
        // entry and there would be no duplicate to test.
        ASSERT_EQ(list.addEntry(u"\\Docs\\"), 0);
        ASSERT_EQ(list.addEntry(u"\\Docs\\b.txt"), 1);
        EXPECT_EQ(list.collectFiles(CollectMode::encryption), (Paths { u"\\Docs\\a.txt", u"\\Docs\\b.txt" }));
        EXPECT_EQ(list.encryptAll(digest), CipherResult::Ok);
        // Both routes must also meet in one name after encryption, when the file is found by its
        // encrypted form; a second pass over the same file would find nothing to decrypt.
        EXPECT_EQ(list.collectFiles(CollectMode::decryption), (Paths { u"\\Docs\\a.txt", u"\\Docs\\b.txt" }));
        EXPECT_EQ(list.decryptAll(digest), CipherResult::Ok);
        EXPECT_EQ(device.read(u"\\Docs\\b.txt"), (Bytes { 'b' }));
    }

    TEST_F(EncryptionListTest, LoadDropsOnlyEntriesThatCanNeverComeBack)
    {
        device.write(u"\\Docs\\enc.txt.kvenc", "x");
        device.write(u"\\Docs\\here.txt", "x");
        device.write(u"\\file.bin", "x");
        // The one entry to go is "\file.bin\x": its parent is a file, so nothing can exist under
        // it. A missing file stays, whether its folder is there or, like "\Card", absent.
        // "\Docs\enc.txt" stays with just its encrypted form present, and "\file.bin\y\" stays
        // because it names a folder.
        const Paths entries { u"\\gone.txt", u"\\Docs\\gone.txt", u"\\Card\\gone.txt", u"\\file.bin\\x",
            u"\\Docs\\enc.txt", u"\\Docs\\here.txt", u"\\file.bin\\y\\" };
        ListArchiveWriter writer;
        writer.writeStrings(entries);
        writer.writeUint32(1);
        writer.writeUint32(1);
        device.write(listPath, writer.bytes());

        EncryptionList list;
        list.setPath(listPath);
        ASSERT_TRUE(list.load());
        const Paths kept { u"\\gone.txt", u"\\Docs\\gone.txt", u"\\Card\\gone.txt", u"\\Docs\\enc.txt",
            u"\\Docs\\here.txt", u"\\file.bin\\y\\" };
        Paths loaded;
        for (int i = 0; i < list.count(); ++i)
            loaded.push_back(list.at(i));
        EXPECT_EQ(loaded, kept);

        // The flags were both 1 in the loaded file and must survive the rewriting.
        ListArchiveWriter expected;
        expected.writeStrings(kept);
        expected.writeUint32(1);
        expected.writeUint32(1);
        EXPECT_EQ(device.read(listPath), expected.bytes()) << "the shorter list is written back";

        // Nothing dropped: the file is left alone, trailing byte included.
        Bytes withTrailer = expected.bytes();
        // The extra byte after the flags is tolerated by load. It also serves as a tracer: writing
        // the list back would remove it.
        withTrailer.push_back(0xAA);
        device.write(listPath, withTrailer);
        ASSERT_TRUE(list.load());
        EXPECT_EQ(device.read(listPath), withTrailer);
    }

    // Adds a folder of files, listed as a single entry, and keeps each file's original bytes to
    // compare with after a round trip.
    class EncryptionRoundTripTest : public EncryptionListTest {
    protected:
        // A folder of awkward sizes, with a sub-folder and a hidden file that must be left alone.
        void SetUp() override
        {
            // This override replaces the base version, so it has to call it to get the folder for
            // the list file.
            EncryptionListTest::SetUp();
            // Empty, shorter than a 16-byte block, exactly one block, one byte over, and two
            // longer files. The position is also the seed and the index in originals, and tests
            // use fixed indexes: 1 is the 5-byte file, 2 the 16-byte one, 5 the largest.
            const std::size_t sizes[] = { 0, 5, 16, 17, 4096, 100 * 1024 };
            for (unsigned i = 0; i < std::size(sizes); ++i) {
                const std::u16string name
                    = u"\\Mixed\\file" + kernel::toUtf16(std::to_string(sizes[i])) + u".bin";
                originals.emplace_back(name, patternBytes(sizes[i], i));
                device.write(name, originals.back().second);
            }
            device.write(u"\\Mixed\\Sub\\inner.txt", "inner");
            device.write(u"\\Mixed\\hidden.txt", "hidden");
            hide(u"\\Mixed\\hidden.txt");
            ASSERT_EQ(list.addEntry(u"\\Mixed\\"), 0);
        }

        void expectOriginals()
        {
            for (const auto& [name, bytes] : originals)
                EXPECT_EQ(device.read(name), bytes) << kernel::toUtf8(name);
            EXPECT_EQ(device.read(u"\\Mixed\\Sub\\inner.txt"), (Bytes { 'i', 'n', 'n', 'e', 'r' }));
            EXPECT_EQ(device.read(u"\\Mixed\\hidden.txt"), (Bytes { 'h', 'i', 'd', 'd', 'e', 'n' }));
            // The complete listing also proves that no visible ".kvenc" or temporary file is left
            // behind. Names are ordered by character, so "file102400" comes before "file16".
            EXPECT_EQ(visibleNames(u"\\Mixed\\"),
                (Paths { u"Sub", u"file0.bin", u"file102400.bin", u"file16.bin", u"file17.bin",
                    u"file4096.bin", u"file5.bin" }));
        }

        std::vector<std::pair<std::u16string, Bytes>> originals;
        EncryptionList list;
    };

    TEST_F(EncryptionRoundTripTest, EncryptAllThenDecryptAllRestoresEveryByte)
    {
        ASSERT_EQ(list.encryptAll(digest), CipherResult::Ok);
        for (const auto& [name, bytes] : originals) {
            EXPECT_FALSE(device.exists(name)) << kernel::toUtf8(name);
            // The 32 extra bytes are the same for every size, so there is no padding: 0 becomes
            // 32, 5 becomes 37 and 17 becomes 49.
            EXPECT_EQ(kernel::fileSize(name + u".kvenc"), bytes.size() + 32) << kernel::toUtf8(name);
        }
        EXPECT_TRUE(device.exists(u"\\Mixed\\hidden.txt"));
        EXPECT_TRUE(device.exists(u"\\Mixed\\Sub\\inner.txt"));
        // The folder now holds encrypted names, which collection for encryption passes over.
        // Having nothing to do counts as success.
        EXPECT_EQ(list.encryptAll(digest), CipherResult::Ok) << "nothing is encrypted twice";

        ASSERT_EQ(list.decryptAll(digest), CipherResult::Ok);
        expectOriginals();
    }

    TEST_F(EncryptionRoundTripTest, AWrongPasswordStopsDecryptionAndLosesNothing)
    {
        // file0 is encrypted under the other password and comes first; the rest under the right one.
        EncryptionList first;
        ASSERT_EQ(first.addEntry(originals[0].first), 0);
        ASSERT_EQ(first.encryptAll(otherDigest), CipherResult::Ok);
        // The first file has no plain form any more, so this pass skips it and leaves it under the
        // other digest.
        ASSERT_EQ(list.encryptAll(digest), CipherResult::Ok);

        // The first file is empty, so a wrong password must be recognised without any content to
        // judge by.
        EXPECT_EQ(list.decryptAll(digest), CipherResult::WrongPassword);
        for (const auto& [name, bytes] : originals) {
            EXPECT_FALSE(device.exists(name))
                << kernel::toUtf8(name) << ": the loop stopped at the first file";
            EXPECT_TRUE(device.exists(name + u".kvenc")) << kernel::toUtf8(name);
        }

        // Each digest opens its own files. Once the first file is plain again, the second call no
        // longer collects it and meets no wrong password.
        ASSERT_EQ(first.decryptAll(otherDigest), CipherResult::Ok);
        ASSERT_EQ(list.decryptAll(digest), CipherResult::Ok);
        expectOriginals();
    }

    TEST_F(EncryptionRoundTripTest, ReencryptAllMovesFilesToTheNewPassword)
    {
        ASSERT_EQ(list.encryptAll(otherDigest), CipherResult::Ok);
        // The old digest comes first, the new one second; swapping them would fail on files still
        // under the old password.
        ASSERT_EQ(list.reencryptAll(otherDigest, digest), CipherResult::Ok);
        // Failing with the old digest shows that the files really moved. It leaves them encrypted,
        // so the next call can still open them.
        EXPECT_EQ(list.decryptAll(otherDigest), CipherResult::WrongPassword);
        ASSERT_EQ(list.decryptAll(digest), CipherResult::Ok);
        expectOriginals();
    }

    TEST_F(EncryptionRoundTripTest, FailuresAreReportedAndTheOtherFilesStillDone)
    {
        // A read-only file cannot be removed after encryption, so it stays plain.
        ASSERT_TRUE(kernel::setFileAttributes(originals[2].first, kernel::attributeReadOnly));
        // One failure decides the overall result even though other files succeed, so a result
        // other than Ok does not mean that nothing was encrypted.
        EXPECT_EQ(list.encryptAll(digest), CipherResult::DeleteFailed);
        EXPECT_TRUE(device.exists(originals[2].first));
        // The encrypted copy is taken away again; otherwise the same file would exist in both
        // forms.
        EXPECT_FALSE(device.exists(originals[2].first + u".kvenc"));
        EXPECT_TRUE(device.exists(originals[5].first + u".kvenc")) << "later files are still tried";
        // The read-only file is still plain and has no encrypted form, so decryption does not
        // collect it and reports no error.
        ASSERT_EQ(list.decryptAll(digest), CipherResult::Ok);
        ASSERT_TRUE(kernel::setFileAttributes(originals[2].first, kernel::attributeNormal));
        expectOriginals();
    }

    TEST_F(EncryptionRoundTripTest, ShortTermStepsFollowTheFlags)
    {
        list.setPath(listPath);
        struct Case {
            const char* what;
            bool enabled;
            bool encrypted;
            bool withDigest;
            bool lock; // lock step, else unlock step
            bool filesEncryptedAfter;
            bool encryptedAfter;
            bool saved;
        };
        // The lock step acts when the list is enabled, not yet marked encrypted, and a digest is
        // given. The second case shows that it goes by the flag and not by the files: they are
        // plain, yet nothing is encrypted.
        const Case cases[] = {
            { "lock", true, false, true, true, true, true, true },
            { "lock when already encrypted", true, true, true, true, false, true, false },
            { "lock when disabled", false, false, true, true, false, false, false },
            { "lock without a digest", true, false, false, true, false, false, false },
        };
        for (const auto& c : cases) {
            // Removing the list file first makes its existence afterwards tell whether this case
            // saved it.
            std::filesystem::remove(device.host(listPath));
            list.setEnabled(c.enabled);
            list.setEncrypted(c.encrypted);
            // Doing nothing also returns Ok, so the checks below have to look at the files and the
            // flag.
            ASSERT_EQ(lockShortTermList(list, c.withDigest ? &digest : nullptr), CipherResult::Ok) << c.what;
            EXPECT_EQ(device.exists(originals[1].first + u".kvenc"), c.filesEncryptedAfter) << c.what;
            EXPECT_EQ(list.isEncrypted(), c.encryptedAfter) << c.what;
            EXPECT_EQ(device.exists(listPath), c.saved) << c.what;
            if (c.filesEncryptedAfter) {
                // Loads the stored list separately, because the flag must be on the device as well
                // as in memory.
                EncryptionList saved;
                saved.setPath(listPath);
                ASSERT_TRUE(saved.load());
                EXPECT_TRUE(saved.isEncrypted()) << c.what;
                // The unlock step brings them back; without a digest or when disabled it does nothing.
                list.setEnabled(0);
                EXPECT_EQ(unlockShortTermList(list, &digest), CipherResult::Ok);
                EXPECT_TRUE(list.isEncrypted());
                list.setEnabled(1);
                EXPECT_EQ(unlockShortTermList(list, nullptr), CipherResult::Ok);
                EXPECT_TRUE(list.isEncrypted());
                EXPECT_TRUE(device.exists(originals[1].first + u".kvenc"));
                EXPECT_EQ(unlockShortTermList(list, &digest), CipherResult::Ok);
                EXPECT_FALSE(list.isEncrypted());
                ASSERT_TRUE(saved.load());
                EXPECT_FALSE(saved.isEncrypted());
                expectOriginals();
            }
        }
    }

    TEST_F(EncryptionRoundTripTest, UnlockWithAWrongDigestKeepsTheFilesEncrypted)
    {
        list.setPath(listPath);
        list.setEnabled(1);
        ASSERT_EQ(lockShortTermList(list, &digest), CipherResult::Ok);
        EXPECT_EQ(unlockShortTermList(list, &otherDigest), CipherResult::WrongPassword);
        // The encrypted flag is cleared although decryption failed, so after such an unlock the
        // flag does not tell whether encrypted files remain.
        EXPECT_FALSE(list.isEncrypted());
        for (const auto& [name, bytes] : originals)
            EXPECT_TRUE(device.exists(name + u".kvenc")) << kernel::toUtf8(name);
        // decryptAll goes by the encrypted files it finds and not by the flag, so the right digest
        // still restores everything.
        ASSERT_EQ(list.decryptAll(digest), CipherResult::Ok);
        expectOriginals();
    }

} // namespace
} // namespace kv
