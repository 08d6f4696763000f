#pragma once

// The numbers of list boxes and combo boxes with the handheld's values: class names, styles,
// messages, notification codes and the error result.

#include <cstdint>
#include <string_view>

namespace kv::ui {

namespace controlClass {
    inline constexpr std::u16string_view listBox = u"LISTBOX";
    inline constexpr std::u16string_view comboBox = u"COMBOBOX";
} // namespace controlClass

// What the list calls answer for an index that is not there.
inline constexpr int listError = -1;

namespace style {
    inline constexpr std::uint32_t listBoxNotify = 0x0001;
    inline constexpr std::uint32_t listBoxSort = 0x0002;
    inline constexpr std::uint32_t comboDropDownList = 0x0003;
} // namespace style

namespace message {
    inline constexpr std::uint32_t listBoxDeleteString = 0x0182;
    inline constexpr std::uint32_t listBoxResetContent = 0x0184;
    inline constexpr std::uint32_t listBoxSetCurrentSelection = 0x0186;
    inline constexpr std::uint32_t listBoxGetCurrentSelection = 0x0188;
    inline constexpr std::uint32_t listBoxGetCount = 0x018B;
    inline constexpr std::uint32_t listBoxGetTopIndex = 0x018E;
    inline constexpr std::uint32_t listBoxSetTopIndex = 0x0197;
    inline constexpr std::uint32_t comboDeleteString = 0x0144;
    inline constexpr std::uint32_t comboGetCount = 0x0146;
    inline constexpr std::uint32_t comboGetCurrentSelection = 0x0147;
    inline constexpr std::uint32_t comboResetContent = 0x014B;
    inline constexpr std::uint32_t comboSetCurrentSelection = 0x014E;
    inline constexpr std::uint32_t comboShowDropDown = 0x014F;
    inline constexpr std::uint32_t comboGetDroppedState = 0x0157;
} // namespace message

namespace notification {
    inline constexpr std::uint32_t listBoxSelectionChange = 1;
    inline constexpr std::uint32_t listBoxSetFocus = 4;
    inline constexpr std::uint32_t listBoxKillFocus = 5;
    inline constexpr std::uint32_t comboSelectionChange = 1;
    inline constexpr std::uint32_t comboDropDown = 7;
    inline constexpr std::uint32_t comboCloseUp = 8;
} // namespace notification

} // namespace kv::ui
