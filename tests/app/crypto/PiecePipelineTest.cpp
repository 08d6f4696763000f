/*
 * Runs pipePieces over real files and checks what it returns, how far it read, how much progress
 * it reported and which bytes reached the disk. The tests write an input into a folder made for
 * the running test, open input and output as streams, run the pipeline and, where they look at the
 * output, close it first so that the file has its final content. Sizes are written in terms of
 * pieceSize and overlapFrom, so the cases stay at the same boundaries if those constants change.
 */
#include "app/crypto/PiecePipeline.h"

#include "platform/ipc/UniqueFd.h"
#include "platform/kernel/DeviceFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kv {
namespace {

    namespace fs = std::filesystem;
    using Bytes = std::vector<std::uint8_t>;

    class CountingSink : public ProgressSink {
    public:
        // Adds up, so total is right only if each call reports newly handled bytes and not a
        // running sum.
        void onBytes(std::uint64_t count) override { total += count; }
        std::uint64_t total = 0;
    };

    // Adds the piece's ordinal to every byte, so that pieces transformed or written out of order,
    // twice or not at all show in the output; and notes whether it ran on the calling thread.
    class OrdinalTransform {
    public:
        void operator()(std::uint8_t* data, std::size_t size)
        {
            // Once false it stays false, so one piece handled on another thread is enough to fail
            // the test.
            onCaller = onCaller && std::this_thread::get_id() == caller;
            for (std::size_t i = 0; i < size; ++i)
                data[i] = static_cast<std::uint8_t>(data[i] + ordinal);
            ++ordinal;
        }
        // Works out the result independently of the pipeline, by cutting the body the way the
        // pipeline is expected to and adding each piece's ordinal. An empty body gives no pieces
        // and comes back unchanged.
        static Bytes expected(Bytes bytes)
        {
            std::uint8_t ordinal = 0;
            std::size_t left = bytes.size();
            for (std::size_t at = 0; at < bytes.size(); ++ordinal) {
                // A remainder of up to 16 bytes joins the piece before it. With 2 * pieceSize + 5
                // bytes, the first piece takes pieceSize and the second takes pieceSize + 5; with
                // 21 left over instead of 5, those 21 would form a third piece.
                const std::size_t piece = left <= pieceSize + 16 ? left : pieceSize;
                for (std::size_t i = at; i < at + piece; ++i)
                    bytes[i] = static_cast<std::uint8_t>(bytes[i] + ordinal);
                at += piece;
                left -= piece;
            }
            return bytes;
        }
        std::uint8_t ordinal = 0;
        bool onCaller = true;
        // Taken at construction, so the transform must be created on the thread that calls
        // pipePieces.
        std::thread::id caller = std::this_thread::get_id();
    };

    class PiecePipelineTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // The process id and test name keep test processes running side by side out of each
            // other's folders.
            folder_ = fs::temp_directory_path()
                / ("kv-pipeline-" + std::to_string(::getpid()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::remove_all(folder_);
            fs::create_directories(folder_);
        }
        void TearDown() override { fs::remove_all(folder_); }

        fs::path write(const std::string& name, const Bytes& bytes)
        {
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the file before its path is returned.
            std::ofstream(folder_ / name, std::ios::binary)
                .write(
                    reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            return folder_ / name;
        }
        Bytes read(const std::string& name)
        {
            std::ifstream in(folder_ / name, std::ios::binary);
            return { std::istreambuf_iterator<char>(in), {} };
        }
        static Bytes randomBytes(std::size_t size)
        {
            // Seeded by the size, so a failing case gets the same bytes on the next run.
            std::mt19937 generator(static_cast<unsigned>(size));
            Bytes bytes(size);
            for (auto& byte : bytes)
                byte = static_cast<std::uint8_t>(generator());
            return bytes;
        }

        fs::path folder_;
    };

    TEST_F(PiecePipelineTest, EveryPieceIsTransformedOnceInOrderOnTheCallingThread)
    {
        // One byte below the threshold, exactly on it, and well above it with 21 bytes extra, just
        // over the 16 that expected() merges into the last piece.
        const std::size_t sizes[] = { overlapFrom - 1, overlapFrom, overlapFrom + 2 * pieceSize + 16 + 5 };
        for (const std::size_t size : sizes) {
            SCOPED_TRACE("body of " + std::to_string(size) + " bytes");
            const Bytes plain = randomBytes(size);
            auto in = kernel::Stream::openHost(write("in.bin", plain), "rb");
            auto out = kernel::Stream::openHost(folder_ / "out.bin", "wb");
            ASSERT_TRUE(in && out);
            CountingSink sink;
            OrdinalTransform transform;
            // Passed by reference, because a copy would keep the ordinal and onCaller to itself
            // and the checks below would see the untouched original.
            ASSERT_EQ(pipePieces(*in, *out, size, &sink, std::ref(transform)), CipherResult::Ok);
            ASSERT_TRUE(out->close());
            EXPECT_TRUE(transform.onCaller);
            EXPECT_EQ(sink.total, size);
            EXPECT_EQ(read("out.bin"), OrdinalTransform::expected(plain));
        }
    }

    // A failure in any stage stops the others (the call returns instead of waiting forever, and
    // no more is read than the few buffers in flight hold) and is what the call reports.
    TEST_F(PiecePipelineTest, AFailureInAnyStageEndsTheWholePipeline)
    {
        // The total must stay above inFlightAtMost, or the limits checked below would hold even
        // for a pipeline that read to the end.
        const std::size_t total = 4 * overlapFrom;
        const std::size_t inFlightAtMost = 8 * pieceSize;
        const Bytes plain = randomBytes(total);

        {
            SCOPED_TRACE("reading: the input ends early");
            auto in = kernel::Stream::openHost(
                write("short.bin", Bytes(plain.begin(), plain.begin() + total / 2)), "rb");
            auto out = kernel::Stream::openHost(folder_ / "out.bin", "wb");
            ASSERT_TRUE(in && out);
            CountingSink sink;
            // The call asks for total bytes but the file holds half of them, so running out of
            // input must count as an error and not as a short success.
            EXPECT_EQ(pipePieces(*in, *out, total, &sink, [](std::uint8_t*, std::size_t) {}),
                CipherResult::ReadError);
            EXPECT_LE(sink.total, total / 2);
        }
        {
            SCOPED_TRACE("writing: the output takes nothing");
            auto in = kernel::Stream::openHost(write("in.bin", plain), "rb");
            write("out.bin", {});
            // The empty file has to exist for this read-only open to succeed; writes to the stream
            // then fail.
            auto out = kernel::Stream::openHost(folder_ / "out.bin", "rb");
            ASSERT_TRUE(in && out);
            CountingSink sink;
            EXPECT_EQ(pipePieces(*in, *out, total, &sink, [](std::uint8_t*, std::size_t) {}),
                CipherResult::WriteError);
            EXPECT_LE(sink.total, inFlightAtMost);
            EXPECT_LE(in->tell(), static_cast<std::int64_t>(inFlightAtMost));
        }
        {
            SCOPED_TRACE("transforming: the transformation throws");
            auto in = kernel::Stream::openHost(write("in.bin", plain), "rb");
            auto out = kernel::Stream::openHost(folder_ / "out.bin", "wb");
            ASSERT_TRUE(in && out);
            int pieces = 0;
            EXPECT_THROW(pipePieces(*in, *out, total, nullptr,
                             [&pieces](std::uint8_t*, std::size_t) {
                                 // Pieces 1 and 2 pass and the third throws, so at most two pieces
                                 // can have reached the output.
                                 if (++pieces == 3)
                                     throw std::runtime_error("transformation failed");
                             }),
                std::runtime_error);
            EXPECT_LE(in->tell(), static_cast<std::int64_t>(inFlightAtMost));
            ASSERT_TRUE(out->close());
            EXPECT_LE(fs::file_size(folder_ / "out.bin"), 2 * pieceSize);
        }
    }

    // Pieces of a long body go to the disk past the page cache where the file system allows it,
    // also after a head that leaves the body off a page boundary (the encrypted file's 32
    // bytes): afterwards little of the output sits in the cache, and the bytes are right.
    TEST_F(PiecePipelineTest, ALongBodyIsWrittenPastThePageCache)
    {
        // Opened in the same folder as the output, so it answers for the file system the output
        // will use.
        const ipc::UniqueFd probe(
            ::open((folder_ / "probe").c_str(), O_WRONLY | O_CREAT | O_DIRECT | O_CLOEXEC, 0600));
        if (probe.get() < 0)
            GTEST_SKIP() << "this file system takes no direct writes";
        const std::size_t size = overlapFrom + 3 * pieceSize + 5;
        const Bytes plain = randomBytes(size);
        for (const std::size_t headBytes : { 0, 32 }) {
            SCOPED_TRACE("after a head of " + std::to_string(headBytes) + " bytes");
            const Bytes head(headBytes, 0xAB);
            auto in = kernel::Stream::openHost(write("in.bin", plain), "rb");
            auto out = kernel::Stream::openHost(folder_ / "out.bin", "wb");
            ASSERT_TRUE(in && out);
            if (!head.empty()) {
                ASSERT_EQ(out->write(head.data(), head.size()), head.size());
            }
            ASSERT_EQ(
                pipePieces(*in, *out, size, nullptr, [](std::uint8_t*, std::size_t) {}), CipherResult::Ok);
            ASSERT_TRUE(out->close());

            const std::size_t fileSize = headBytes + size;
            const ipc::UniqueFd written(::open((folder_ / "out.bin").c_str(), O_RDONLY | O_CLOEXEC));
            void* mapped = ::mmap(nullptr, fileSize, PROT_READ, MAP_SHARED, written.get(), 0);
            ASSERT_NE(mapped, MAP_FAILED);
            // One entry per page, rounded up: 4096 bytes need 1 entry, 4097 need 2.
            std::vector<unsigned char> resident((fileSize + 4095) / 4096);
            // Must come before the output is read back, since that read would itself fill the page
            // cache. Mapping the file without touching its pages does not load them.
            ASSERT_EQ(::mincore(mapped, fileSize, resident.data()), 0);
            ::munmap(mapped, fileSize);
            // What may pass through the cache: a first piece that ends the head's page, and the
            // last piece, which holds everything after the whole ones.
            EXPECT_LE(
                std::count(resident.begin(), resident.end(), 1), static_cast<long>(2 * pieceSize / 4096 + 2));
            Bytes expected = head;
            expected.insert(expected.end(), plain.begin(), plain.end());
            EXPECT_EQ(read("out.bin"), expected);
        }
    }

} // namespace
} // namespace kv
