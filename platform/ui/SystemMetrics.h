#pragma once

// The system metrics and system colours programs read, by the handheld's index numbers. Sizes
// are the handheld's 96-dpi values scaled to the screen's dots per inch (every size, borders
// included, so that a layout drawn from them keeps its proportions at any resolution); the
// screen size follows rotation. An index the device does not know gives 0, as on the handheld.

#include "platform/gfx/Color.h"

#include <cstdint>

namespace kv::ui {

namespace metric {
    inline constexpr int screenWidth = 0;
    inline constexpr int screenHeight = 1;
    inline constexpr int verticalScrollWidth = 2;
    inline constexpr int horizontalScrollHeight = 3;
    inline constexpr int captionHeight = 4;
    inline constexpr int borderWidth = 5;
    inline constexpr int borderHeight = 6;
    inline constexpr int dialogFrameWidth = 7;
    inline constexpr int dialogFrameHeight = 8;
    inline constexpr int verticalThumbHeight = 9;
    inline constexpr int horizontalThumbWidth = 10;
    inline constexpr int iconWidth = 11;
    inline constexpr int iconHeight = 12;
    inline constexpr int menuHeight = 15;
    inline constexpr int verticalScrollArrowHeight = 20;
    inline constexpr int horizontalScrollArrowWidth = 21;
    inline constexpr int edgeWidth = 45;
    inline constexpr int edgeHeight = 46;
    inline constexpr int smallIconWidth = 49;
    inline constexpr int smallIconHeight = 50;
} // namespace metric

namespace sysColor {
    // The handheld's constants carry this flag; the colour calls accept an index with or without it.
    inline constexpr std::uint32_t indexFlag = 0x40000000;
    inline constexpr std::uint32_t scrollBar = 0;
    inline constexpr std::uint32_t window = 5;
    inline constexpr std::uint32_t windowFrame = 6;
    inline constexpr std::uint32_t menuText = 7;
    inline constexpr std::uint32_t windowText = 8;
    inline constexpr std::uint32_t highlight = 13;
    inline constexpr std::uint32_t highlightText = 14;
    inline constexpr std::uint32_t buttonFace = 15;
    inline constexpr std::uint32_t buttonShadow = 16;
    inline constexpr std::uint32_t grayText = 17;
    inline constexpr std::uint32_t buttonText = 18;
    inline constexpr std::uint32_t buttonHighlight = 20;
    inline constexpr std::uint32_t darkShadow3d = 21;
    inline constexpr std::uint32_t light3d = 22;
    inline constexpr std::uint32_t staticBackground = 25;
    inline constexpr std::uint32_t staticText = 26;
} // namespace sysColor

int systemMetric(int index);
// By the handheld's index, with or without the index flag; the colours are gfx::systemColor's.
gfx::ColorRef systemColor(std::uint32_t index);

// The scaling the metrics use: a 96-dpi size at the screen's resolution, rounded half away from zero.
int scaleToScreen(int size96, int dpi);

} // namespace kv::ui
