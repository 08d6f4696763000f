// Runs the kvenc binary the way a script would: password on a descriptor, files in a folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

class KvencTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path()
            / ("kv-kvenc-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Exit status of `kvenc ARGS` with `password` on descriptor 3.
    int run(const std::string& password, const std::string& arguments) const
    {
        const fs::path passwordFile = folder_.parent_path() / (folder_.filename().string() + ".password");
        std::ofstream(passwordFile) << password << "\n";
        const std::string command = std::string(KVENC_BINARY) + " --password-fd 3 " + arguments + " 3<'"
            + passwordFile.string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        fs::remove(passwordFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string path(const std::string& name) const { return "'" + (folder_ / name).string() + "'"; }

    Bytes write(const std::string& name, std::size_t size, unsigned seed) const
    {
        std::mt19937 generator(seed);
        Bytes bytes(size);
        for (char& byte : bytes)
            byte = static_cast<char>(generator());
        std::ofstream(folder_ / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(size));
        return bytes;
    }
    Bytes read(const std::string& name) const
    {
        std::ifstream in(folder_ / name, std::ios::binary);
        return Bytes { std::istreambuf_iterator<char>(in), {} };
    }
    std::vector<std::string> contents() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(KvencTest, EncryptsAFolderAndDecryptsItBackOnlyWithThePassword)
{
    const Bytes small = write("notes.txt", 5, 1);
    const Bytes large = write("photo with spaces.jpg", 300 * 1000 + 3, 2);
    ASSERT_EQ(run("pässword", "encrypt " + path("notes.txt") + " " + path("photo with spaces.jpg")), 0);
    EXPECT_EQ(contents(), (std::vector<std::string> { "notes.txt.kvenc", "photo with spaces.jpg.kvenc" }));
    EXPECT_EQ(fs::file_size(folder_ / "notes.txt.kvenc"), 5u + 32u);

    const Bytes encrypted = read("notes.txt.kvenc");
    EXPECT_EQ(run("Pässword", "decrypt " + path("notes.txt")), 2);
    EXPECT_EQ(run("Pässword", "verify " + path("notes.txt")), 2);
    EXPECT_EQ(read("notes.txt.kvenc"), encrypted);
    EXPECT_EQ(run("pässword", "verify " + path("notes.txt.kvenc")), 0);

    // Either name of the file works for decryption.
    ASSERT_EQ(run("pässword", "decrypt " + path("notes.txt") + " " + path("photo with spaces.jpg.kvenc")), 0);
    EXPECT_EQ(contents(), (std::vector<std::string> { "notes.txt", "photo with spaces.jpg" }));
    EXPECT_EQ(read("notes.txt"), small);
    EXPECT_EQ(read("photo with spaces.jpg"), large);
}

TEST_F(KvencTest, DistinctExitStatusForEachFailure)
{
    write("short.kvenc", 10, 3);
    fs::create_directory(folder_ / "plain.txt~kvtmp"); // the output cannot be created
    write("plain.txt", 100, 4);
    struct Case {
        const char* name;
        std::string arguments;
        int status;
    };
    const Case cases[] = {
        { "missing file", "decrypt " + path("absent.txt"), 3 },
        { "missing plain file", "encrypt " + path("absent.txt"), 3 },
        { "too short", "decrypt " + path("short"), 4 },
        { "cannot write", "encrypt " + path("plain.txt"), 5 },
        { "already encrypted", "encrypt " + path("short.kvenc"), 1 },
        { "unknown command", "scramble " + path("plain.txt"), 1 },
        { "no files", "encrypt", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("pw", c.arguments), c.status) << c.name;
    EXPECT_EQ(read("plain.txt").size(), 100u);
}

TEST_F(KvencTest, DigestFileMatchesTheHandheldsAndOpensFiles)
{
    ASSERT_EQ(run("1234", "digest " + path("Config.bin")), 0);
    std::ifstream shipped(std::string(KV_SOURCE_DIR) + "/package/config.bin", std::ios::binary);
    EXPECT_EQ(read("Config.bin"), (Bytes { std::istreambuf_iterator<char>(shipped), {} }));

    const Bytes plain = write("a.txt", 40, 5);
    ASSERT_EQ(run("1234", "encrypt " + path("a.txt")), 0);
    const std::string withDigest = std::string(KVENC_BINARY) + " --digest-file " + path("Config.bin")
        + " decrypt " + path("a.txt") + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(withDigest.c_str()), 0);
    EXPECT_EQ(read("a.txt"), plain);
}

} // namespace
