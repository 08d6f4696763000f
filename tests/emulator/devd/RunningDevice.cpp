/*
 * Starts a real devd process on a temporary device folder and stops it again, so that tests can
 * drive it over its control connection. The constructor fills the folder before it spawns the
 * process, then tries to connect until devd answers. If the folder, the spawn or the connection
 * fails, it records a test failure and leaves control_ empty, so callers check ready() before they
 * use run() or control(). The destructor asks for shutdown, drops the connection, collects the
 * child's exit status and only then deletes the folder.
 */
#include "tests/emulator/devd/RunningDevice.h"

#include "emulator/device/DeviceProfile.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace kv::devd::test {

RunningDevice::RunningDevice(std::chrono::milliseconds settleTimeout, const char* clock)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "devd-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable string.
    if (!::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a temporary folder";
        return;
    }
    dir_ = pattern;
    std::filesystem::create_directories(dir_ / "root" / "Programs");
    std::filesystem::copy_file(DEVD_TEST_PROGRAM, dir_ / "root" / "Programs" / "Tester.exe");
    // The stream is a temporary, so the profile is flushed and closed at the end of this
    // statement, before devd can read it.
    std::ofstream(kv::emu::devicePaths::profile(dir_))
        << kv::emu::profileToJson(*kv::emu::findDeviceProfile(kv::emu::defaultProfileName));

    std::string devd = DEVD_EXECUTABLE;
    std::string device = dir_.string();
    std::string timeout = std::to_string(settleTimeout.count());
    std::string deviceFlag = "--device", clockFlag = "--clock", clockMode = clock,
                timeoutFlag = "--settle-timeout";
    // posix_spawn takes non-const char pointers and a null at the end, hence the named strings,
    // which must outlive the call.
    char* arguments[] = { devd.data(), deviceFlag.data(), device.data(), clockFlag.data(), clockMode.data(),
        timeoutFlag.data(), timeout.data(), nullptr };
    if (::posix_spawn(&devd_, devd.c_str(), nullptr, nullptr, arguments, environ) != 0) {
        ADD_FAILURE() << "cannot start devd";
        return;
    }
    // Up to 1000 tries with 10 ms between them give devd about ten seconds to start.
    for (int attempt = 0; attempt < 1000 && !control_; ++attempt) {
        if (auto connected = kv::emu::DeviceControl::connect(dir_))
            control_ = std::move(connected.value());
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!control_)
        ADD_FAILURE() << "devd did not start serving " << dir_;
}

RunningDevice::~RunningDevice()
{
    if (control_) {
        EXPECT_TRUE(control_->shutdown()) << "shutdown";
    }
    control_.reset();
    // devd_ is 0 when the constructor returned before the spawn, and then there is no child to
    // wait for.
    if (devd_ > 0) {
        int status = 0;
        ::waitpid(devd_, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "devd exit status " << status;
    }
    if (!dir_.empty())
        std::filesystem::remove_all(dir_);
}

std::string RunningDevice::eventLog() const
{
    // If the log cannot be opened, the result is an empty string.
    std::ifstream in(kv::emu::devicePaths::logFolder(dir_) / "events.log");
    return { std::istreambuf_iterator<char>(in), {} };
}

std::uint32_t RunningDevice::run(const std::u16string& commandLine)
{
    auto started = control_->run(testerPath, commandLine);
    if (!started) {
        ADD_FAILURE() << "run failed: " << started.error();
        return 0;
    }
    return started.value();
}

} // namespace kv::devd::test
