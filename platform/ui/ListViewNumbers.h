/*
 * Gives compile-time names to the numbers a program and a list view exchange; there is no state
 * and nothing runs. Styles and item states are bits to be combined with OR, while messages and
 * notification codes are whole values to be compared for equality. Some names occur in two
 * namespaces, such as listViewDeleteItem as a request and as a notification, so the qualifier
 * decides which is meant.
 */
#pragma once

// The numbers of list views with the handheld's values: class name, styles, extended styles, item
// states, "next item" flags, column formats, messages, notification codes and the stages and
// answers of custom drawing.

#include <cstdint>
#include <string_view>

namespace kv::ui {

namespace controlClass {
    inline constexpr std::u16string_view listView = u"SysListView32";
} // namespace controlClass

namespace style {
    // These control styles stay in the low 16 bits, so they combine with general window styles
    // such as child (0x40000000) without overlap.
    inline constexpr std::uint32_t listViewReport = 0x0001;
    inline constexpr std::uint32_t listViewSingleSelection = 0x0004;
    inline constexpr std::uint32_t listViewShowSelectionAlways = 0x0008;
    inline constexpr std::uint32_t listViewNoColumnHeader = 0x4000;
    inline constexpr std::uint32_t listViewNoSortHeader = 0x8000;
} // namespace style

namespace listViewExtendedStyle {
    // A separate set of bits, exchanged through the extended style messages below; they must not
    // be mixed into the window's own extended style.
    inline constexpr std::uint32_t checkBoxes = 0x0004;
    inline constexpr std::uint32_t fullRowSelect = 0x0020;
} // namespace listViewExtendedStyle

namespace listItemState {
    inline constexpr std::uint32_t focused = 0x0001;
    inline constexpr std::uint32_t selected = 0x0002;
    // The state image (1 unchecked, 2 checked with check boxes) in bits 12 to 15.
    inline constexpr std::uint32_t stateImageMask = 0xF000;
    // The image index shifted left by 12: 1 gives 0x1000, 2 gives 0x2000. Mask with stateImageMask
    // and compare, since index 3 (0x3000) contains both bits.
    inline constexpr std::uint32_t unchecked = 0x1000;
    inline constexpr std::uint32_t checked = 0x2000;
} // namespace listItemState

namespace nextItem {
    // Zero sets no filter bit, so it cannot be detected with a bitwise AND.
    inline constexpr std::uint32_t all = 0x0000;
    inline constexpr std::uint32_t focused = 0x0001;
    inline constexpr std::uint32_t selected = 0x0002;
} // namespace nextItem

namespace columnFormat {
    inline constexpr std::uint32_t left = 0x0000;
    inline constexpr std::uint32_t right = 0x0001;
    inline constexpr std::uint32_t center = 0x0002;
    // Left is zero, so mask the format first and compare the result: 0x0002 & 0x0003 gives center.
    inline constexpr std::uint32_t justifyMask = 0x0003;
} // namespace columnFormat

namespace message {
    // List view messages are offsets from 0x1000, here plus 4, above the user range's start and
    // below the registered names.
    inline constexpr std::uint32_t listViewGetItemCount = 0x1004;
    inline constexpr std::uint32_t listViewDeleteItem = 0x1008;
    inline constexpr std::uint32_t listViewDeleteAllItems = 0x1009;
    inline constexpr std::uint32_t listViewGetNextItem = 0x100C;
    inline constexpr std::uint32_t listViewEnsureVisible = 0x1013;
    inline constexpr std::uint32_t listViewGetColumnWidth = 0x101D;
    inline constexpr std::uint32_t listViewSetColumnWidth = 0x101E;
    inline constexpr std::uint32_t listViewGetTopIndex = 0x1027;
    inline constexpr std::uint32_t listViewGetCountPerPage = 0x1028;
    inline constexpr std::uint32_t listViewGetSelectedCount = 0x1032;
    inline constexpr std::uint32_t listViewSetExtendedStyle = 0x1036;
    inline constexpr std::uint32_t listViewGetExtendedStyle = 0x1037;
} // namespace message

// Notify codes, shared by the common controls where the handheld shares them.
namespace notification {
    // Negative codes are held unsigned, so -2 becomes 0xFFFFFFFE; compare them as unsigned 32-bit
    // values.
    inline constexpr std::uint32_t click = static_cast<std::uint32_t>(-2);
    inline constexpr std::uint32_t doubleClick = static_cast<std::uint32_t>(-3);
    inline constexpr std::uint32_t setFocus = static_cast<std::uint32_t>(-7);
    inline constexpr std::uint32_t killFocus = static_cast<std::uint32_t>(-8);
    inline constexpr std::uint32_t customDraw = static_cast<std::uint32_t>(-12);
    inline constexpr std::uint32_t listViewItemChanging = static_cast<std::uint32_t>(-100);
    inline constexpr std::uint32_t listViewItemChanged = static_cast<std::uint32_t>(-101);
    inline constexpr std::uint32_t listViewInsertItem = static_cast<std::uint32_t>(-102);
    inline constexpr std::uint32_t listViewDeleteItem = static_cast<std::uint32_t>(-103);
    inline constexpr std::uint32_t listViewDeleteAllItems = static_cast<std::uint32_t>(-104);
    inline constexpr std::uint32_t listViewColumnClick = static_cast<std::uint32_t>(-108);
    inline constexpr std::uint32_t listViewKeyDown = static_cast<std::uint32_t>(-155);
} // namespace notification

namespace customDraw {
    // Stages.
    inline constexpr std::uint32_t prePaint = 0x00000001;
    inline constexpr std::uint32_t item = 0x00010000;
    inline constexpr std::uint32_t subItem = 0x00020000;
    // Gives 0x00010001. The subitem stage, 0x00030001, contains these bits too, so compare whole
    // stages.
    inline constexpr std::uint32_t itemPrePaint = item | prePaint;
    inline constexpr std::uint32_t subItemPrePaint = item | subItem | prePaint;
    // Answers.
    inline constexpr std::uint32_t doDefault = 0x00;
    inline constexpr std::uint32_t skipDefault = 0x04;
    inline constexpr std::uint32_t notifyItemDraw = 0x20;
    // Same value as notifyItemDraw: the stage being answered tells whether items or subitems are
    // asked for.
    inline constexpr std::uint32_t notifySubItemDraw = 0x20;
} // namespace customDraw

} // namespace kv::ui
