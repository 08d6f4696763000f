#pragma once

// Whole-image comparison for the few key screens: an image against a PNG kept in the repository
// under tests/golden/NAME.png. On a mismatch the actual image (NAME.actual.png) and a difference
// image (NAME.diff.png: differing pixels red over a faded copy of the actual image) are written to
// golden-failures/ in the build tree and named in the failure. With KV_UPDATE_GOLDENS=1 in the
// environment the golden is (re)written from the actual image instead, and the check passes.

#include "emulator/control/DeviceControl.h"
#include "platform/gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

namespace kv::test {

inline constexpr const char* updateGoldensVariable = "KV_UPDATE_GOLDENS";

// tests/golden of the source tree.
std::filesystem::path defaultGoldenFolder();

::testing::AssertionResult matchesGoldenImage(const gfx::Bitmap& actual, std::string_view name,
    const std::filesystem::path& goldenFolder = defaultGoldenFolder());

// Takes a screenshot of the device (written to `scratch`) and compares it.
::testing::AssertionResult screenMatchesGolden(
    emu::DeviceControl& device, const std::filesystem::path& scratch, std::string_view name);

} // namespace kv::test
