#pragma once

// The fixture of the scenarios around one lock: a probe program runs the lock as the lock cycle
// does, with the program's resources and the built-in skin, over a device whose password file holds
// a known password; the tests open the unlock screens, type and tap, and read what came of it.

#include "app/settings/PasswordStore.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/kernel/TextConversion.h"
#include "tests/harness/DeviceTest.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kv::test {

namespace fs = std::filesystem;

inline const fs::path programs = KV_SCENARIO_PROGRAMS;
inline constexpr std::u16string_view lockTitle = u"Korvalo";
inline constexpr std::u16string_view passwordTitle = u"Unlock";
inline constexpr std::u16string_view messageTitle = u"Password";
inline constexpr std::string_view rightPassword = "k0rv4lo";
inline constexpr std::uint32_t editId = 1006, okId = 1007;
inline constexpr std::uint8_t enterKey = 0x0D;

class LockScreenTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(pushProgram(programs / "LockProbe", u"\\Program Files\\Korvalo\\LockProbe.exe"));
        ASSERT_TRUE(pushProgram(programs / "WindowProbe", u"\\WindowProbe.exe"));
        const Digest digest = PasswordStore::computeDigest(kernel::toUtf16(std::string(rightPassword)));
        ASSERT_TRUE(writeDeviceFile(u"\\Windows\\Config.bin", std::string(digest.begin(), digest.end())));
    }

    // A full-screen window of another program, in one colour, that logs the keys it hears.
    void startBeneath()
    {
        auto pid = run(u"\\WindowProbe.exe", u"window Beneath fill 3366CC at 0 0 640 640");
        ASSERT_TRUE(pid);
        ASSERT_TRUE(sync());
    }

    void lock()
    {
        lockPid_ = run(u"\\Program Files\\Korvalo\\LockProbe.exe");
        ASSERT_TRUE(lockPid_);
        // The first paint plays the lock sound and then pauses.
        ASSERT_TRUE(advance(std::chrono::milliseconds(100)));
        const auto screen = findWindow(lockTitle);
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->foreground);
    }

    bool locked() { return isRunning(*lockPid_); }

    // Whether a window with this title is there, without calling its absence a failure.
    bool shown(std::u16string_view title)
    {
        const auto list = device().windows();
        return list
            && std::any_of(list.value().begin(), list.value().end(),
                [title](const emu::WindowSummary& window) { return window.title == title; });
    }

    // The lock ended with OK: its window is gone and the program exits.
    void expectUnlocked()
    {
        ASSERT_FALSE(shown(lockTitle)) << "still locked";
        EXPECT_EQ(waitForExit(*lockPid_), std::optional<std::int32_t>(0));
        EXPECT_EQ(lockJournal(), (std::vector<std::string> { "locked", "unlocked 1" }));
    }
    std::vector<std::string> lockJournal() { return deviceFileLines(u"\\LockProbe.log"); }

    std::vector<std::string> keysHeardBeneath()
    {
        std::vector<std::string> keys;
        for (const std::string& line : deviceFileLines(u"\\Beneath.log"))
            if (line.rfind("posted 100 ", 0) == 0)
                keys.push_back(line);
        return keys;
    }

    // A tap on the locked screen: the unlock request.
    void tapLockScreen()
    {
        const gfx::Rect screen = screenRect();
        ASSERT_TRUE(device().tap(screen.width() / 2, screen.height() / 2));
        ASSERT_TRUE(sync());
    }

    void openPasswordScreen()
    {
        tapLockScreen();
        const auto password = findWindow(passwordTitle);
        ASSERT_TRUE(password);
        ASSERT_TRUE(password->foreground);
    }

    void submit(std::string_view text)
    {
        ASSERT_TRUE(typeText(kernel::toUtf16(std::string(text))));
        ASSERT_TRUE(tapControl(passwordTitle, okId));
        ASSERT_TRUE(sync());
    }

    // A wrong password: the message comes, is dismissed, and the field is empty again.
    void submitWrong(std::string_view text)
    {
        submit(text);
        dismissMessage(u"Invalid Password");
        const auto edit = findControl(passwordTitle, editId);
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text, u"");
    }

    // The unlock screens' message box is up with this text; Enter closes it.
    void dismissMessage(std::u16string_view text)
    {
        const auto message = controlTree(messageTitle);
        ASSERT_FALSE(message.empty()) << "no message";
        EXPECT_TRUE(std::any_of(message.begin(), message.end(), [text](const emu::WindowNode& node) {
            return node.text == text;
        })) << kernel::toUtf8(text);
        ASSERT_TRUE(pressKey(enterKey));
        ASSERT_TRUE(sync());
    }

    gfx::Rect screenRect()
    {
        const auto screen = findWindow(lockTitle);
        return screen ? gfx::Rect::fromSize(0, 0, screen->width, screen->height) : gfx::Rect {};
    }

    gfx::Bitmap screenshot(const std::string& name)
    {
        const fs::path file = deviceDir() / (name + ".png");
        auto taken = device().screenshot(file);
        EXPECT_TRUE(taken) << taken.error();
        return gfx::loadImageFile(file);
    }

    bool wiped() { return !readDeviceFile(u"\\Windows\\Config.bin"); }

    std::optional<std::uint32_t> lockPid_;
};

// One screen of the golden images: the device profile and orientation.
struct GoldenCase {
    std::string profile;
    bool landscape;
    std::string name; // of the golden images
    std::string testName;
};

inline void PrintTo(const GoldenCase& test, std::ostream* out)
{
    *out << test.name;
}

// The four screens every key screen is checked on.
inline const GoldenCase goldenScreens[] = {
    { "vga", false, "vga-portrait", "VgaPortrait" },
    { "vga", true, "vga-landscape", "VgaLandscape" },
    { "qvga", false, "qvga-portrait", "QvgaPortrait" },
    { "qvga", true, "qvga-landscape", "QvgaLandscape" },
};

inline std::string goldenScreenName(const ::testing::TestParamInfo<GoldenCase>& info)
{
    return info.param.testName;
}

} // namespace kv::test
