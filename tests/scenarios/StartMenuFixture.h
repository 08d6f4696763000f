#pragma once

// Drives the shell's Start menu on a booted device, at either screen density: opens it from the
// task bar, taps its rows and compares the icon a row shows with the art it should show.

#include "platform/gfx/ImageDecoder.h"
#include "platform/shell/ShellWindows.h"
#include "platform/shell/SystemImageList.h"
#include "tests/harness/DeviceTest.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace kv::test {

struct StartMenuProfile {
    std::string name;
    int scale; // device pixels per 96-dpi unit
};

inline void PrintTo(const StartMenuProfile& profile, std::ostream* out)
{
    *out << profile.name;
}

inline std::string startMenuProfileName(const ::testing::TestParamInfo<StartMenuProfile>& profile)
{
    return profile.param.name;
}

inline constexpr gfx::ColorRef startMenuBackground = 0xFFFFFF;
inline constexpr gfx::ColorRef programLogoKey = 0x7B7B00;

// The program logo as the build rendered it for the launcher, at the menu's icon size.
inline gfx::Bitmap programLogoArt(int side)
{
    return gfx::loadImageFile(std::filesystem::path(KV_BINARY_DIR) / "launchers/icons/kv_lock_and_shut"
        / ("KVLOGO-" + std::to_string(side) + ".png"));
}

// The generic program icon of the system image list.
inline gfx::Bitmap genericProgramArt(int side)
{
    int index = 0;
    for (const auto& art : shell::detail::systemIconArt())
        if (art.size == side && index++ == shell::systemIcon::program)
            return gfx::decodeImage(art.bytes);
    return {};
}

template<typename Fixture>
class StartMenuFixture : public Fixture, public ::testing::WithParamInterface<StartMenuProfile> {
protected:
    std::string profileName() const override { return this->GetParam().name; }
    bool bootsWithShell() const override { return true; }

    int s(int logical) const { return logical * this->GetParam().scale; }

    bool tapStartIcon()
    {
        const auto bar = this->findWindowOfClass(shell::taskBarClass);
        EXPECT_TRUE(bar) << "no task bar";
        return bar && this->device().tap(bar->x + bar->height / 2, bar->y + bar->height / 2) && this->sync();
    }

    std::optional<emu::WindowSummary> openStartMenu()
    {
        if (!tapStartIcon())
            return std::nullopt;
        auto menu = this->findWindowOfClass(shell::startMenuClass);
        EXPECT_TRUE(menu) << "the start icon opened no menu";
        return menu;
    }

    // Row 0 is Today; every row is 24 units high below a 2-unit margin.
    gfx::Point iconOrigin(const emu::WindowSummary& menu, int row) const
    {
        return { menu.x + s(6), menu.y + s(2) + row * s(24) + s(4) };
    }
    int menuHeight(int rows) const { return s(4) + rows * s(24); }

    bool tapRow(const emu::WindowSummary& menu, int row)
    {
        return this->device().tap(menu.x + s(60), menu.y + s(2) + row * s(24) + s(12)) && this->sync();
    }

    // How many pixels of the icon's area differ from the icon drawn over the menu.
    static int pixelsOff(
        const gfx::Bitmap& screen, gfx::Point origin, const gfx::Bitmap& icon, gfx::ColorRef key)
    {
        int off = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const gfx::ColorRef drawn = gfx::toColorRef(icon.surface().at(x, y));
                const gfx::ColorRef expected = drawn == key ? startMenuBackground : drawn;
                off += gfx::toColorRef(screen.surface().at(origin.x + x, origin.y + y)) != expected;
            }
        return off;
    }

    gfx::Bitmap screenshot(const std::string& name)
    {
        const std::filesystem::path file = this->deviceDir() / (name + ".png");
        auto taken = this->device().screenshot(file);
        EXPECT_TRUE(taken) << taken.error();
        return gfx::loadImageFile(file);
    }
};

} // namespace kv::test
