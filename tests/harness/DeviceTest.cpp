/*
 * Runs a device for each test and gives the test short calls to drive and inspect it. SetUp
 * creates the folder, boots devd and connects; control_ then carries the commands, while devdPid_
 * is kept to reap the process. Files, registry and event log are not asked of devd but read from
 * the device folder by this process, which is why SetUp points the kernel functions at that folder
 * and TearDown resets them. Calls through control_ need a live connection, so none may follow
 * killDevice until restartDevice has succeeded.
 */
#include "tests/harness/DeviceTest.h"

#include "emulator/device/DeviceFolder.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace kv::test {

namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    // A shutdown that takes longer than this is treated as hung, and devd is killed.
    constexpr auto shutdownGrace = 10s;

    // Picks the devd to boot: a non-empty environment override comes first, then the path fixed at
    // build time, then the usual place in the build tree. An override set to an empty string
    // counts as unset.
    fs::path devdExecutable()
    {
        if (const char* override = std::getenv(emu::devdOverrideVariable); override && *override)
            return override;
#ifdef KV_HARNESS_DEVD
        return KV_HARNESS_DEVD;
#else
        return fs::path(KV_HARNESS_BINARY_DIR) / "emulator" / "devd" / "devd";
#endif
    }

    // Polls every 10 ms instead of blocking, so that a hung process can't hold up the test run.
    // ECHILD means there is no such child left to wait for, which counts as ended. False means the
    // limit passed and the process still has to be reaped.
    bool reapWithin(pid_t pid, std::chrono::steady_clock::duration limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
            if (reaped == pid || (reaped < 0 && errno == ECHILD))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

} // namespace

// A failed assertion leaves SetUp at once and skips the test body, but GoogleTest still calls
// TearDown, so stopDevice has to cope with a device that never booted or connected. The registry
// path and roots are set for the test process itself, so that readRegistry and resolveDevicePath
// reach this device's files.
void DeviceTest::SetUp()
{
    deviceDir_ = folder_.path();
    ASSERT_FALSE(deviceDir_.empty()) << "cannot make a temporary folder";
    auto created = emu::createDeviceFolder(deviceDir_, profileName());
    ASSERT_TRUE(created) << created.error();
    ASSERT_TRUE(boot());
    kernel::setRegistryPath(emu::devicePaths::registry(deviceDir_).string());
    kernel::setDeviceRoots({ emu::devicePaths::root(deviceDir_), emu::devicePaths::storageCard(deviceDir_) });
}

// The device stops first, while its folder still exists; the folder_ member removes that only when
// the fixture is destroyed. Clearing the paths keeps the next test from reaching into this device.
void DeviceTest::TearDown()
{
    stopDevice();
    kernel::setRegistryPath({});
    kernel::setDeviceRoots({});
}

emu::BootOptions DeviceTest::bootOptions() const
{
    emu::BootOptions options;
    options.clock = emu::ClockMode::manual;
    options.devdExecutable = devdExecutable();
    options.withShell = bootsWithShell();
    return options;
}

bool DeviceTest::boot()
{
    auto booted = emu::bootDevice(deviceDir_, bootOptions());
    if (!booted) {
        ADD_FAILURE() << "boot: " << booted.error();
        return false;
    }
    // Stored before connecting, so that a devd which booted but can't be reached is still reaped
    // or killed by stopDevice.
    devdPid_ = booted.value().devdPid;
    auto connected = emu::DeviceControl::connect(deviceDir_);
    if (!connected) {
        ADD_FAILURE() << "connect: " << connected.error();
        return false;
    }
    control_ = std::move(connected.value());
    // With the shell, the sync lets it settle before the test begins. Without it there is nothing
    // to wait for.
    return !bootsWithShell() || sync();
}

// Does nothing when no device is running, so TearDown may call it after killDevice or a failed
// boot. A refused shutdown is recorded but doesn't return early, because the process must be
// reaped in either case.
void DeviceTest::stopDevice()
{
    if (control_) {
        if (auto stopped = control_->shutdown(); !stopped)
            ADD_FAILURE() << "shutdown: " << stopped.error();
        control_.reset();
    }
    if (devdPid_ > 0) {
        // devd leads its own process group, which its device programs share: a hung device
        // is ended whole, so that no test leaves programs behind.
        if (!reapWithin(devdPid_, shutdownGrace)) {
            ADD_FAILURE() << "devd did not stop after shutdown; killing it";
            ::kill(-devdPid_, SIGKILL);
            ::waitpid(devdPid_, nullptr, 0);
        }
        // Once reaped, the pid may be given to another process; zero keeps a later call from
        // waiting for it or killing it.
        devdPid_ = 0;
    }
}

// Signals devd alone, not its process group as stopDevice does, so device programs survive it. The
// waitpid collects the dead process, and with control_ and devdPid_ cleared a following
// restartDevice goes straight to booting.
void DeviceTest::killDevice()
{
    control_.reset();
    if (devdPid_ > 0) {
        ::kill(devdPid_, SIGKILL);
        ::waitpid(devdPid_, nullptr, 0);
        devdPid_ = 0;
    }
}

// The folder stays the same, so files and registry carry over and the kernel paths set in SetUp
// remain valid.
bool DeviceTest::restartDevice()
{
    stopDevice();
    return boot();
}

fs::path DeviceTest::builtProgram(std::string_view name)
{
    return fs::path(KV_HARNESS_BINARY_DIR) / name;
}

bool DeviceTest::pushProgram(const fs::path& hostProgram, std::u16string_view devicePath)
{
    auto target = kernel::resolveDevicePath(devicePath);
    if (!target) {
        ADD_FAILURE() << "not a device path: " << kernel::toUtf8(devicePath);
        return false;
    }
    std::error_code error;
    // This error isn't checked by itself: copy_file overwrites it, and fails in turn when the
    // target's folder could not be made.
    fs::create_directories(target->parent_path(), error);
    fs::copy_file(hostProgram, *target, fs::copy_options::overwrite_existing, error);
    if (error) {
        ADD_FAILURE() << "cannot push " << hostProgram << ": " << error.message();
        return false;
    }
    // Replaces the copied mode with 0750, so the program can be executed even if the host file
    // lacked that permission.
    fs::permissions(*target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, error);
    return !error;
}

std::optional<std::uint32_t> DeviceTest::run(std::u16string_view devicePath, std::u16string_view commandLine)
{
    auto pid = control_->run(std::u16string(devicePath), std::u16string(commandLine));
    if (!pid) {
        ADD_FAILURE() << "run " << kernel::toUtf8(devicePath) << ": " << pid.error();
        return std::nullopt;
    }
    return pid.value();
}

// The optional keeps a failed wait apart from an exit code, as any number, 0 and negative ones
// included, may be a real code.
std::optional<std::int32_t> DeviceTest::waitForExit(std::uint32_t pid)
{
    auto exitCode = control_->wait(pid);
    if (!exitCode) {
        ADD_FAILURE() << "wait " << pid << ": " << exitCode.error();
        return std::nullopt;
    }
    return exitCode.value();
}

bool DeviceTest::advance(std::chrono::milliseconds duration)
{
    auto advanced = control_->advance(duration);
    if (!advanced)
        ADD_FAILURE() << "advance " << duration.count() << " ms: " << advanced.error();
    return static_cast<bool>(advanced);
}

bool DeviceTest::sync()
{
    auto settled = control_->sync();
    if (!settled)
        ADD_FAILURE() << "sync: " << settled.error();
    return static_cast<bool>(settled);
}

std::vector<emu::ProcessInfo> DeviceTest::processes()
{
    auto list = control_->processes();
    if (!list) {
        ADD_FAILURE() << "processes: " << list.error();
        return {};
    }
    return list.value();
}

// A failed listing comes back as an empty list and so reads as not running, but processes has then
// already recorded a failure.
bool DeviceTest::isRunning(std::uint32_t pid)
{
    for (const emu::ProcessInfo& process : processes()) {
        if (process.pid == pid)
            return true;
    }
    return false;
}

// A final newline adds no empty line: "a\nb\n" gives a and b.
std::vector<std::string> DeviceTest::deviceFileLines(std::u16string_view devicePath)
{
    std::vector<std::string> lines;
    std::istringstream text(readDeviceFile(devicePath).value_or(""));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

namespace {

    // Returns nothing both when the listing fails and when no window matches, but only the former
    // records a failure. A test can therefore use the find calls to check that a window is absent.
    std::optional<emu::WindowSummary> firstListedWindow(
        emu::DeviceControl& control, const std::function<bool(const emu::WindowSummary&)>& matches)
    {
        auto list = control.windows();
        if (!list) {
            ADD_FAILURE() << "windows: " << list.error();
            return std::nullopt;
        }
        for (const emu::WindowSummary& window : list.value())
            if (matches(window))
                return window;
        return std::nullopt;
    }

} // namespace

std::optional<emu::WindowSummary> DeviceTest::findWindow(std::u16string_view title)
{
    return firstListedWindow(
        *control_, [&](const emu::WindowSummary& window) { return window.title == title; });
}

std::optional<emu::WindowSummary> DeviceTest::findWindowOfClass(std::u16string_view className)
{
    return firstListedWindow(
        *control_, [&](const emu::WindowSummary& window) { return window.className == className; });
}

std::optional<emu::WindowSummary> DeviceTest::findShownWindowOfClass(std::u16string_view className)
{
    return firstListedWindow(*control_,
        [&](const emu::WindowSummary& window) { return window.className == className && window.visible; });
}

// Here a missing window is a failure, unlike in findWindow, since the caller expects controls in
// it.
std::vector<emu::WindowNode> DeviceTest::controlTree(std::u16string_view title)
{
    const auto window = findWindow(title);
    if (!window) {
        ADD_FAILURE() << "no window titled '" << kernel::toUtf8(title) << "'";
        return {};
    }
    auto tree = control_->windowTree(window->id);
    if (!tree) {
        ADD_FAILURE() << "window tree of '" << kernel::toUtf8(title) << "': " << tree.error();
        return {};
    }
    return tree.value();
}

// Starting at index 1 also covers the empty tree that controlTree returns on failure; the missing
// control is then recorded as a second failure.
std::optional<emu::WindowNode> DeviceTest::findControl(std::u16string_view title, std::uint32_t controlId)
{
    const auto tree = controlTree(title);
    // The first node is the window itself; its control id means nothing.
    for (std::size_t i = 1; i < tree.size(); ++i)
        if (tree[i].controlId == controlId)
            return tree[i];
    ADD_FAILURE() << "'" << kernel::toUtf8(title) << "' has no control " << controlId;
    return std::nullopt;
}

bool DeviceTest::tapControl(std::u16string_view title, std::uint32_t controlId)
{
    const auto window = findWindow(title);
    if (!window) {
        ADD_FAILURE() << "no window titled '" << kernel::toUtf8(title) << "'";
        return false;
    }
    auto tapped = control_->tapControl(window->id, controlId);
    if (!tapped)
        ADD_FAILURE() << "tap control " << controlId << ": " << tapped.error();
    // The sync runs only after an accepted tap and lets its effects settle, so the caller can look
    // at the windows right away. typeText and pressKey end the same way.
    return tapped && sync();
}

bool DeviceTest::typeText(std::u16string_view text)
{
    auto typed = control_->type(std::u16string(text));
    if (!typed)
        ADD_FAILURE() << "type: " << typed.error();
    return typed && sync();
}

bool DeviceTest::pressKey(std::uint8_t virtualKey)
{
    auto pressed = control_->key(virtualKey);
    // Widened to int because a std::uint8_t would be printed as a character.
    if (!pressed)
        ADD_FAILURE() << "key " << int { virtualKey } << ": " << pressed.error();
    return pressed && sync();
}

// Reads the host file directly, in binary so that the bytes stay exact. An empty file gives an
// empty string, while a folder, like a missing file, gives nullopt.
std::optional<std::string> DeviceTest::readDeviceFile(std::u16string_view devicePath)
{
    auto host = kernel::resolveDevicePath(devicePath);
    if (!host || !fs::is_regular_file(*host))
        return std::nullopt;
    std::ifstream in(*host, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Replaces the old content and doesn't create missing folders: the open then fails and the result
// is false. The explicit flush brings write errors to light before the result is taken, as the
// destructor would drop them.
bool DeviceTest::writeDeviceFile(std::u16string_view devicePath, std::string_view content)
{
    auto host = kernel::resolveDevicePath(devicePath);
    if (!host)
        return false;
    std::ofstream out(*host, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out.flush());
}

std::vector<std::string> DeviceTest::eventLog(bool withTicks)
{
    std::ifstream in(emu::devicePaths::logFolder(deviceDir_) / "events.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Cuts the stamp up to and including the first space, so "120 started app" becomes
        // "started app". A line without a space is kept whole.
        if (!withTicks)
            line = line.substr(line.find(' ') == std::string::npos ? 0 : line.find(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

// Asks twice: the first query has no buffer and only fetches the size, the second fills a buffer
// of that size. The last resize trims the data to the size the second query reported. A missing
// key or value gives nullopt without recording a failure, so tests can check for absence.
std::optional<DeviceTest::RegistryValue> DeviceTest::readRegistry(
    kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name)
{
    kernel::RegistryHandle handle;
    if (kernel::regOpenKey(root, key, handle) != kernel::regSuccess)
        return std::nullopt;
    RegistryValue value;
    std::uint32_t size = 0;
    if (kernel::regQueryValue(handle, name, &value.type, nullptr, &size) != kernel::regSuccess)
        return std::nullopt;
    value.data.resize(size);
    if (kernel::regQueryValue(handle, name, &value.type, value.data.data(), &size) != kernel::regSuccess)
        return std::nullopt;
    value.data.resize(size);
    return value;
}

std::optional<std::uint32_t> DeviceTest::readRegistryDword(
    kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name)
{
    auto value = readRegistry(root, key, name);
    if (!value || value->type != kernel::regDword || value->data.size() != 4)
        return std::nullopt;
    const auto& d = value->data;
    // The lowest byte comes first: 78 56 34 12 gives 0x12345678. The top byte is widened before
    // its shift, because as an int a byte of 0x80 or more would be shifted into the sign bit.
    return d[0] | (d[1] << 8) | (d[2] << 16) | (std::uint32_t { d[3] } << 24);
}

std::optional<std::u16string> DeviceTest::readRegistryString(
    kernel::RegistryRoot root, std::u16string_view key, std::u16string_view name)
{
    auto value = readRegistry(root, key, name);
    if (!value || value->type != kernel::regSz)
        return std::nullopt;
    std::u16string text;
    // Joins two bytes, low one first, into each UTF-16 unit; the bound i + 1 skips an odd byte at
    // the end.
    for (std::size_t i = 0; i + 1 < value->data.size(); i += 2)
        text.push_back(static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8)));
    // Cuts at the first NUL, so the bytes 41 00 00 00 give "A". Without a terminator find returns
    // npos and the whole text is kept.
    return text.substr(0, text.find(u'\0'));
}

} // namespace kv::test
