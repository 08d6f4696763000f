#pragma once

// Numbers of the program's resources and of the commands they carry, shared by the screens and
// the resource table.

#include <cstdint>

namespace kv::res {

namespace dialog {
    inline constexpr std::uint16_t aboutBox = 168;
    inline constexpr std::uint16_t aboutBoxLandscape = 169;
    inline constexpr std::uint16_t waitNotice = 293;
    inline constexpr std::uint16_t filePicker = 131;
} // namespace dialog

namespace bitmap {
    // The file list's header arrows: none, ascending, descending (16 × 16, magenta left out).
    inline constexpr std::uint16_t sortArrows = 134;
} // namespace bitmap

namespace toolBar {
    // The input-panel button alone.
    inline constexpr std::uint16_t inputPanel = 136;
    // Save, Cancel and the input-panel button.
    inline constexpr std::uint16_t saveCancel = 181;
    // The file picker's view modes, OK and Cancel.
    inline constexpr std::uint16_t filePicker = 132;
} // namespace toolBar

namespace command {
    inline constexpr std::uint16_t save = 1007;
    inline constexpr std::uint16_t cancel = 2;
    inline constexpr std::uint16_t toggleInputPanel = 32771;
    // The command bar's spacer, which has no image and does nothing.
    inline constexpr std::uint16_t spacer = 65;
    inline constexpr std::uint16_t pickerBothPanes = 32774;
    inline constexpr std::uint16_t pickerTreeOnly = 32776;
    inline constexpr std::uint16_t pickerListOnly = 59410;
    inline constexpr std::uint16_t pickerOk = 32779;
    inline constexpr std::uint16_t pickerCancel = 32780;
} // namespace command

namespace control {
    inline constexpr std::uint32_t waitText = 1149;
    inline constexpr std::uint32_t aboutName = 1201;
    inline constexpr std::uint32_t aboutPurpose = 1202;
    inline constexpr std::uint32_t pickerTree = 1000;
    inline constexpr std::uint32_t pickerList = 1002;
} // namespace control

} // namespace kv::res
