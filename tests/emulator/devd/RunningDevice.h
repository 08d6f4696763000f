#pragma once

// A devd (manual clock unless told) on a fresh temporary device folder holding the test program
// at \Programs\Tester.exe; shut down and removed at the end.

#include "emulator/control/DeviceControl.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace kv::devd::test {

inline constexpr char16_t testerPath[] = u"\\Programs\\Tester.exe";

class RunningDevice {
public:
    explicit RunningDevice(
        std::chrono::milliseconds settleTimeout = std::chrono::seconds(10), const char* clock = "manual");
    ~RunningDevice();
    RunningDevice(const RunningDevice&) = delete;
    RunningDevice& operator=(const RunningDevice&) = delete;

    bool ready() const { return control_ != nullptr; }
    kv::emu::DeviceControl& control() { return *control_; }
    const std::filesystem::path& dir() const { return dir_; }
    std::string eventLog() const;
    // Runs the test program with a command line; 0 (and a test failure) when it does not start.
    std::uint32_t run(const std::u16string& commandLine);

private:
    std::filesystem::path dir_;
    pid_t devd_ = 0;
    std::unique_ptr<kv::emu::DeviceControl> control_;
};

} // namespace kv::devd::test
