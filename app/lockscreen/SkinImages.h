#pragma once

// The skin's image numbers. Their order is the skin table's and also the order of the image lines
// of an external skin file; the built-in images are raw-data resources of the same numbers.

#include "platform/gfx/Color.h"

#include <array>
#include <cstddef>

namespace kv::skin {

// Must equal the number of entries listed in tableOrder. Too small a value does not compile, while
// too large a one fills the table's end with zeros, which are no image's number. readSkinFile also
// demands exactly this many names, so raising it makes existing 45-image skin files unusable.
inline constexpr std::size_t imageCount = 45;

// Transparent pixels of skin images; the incoming-call band leaves out black instead.
inline constexpr gfx::ColorRef keyColor = 0x007B7B00;
// Kept apart from keyColor, so black pixels stay visible in the other skin images and only the
// band loses them.
inline constexpr gfx::ColorRef callBandKeyColor = 0x00000000;
// White; a SkinFile starts with it until the colour line has been read.
inline constexpr gfx::ColorRef builtinTextColor = 0x00FFFFFF;

namespace image {
    inline constexpr int passwordBackground = 165;
    inline constexpr int optionsBackground = 172;
    inline constexpr int headerBanner = 170;
    inline constexpr int okButton = 142;
    inline constexpr int okButtonPressed = 143;
    inline constexpr int cancelButton = 144;
    inline constexpr int cancelButtonPressed = 145;
    inline constexpr int configButton = 147;
    inline constexpr int configButtonPressed = 148;
    inline constexpr int aboutButton = 149;
    inline constexpr int aboutButtonPressed = 150;
    // The push button, the tabs, the keypad's keys and the status icons have a single number for
    // both orientations; a landscape number exists only for backgrounds, banners, the version logo
    // and the config, about, OK and cancel buttons.
    inline constexpr int pushButton = 156;
    inline constexpr int pushButtonPressed = 157;
    inline constexpr int tabActive = 166;
    inline constexpr int tabInactive = 167;
    inline constexpr int lockedBanner = 171;
    inline constexpr int versionLogo = 175;
    inline constexpr int keypadDigit = 184;
    inline constexpr int keypadDigitPressed = 185;
    inline constexpr int keypadOk = 186;
    inline constexpr int keypadOkPressed = 187;
    inline constexpr int keypadCancel = 188;
    inline constexpr int keypadCancelPressed = 189;
    inline constexpr int keypadBackground = 190;
    inline constexpr int batteryIcon = 194;
    inline constexpr int memoryIcon = 206;
    inline constexpr int passwordBackgroundLandscape = 207;
    inline constexpr int optionsBackgroundLandscape = 208;
    inline constexpr int keypadBackgroundLandscape = 209;
    inline constexpr int headerBannerLandscape = 179;
    inline constexpr int lockedBannerLandscape = 180;
    inline constexpr int versionLogoLandscape = 212;
    // A pressed picture is not always the next number: here it is 213 and 215, for OK in landscape
    // 221 and 222, for cancel 224 and 226. Use the named constants instead of adding 1.
    inline constexpr int configButtonLandscape = 213;
    inline constexpr int configButtonLandscapePressed = 215;
    inline constexpr int aboutButtonLandscape = 217;
    inline constexpr int aboutButtonLandscapePressed = 219;
    inline constexpr int okButtonLandscape = 221;
    inline constexpr int okButtonLandscapePressed = 222;
    inline constexpr int cancelButtonLandscape = 224;
    inline constexpr int cancelButtonLandscapePressed = 226;
    inline constexpr int smsIcon = 286;
    inline constexpr int missedCallIcon = 284;
    inline constexpr int alertIcon = 282;
    inline constexpr int callBand = 288;
    inline constexpr int emailIcon = 287;

    // Not part of the skin: the about box loads it directly.
    inline constexpr int programLogo = 173;
} // namespace image

// Changing this order changes the meaning of skin files already in use: swapping two entries would
// show each one's picture in the other's place, with no error, because the lines carry only file
// names. A new image therefore needs its constant, an entry here and a higher imageCount together.
inline constexpr std::array<int, imageCount> tableOrder { image::passwordBackground, image::optionsBackground,
    image::headerBanner, image::okButton, image::okButtonPressed, image::cancelButton,
    image::cancelButtonPressed, image::configButton, image::configButtonPressed, image::aboutButton,
    image::aboutButtonPressed, image::pushButton, image::pushButtonPressed, image::tabActive,
    image::tabInactive, image::lockedBanner, image::versionLogo, image::keypadDigit,
    image::keypadDigitPressed, image::keypadOk, image::keypadOkPressed, image::keypadCancel,
    image::keypadCancelPressed, image::keypadBackground, image::batteryIcon, image::memoryIcon,
    image::passwordBackgroundLandscape, image::optionsBackgroundLandscape, image::keypadBackgroundLandscape,
    image::headerBannerLandscape, image::lockedBannerLandscape, image::versionLogoLandscape,
    image::configButtonLandscape, image::configButtonLandscapePressed, image::aboutButtonLandscape,
    image::aboutButtonLandscapePressed, image::okButtonLandscape, image::okButtonLandscapePressed,
    image::cancelButtonLandscape, image::cancelButtonLandscapePressed, image::smsIcon, image::missedCallIcon,
    image::alertIcon, image::callBand, image::emailIcon };

// Fetched right after loading: the password screen's buttons in both orientations and the keypad's
// digit key, which appear on the first screens after the tap.
inline constexpr std::array<int, 18> preloaded { image::configButton, image::configButtonPressed,
    image::aboutButton, image::aboutButtonPressed, image::okButton, image::okButtonPressed,
    image::cancelButton, image::cancelButtonPressed, image::okButtonLandscape,
    image::okButtonLandscapePressed, image::cancelButtonLandscape, image::cancelButtonLandscapePressed,
    image::configButtonLandscape, image::configButtonLandscapePressed, image::aboutButtonLandscape,
    image::aboutButtonLandscapePressed, image::keypadDigit, image::keypadDigitPressed };

} // namespace kv::skin
