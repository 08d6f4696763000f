/*
 * Turns each message into a call on a virtual handler and holds what all windows share: child
 * lookup, tree reports, scroll bars and teardown. handleMessage unpacks the two parameters; a
 * message without a case of its own goes to onMessage and, unless a class overrides that, on to
 * defaultProcedure. Records too big for a parameter travel as a key that MessagePayload looks up.
 * Scroll-bar changes pass through setScrollInfo, which lets the bars update style_ and then asks
 * for a repaint.
 */
#include "platform/ui/WindowBase.h"

#include "platform/ui/Control.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/MessagePayload.h"

namespace kv::ui {

namespace {
    // A window-tree report travels in one packet; what would not fit is left out.
    constexpr std::size_t treeReportBudget = 48 * 1024;

    // Estimates the packed size in bytes: a flat 64 for the fixed fields, 2 for each UTF-16 unit
    // and 4 for each selection entry. A node with a 4-unit class name, a 3-unit text and no
    // selection or items counts as 64 + 2 * 7 = 78.
    std::size_t wireSize(const ipc::TreeNode& node)
    {
        std::size_t size = 64 + 2 * (node.className.size() + node.text.size()) + 4 * node.selection.size();
        for (const std::u16string& item : node.items)
            size += 4 + 2 * item.size();
        return size;
    }

    // Appends the children depth first, with one running total shared by the whole recursion, so a
    // large subtree uses up room for the siblings after it.
    void describeInto(const WindowBase& window, std::vector<ipc::TreeNode>& nodes, std::size_t& used)
    {
        for (const Control* child : window.children()) {
            if (used >= treeReportBudget)
                return;
            const gfx::Rect& rect = child->rect();
            ipc::TreeNode node { child->id(), window.id(), child->controlId(), child->className(),
                child->text(), { rect.left, rect.top, rect.width(), rect.height() }, child->isVisible(),
                child->isEnabled() };
            child->describe(node);
            used += wireSize(node);
            // The node that crosses the budget is still reported, without its items, but the total
            // keeps their size. With 49000 used, a node of 300 gives 49300, above 49152: its items
            // go, and the check at the loop's top then stops its children and all later siblings.
            if (used > treeReportBudget)
                node.items.clear();
            nodes.push_back(std::move(node));
            describeInto(*child, nodes, used);
        }
    }
    bool isColorRequest(std::uint32_t message)
    {
        return message == message::colorEdit || message == message::colorListBox
            || message == message::colorButton || message == message::colorDialog
            || message == message::colorStatic;
    }
} // namespace

int lowWord(std::uint32_t value)
{
    // The 16-bit cast restores the sign: 0xFFFB becomes -5, not 65531. Stylus points need this
    // when they lie left of or above the origin.
    return static_cast<std::int16_t>(value & 0xffff);
}

int highWord(std::uint32_t value)
{
    return static_cast<std::int16_t>(value >> 16);
}

std::uint32_t makeLong(int low, int high)
{
    // Masking the low half keeps a negative value from spilling into the high one. makeLong(-5,
    // 10) gives 0x000AFFFB, which lowWord and highWord turn back into -5 and 10.
    return (static_cast<std::uint32_t>(high) << 16) | (static_cast<std::uint32_t>(low) & 0xffff);
}

WindowBase::~WindowBase() = default;

bool WindowBase::isVisible() const
{
    return (style_ & style::visible) != 0;
}

bool WindowBase::isEnabled() const
{
    return (style_ & style::disabled) == 0;
}

Control* WindowBase::findControl(std::uint32_t controlId) const
{
    for (Control* child : children_) {
        if (child->controlId() == controlId)
            return child;
        // A child's whole subtree is searched before its next sibling, so among controls sharing
        // an id the first in that order wins, even if it lies deeper.
        if (Control* below = child->findControl(controlId))
            return below;
    }
    return nullptr;
}

void WindowBase::describeChildren(std::vector<ipc::TreeNode>& nodes) const
{
    std::size_t used = 0;
    describeInto(*this, nodes, used);
}

int WindowBase::setScrollInfo(int bar, const ScrollInfo& info, bool redraw)
{
    // style_ is handed over to be changed in place, so the scroll-bar style bits stay in step with
    // the bars.
    const int position = scrollBars_.setInfo(bar, info, style_);
    if (redraw)
        invalidate();
    return position;
}

std::optional<ScrollInfo> WindowBase::scrollInfo(int bar) const
{
    return scrollBars_.info(bar);
}

int WindowBase::scrollPosition(int bar) const
{
    // A bar with no information reads as position 0; use scrollInfo to tell that from a bar
    // standing at 0.
    const auto info = scrollBars_.info(bar);
    return info ? info->position : 0;
}

int WindowBase::setScrollPosition(int bar, int position, bool redraw)
{
    // Must be read before the update, since setScrollInfo returns the new position and not the old
    // one.
    const int before = scrollPosition(bar);
    setScrollInfo(bar, ScrollInfo { scrollInfoMask::position, 0, 0, 0, position, 0 }, redraw);
    return before;
}

bool WindowBase::setScrollRange(int bar, int minimum, int maximum, bool redraw)
{
    if (!scrollBars_.info(bar))
        return false;
    setScrollInfo(bar, ScrollInfo { scrollInfoMask::range, minimum, maximum, 0, 0, 0 }, redraw);
    return true;
}

void WindowBase::describe(ipc::TreeNode& node) const
{
    node.style = style_;
}

void WindowBase::destroyChildren()
{
    // A child's destroy handler may end siblings too; take them one at a time from the top.
    while (!children_.empty())
        children_.front()->destroyWindow();
}

void WindowBase::dropChildrenQuietly()
{
    // Each detach has to take the child out of children_, or this loop would never end. The same
    // holds for destroyWindow in destroyChildren.
    while (!children_.empty())
        children_.front()->detach();
}

std::uint32_t WindowBase::handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)
{
    switch (message) {
    case message::destroy:
        onDestroy();
        return 0;
    case message::timer:
        onTimer(wParam);
        return 0;
    case message::keyDown:
        onKeyDown(wParam);
        return 0;
    case message::keyUp:
        onKeyUp(wParam);
        return 0;
    case message::character:
        onChar(static_cast<char16_t>(wParam));
        return 0;
    case message::stylusDown:
        onStylusDown(lowWord(lParam), highWord(lParam));
        return 0;
    case message::stylusUp:
        onStylusUp(lowWord(lParam), highWord(lParam));
        return 0;
    case message::stylusMove:
        onStylusMove(lowWord(lParam), highWord(lParam));
        return 0;
    case message::activate:
        onActivate(wParam & 0xffff, lParam);
        return 0;
    case message::setFocus:
        onSetFocus(wParam);
        return 0;
    case message::killFocus:
        onKillFocus(wParam);
        return 0;
    case message::enable:
        onEnable(wParam != 0);
        return 0;
    case message::size:
        // Sizes are taken as unsigned halves, unlike stylus points: 0x00F00140 arrives as width
        // 320 and height 240.
        onSize(lParam & 0xffff, lParam >> 16);
        return 0;
    case message::hotKey:
        onHotKey(wParam, lParam & 0xffff, lParam >> 16);
        return 0;
    case message::command:
        onCommand(wParam & 0xffff, wParam >> 16, lParam);
        return 0;
    case message::notify:
        // lParam is a key here, not a pointer. When no record is found for it, the handler is
        // skipped and the sender gets 0.
        if (NotifyHeader* header = MessagePayload<NotifyHeader>::find(lParam))
            return onNotify(*header);
        return 0;
    case message::drawItem:
        if (DrawItemRequest* request = MessagePayload<DrawItemRequest>::find(lParam))
            return onDrawItem(*request) ? 1 : 0;
        return 0;
    case message::settingChange:
        onSettingChange(wParam, lParam);
        return 0;
    case message::close:
        onClose();
        return 0;
    default:
        if (isColorRequest(message)) {
            ColorRequest* request = MessagePayload<ColorRequest>::find(wParam);
            if (request)
                onControlColor(message, *request);
            // The brush is what counts as an answer: a handler that leaves it unset makes the
            // reply 0, even if it changed colours in the context.
            return request && request->brush ? 1 : 0;
        }
        return onMessage(message, wParam, lParam);
    }
}

void WindowBase::onControlColor(std::uint32_t message, ColorRequest& request)
{
    // defaultProcedure expects a key, so the record is wrapped again. The temporary payload lives
    // until the end of this statement, which covers the whole call.
    defaultProcedure(message, MessagePayload<ColorRequest>(request).key(), 0);
}

std::uint32_t WindowBase::defaultProcedure(std::uint32_t message, std::uint32_t wParam, std::uint32_t)
{
    if (message == message::eraseBackground)
        return 1;
    if (message == message::close) {
        destroyWindow();
        return 0;
    }
    if (isColorRequest(message))
        if (ColorRequest* request = MessagePayload<ColorRequest>::find(wParam)) {
            // Edits and lists sit on the window colour, everything else on the dialog background.
            const bool onWindowColor = message == message::colorEdit || message == message::colorListBox;
            // The context is optional: without one the text colours are skipped, but the brush is
            // still chosen below and the reply is still 1.
            if (request->context) {
                request->context->setTextColor(gfx::systemColor(gfx::SystemColor::StaticText));
                request->context->setBackgroundColor(onWindowColor
                        ? gfx::rgb(0xFF, 0xFF, 0xFF)
                        : gfx::systemColor(gfx::SystemColor::StaticBackground));
            }
            request->brush = onWindowColor ? gfx::Brush::solid(gfx::rgb(0xFF, 0xFF, 0xFF))
                                           : gfx::systemColorBrush(gfx::SystemColor::StaticBackground);
            return 1;
        }
    return 0;
}

} // namespace kv::ui
