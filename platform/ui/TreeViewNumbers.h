#pragma once

// The numbers of tree views with the handheld's values: class name, styles, the special item
// handles of insertion, item states, expand codes, relations of "next item", messages and the
// notification codes (the handheld's wide-character ones).

#include <cstdint>
#include <string_view>

namespace kv::ui {

// An item of a tree view; 0 is none.
using TreeItem = std::uint32_t;

namespace controlClass {
    inline constexpr std::u16string_view treeView = u"SysTreeView32";
} // namespace controlClass

namespace style {
    inline constexpr std::uint32_t treeHasButtons = 0x0001;
    inline constexpr std::uint32_t treeHasLines = 0x0002;
    inline constexpr std::uint32_t treeLinesAtRoot = 0x0004;
    inline constexpr std::uint32_t treeShowSelectionAlways = 0x0020;
} // namespace style

// Where an item goes: under the root, first, last or in order among its siblings.
namespace treeItem {
    inline constexpr TreeItem root = 0xFFFF0000;
    inline constexpr TreeItem first = 0xFFFF0001;
    inline constexpr TreeItem last = 0xFFFF0002;
    inline constexpr TreeItem sort = 0xFFFF0003;
} // namespace treeItem

namespace treeItemState {
    inline constexpr std::uint32_t selected = 0x0002;
    inline constexpr std::uint32_t expanded = 0x0020;
    inline constexpr std::uint32_t expandedOnce = 0x0040;
} // namespace treeItemState

namespace treeExpand {
    inline constexpr std::uint32_t collapse = 0x0001;
    inline constexpr std::uint32_t expand = 0x0002;
    inline constexpr std::uint32_t toggle = 0x0003;
} // namespace treeExpand

namespace treeRelation {
    inline constexpr std::uint32_t root = 0x0000;
    inline constexpr std::uint32_t next = 0x0001;
    inline constexpr std::uint32_t previous = 0x0002;
    inline constexpr std::uint32_t parent = 0x0003;
    inline constexpr std::uint32_t child = 0x0004;
    inline constexpr std::uint32_t firstVisible = 0x0005;
    inline constexpr std::uint32_t caret = 0x0009;
} // namespace treeRelation

// How a selection or expansion came about.
namespace treeAction {
    inline constexpr std::uint32_t unknown = 0x0000;
    inline constexpr std::uint32_t byStylus = 0x0001;
    inline constexpr std::uint32_t byKeyboard = 0x0002;
} // namespace treeAction

namespace message {
    inline constexpr std::uint32_t treeDeleteItem = 0x1101;
    inline constexpr std::uint32_t treeExpand = 0x1102;
    inline constexpr std::uint32_t treeGetCount = 0x1105;
    inline constexpr std::uint32_t treeGetNextItem = 0x110A;
    inline constexpr std::uint32_t treeSelectItem = 0x110B;
    inline constexpr std::uint32_t treeGetVisibleCount = 0x1110;
    inline constexpr std::uint32_t treeEnsureVisible = 0x1114;
} // namespace message

namespace notification {
    inline constexpr std::uint32_t treeSelectionChanging = static_cast<std::uint32_t>(-450);
    inline constexpr std::uint32_t treeSelectionChanged = static_cast<std::uint32_t>(-451);
    inline constexpr std::uint32_t treeItemExpanding = static_cast<std::uint32_t>(-454);
    inline constexpr std::uint32_t treeItemExpanded = static_cast<std::uint32_t>(-455);
    inline constexpr std::uint32_t treeDeleteItem = static_cast<std::uint32_t>(-458);
} // namespace notification

} // namespace kv::ui
