#pragma once

// The fixture of the device-service scenarios: a device with the ServiceProbe program pushed, and
// the probe's journal ("\ServiceProbe.log") read back line by line.

#include "tests/harness/DeviceTest.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace kv::test {

class ServiceProbeTest : public DeviceTest {
protected:
    static constexpr std::u16string_view probePath = u"\\Program Files\\Scenario\\ServiceProbe.exe";

    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(pushProgram(std::filesystem::path(KV_SCENARIO_PROGRAMS) / "ServiceProbe", probePath));
    }

    // Runs the probe and waits until it has exited with its exit code.
    std::optional<std::int32_t> probe(std::u16string_view arguments)
    {
        const auto pid = run(probePath, arguments);
        if (!pid || !sync())
            return std::nullopt;
        return waitForExit(*pid);
    }

    std::vector<std::string> journal()
    {
        std::vector<std::string> lines;
        std::istringstream text(readDeviceFile(u"\\ServiceProbe.log").value_or(""));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    std::size_t journalCount(const std::string& line)
    {
        const auto lines = journal();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    bool logged(const std::string& part)
    {
        const auto lines = eventLog();
        return std::any_of(lines.begin(), lines.end(),
            [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    emu::DeviceStatus status()
    {
        auto state = device().status();
        EXPECT_TRUE(state) << state.error();
        return state ? state.value() : emu::DeviceStatus {};
    }
};

} // namespace kv::test
