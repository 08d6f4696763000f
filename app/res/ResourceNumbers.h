#pragma once

// Numbers of the program's resources and of the commands they carry, shared by the screens and
// the resource table.

#include <cstdint>

namespace kv::res {

namespace dialog {
    inline constexpr std::uint16_t aboutBox = 168;
    inline constexpr std::uint16_t aboutBoxLandscape = 169;
    inline constexpr std::uint16_t waitNotice = 293;
} // namespace dialog

namespace toolBar {
    // The input-panel button alone.
    inline constexpr std::uint16_t inputPanel = 136;
    // Save, Cancel and the input-panel button.
    inline constexpr std::uint16_t saveCancel = 181;
} // namespace toolBar

namespace command {
    inline constexpr std::uint16_t save = 1007;
    inline constexpr std::uint16_t cancel = 2;
    inline constexpr std::uint16_t toggleInputPanel = 32771;
    // The command bar's spacer, which has no image and does nothing.
    inline constexpr std::uint16_t spacer = 65;
} // namespace command

namespace control {
    inline constexpr std::uint32_t waitText = 1149;
    inline constexpr std::uint32_t aboutName = 1201;
    inline constexpr std::uint32_t aboutPurpose = 1202;
} // namespace control

} // namespace kv::res
