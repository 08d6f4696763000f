// encryptAll over a folder of 1,000 files of 4 KiB, against the nearest real peers in the same
// run: copying each file and deleting the original with host calls (what `cp` + `rm` do); the
// same with each copy made durable and renamed into place one by one; and the same crash-safe
// work with two flushes for the whole folder (contents, then names), as encryptAll does it.
#include "app/crypto/EncryptionList.h"
#include "platform/kernel/DeviceFiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int fileCount = 1000;
constexpr std::size_t fileSize = 4096;

class BenchDevice {
public:
    BenchDevice()
    {
        std::string pattern = (fs::temp_directory_path() / "kv-bench-lists-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root_ = pattern;
        kv::kernel::setDeviceRoots({ root_, {} });
    }
    ~BenchDevice() { fs::remove_all(root_); }
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    fs::path folder() const { return root_ / "Files"; }

    // A fresh folder of plain files, written and flushed to the disk outside the timing.
    std::vector<fs::path> layOut() const
    {
        fs::remove_all(folder());
        fs::create_directories(folder());
        std::vector<char> content(fileSize);
        std::vector<fs::path> files;
        for (int i = 0; i < fileCount; ++i) {
            for (std::size_t j = 0; j < content.size(); ++j)
                content[j] = static_cast<char>(i + j * 31);
            files.push_back(folder() / ("file" + std::to_string(i) + ".dat"));
            const int fd = ::open(files.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
                std::abort();
            ::close(fd);
        }
        ::sync();
        return files;
    }

private:
    fs::path root_;
};

bool copyFile(const fs::path& from, const fs::path& to, bool durable)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    char buffer[64 * 1024];
    bool ok = in >= 0 && out >= 0;
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = ::write(out, buffer, static_cast<std::size_t>(got)) == got;
    }
    if (ok && durable)
        ok = ::fsync(out) == 0;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return ok;
}

void EncryptAll(benchmark::State& state)
{
    BenchDevice device;
    kv::EncryptionList list;
    device.layOut();
    list.addEntry(u"\\Files\\");
    const kv::Digest digest = kv::PasswordStore::computeDigest(u"bench password");
    for (auto _ : state) {
        state.PauseTiming();
        device.layOut();
        state.ResumeTiming();
        if (list.encryptAll(digest) != kv::CipherResult::Ok)
            state.SkipWithError("encryptAll failed");
    }
    state.SetBytesProcessed(state.iterations() * fileCount * std::int64_t(fileSize));
}

// durable: the copy is synced under a temporary name and renamed into place, as a crash-safe
// output must be; otherwise a plain copy, as `cp` makes it.
void CopyAndDelete(benchmark::State& state, bool durable)
{
    BenchDevice device;
    for (auto _ : state) {
        state.PauseTiming();
        const auto files = device.layOut();
        state.ResumeTiming();
        for (const auto& file : files) {
            fs::path copy = file;
            copy += ".copy";
            fs::path written = file;
            written += durable ? ".tmp" : ".copy";
            if (!copyFile(file, written, durable) || (durable && ::rename(written.c_str(), copy.c_str()) != 0)
                || ::unlink(file.c_str()) != 0)
                state.SkipWithError("copy failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * fileCount * std::int64_t(fileSize));
}

bool syncFolderFileSystem(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

// The like-for-like peer of encryptAll: every copy written under a temporary name, one flush
// of the file system for all of them, each renamed into place, a second flush for the names,
// then the originals deleted.
void CopyAndDeleteBatch(benchmark::State& state)
{
    BenchDevice device;
    for (auto _ : state) {
        state.PauseTiming();
        const auto files = device.layOut();
        state.ResumeTiming();
        for (const auto& file : files) {
            fs::path written = file;
            written += ".tmp";
            if (!copyFile(file, written, false))
                state.SkipWithError("copy failed");
        }
        if (!syncFolderFileSystem(device.folder()))
            state.SkipWithError("syncfs failed");
        for (const auto& file : files) {
            fs::path written = file;
            written += ".tmp";
            fs::path copy = file;
            copy += ".copy";
            if (::rename(written.c_str(), copy.c_str()) != 0)
                state.SkipWithError("rename failed");
        }
        if (!syncFolderFileSystem(device.folder()))
            state.SkipWithError("syncfs failed");
        for (const auto& file : files) {
            if (::unlink(file.c_str()) != 0)
                state.SkipWithError("unlink failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * fileCount * std::int64_t(fileSize));
}

BENCHMARK(EncryptAll)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(CopyAndDelete, plain, false)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(CopyAndDelete, durableRename, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(CopyAndDeleteBatch)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
