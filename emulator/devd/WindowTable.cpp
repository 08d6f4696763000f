/*
 * Stores the windows in a map by id and keeps the order of the top-level ones in a separate list,
 * top first. That list holds exactly the windows without a parent, with all top-most windows ahead
 * of the ordinary ones, and insertInBand is what upholds this split for nearly every move. Methods
 * that take an id and use at() expect it to exist and throw otherwise, while find answers null.
 * Nothing is sent or drawn from here, so callers must report changes themselves.
 */
#include "emulator/devd/WindowTable.h"

#include "platform/ui/MessageNumbers.h"

#include <algorithm>

namespace kv::devd {

namespace ui = kv::ui;

namespace {

    // Only a to z are folded, so "Main" matches "MAIN" while accented letters must match exactly.
    char16_t folded(char16_t c)
    {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }

    bool sameName(const std::u16string& a, const std::u16string& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
            return folded(x) == folded(y);
        });
    }

} // namespace

bool DeviceWindow::visible() const
{
    return (style & ui::style::visible) != 0;
}
bool DeviceWindow::enabled() const
{
    return (style & ui::style::disabled) == 0;
}
bool DeviceWindow::topMost() const
{
    return (exStyle & ui::style::exTopMost) != 0;
}

// The right and bottom edges lie outside: a window at 10,20 sized 100 by 50 holds x from 10 to 109
// and y from 20 to 69. An empty window contains no point.
bool DeviceWindow::contains(std::int32_t x, std::int32_t y) const
{
    return x >= rect.x && y >= rect.y && x - rect.x < rect.width && y - rect.y < rect.height;
}

// Limits are inclusive and a size of 0 is allowed, a negative one is not. The farthest right edge
// is 32767 + 16384 = 49151, so adding position and size fits easily in 32 bits.
bool acceptableRect(const kv::ipc::WireRect& rect)
{
    const auto inRange = [](std::int32_t value, std::int32_t low, std::int32_t high) {
        return value >= low && value <= high;
    };
    return inRange(rect.width, 0, maxWindowExtent) && inRange(rect.height, 0, maxWindowExtent)
        && inRange(rect.x, -maxWindowCoordinate, maxWindowCoordinate)
        && inRange(rect.y, -maxWindowCoordinate, maxWindowCoordinate);
}

// Ids go up in steps of two, 0x10010 and then 0x10012. The child bit is removed because a new
// window has no parent, and an owner that does not exist is stored as 0. The whole window starts
// out needing paint.
DeviceWindow& WindowTable::create(
    std::uint32_t processId, std::uint32_t threadId, const kv::ipc::CreateWindow& request)
{
    DeviceWindow window;
    window.id = nextId_;
    nextId_ += 2;
    window.processId = processId;
    window.threadId = threadId;
    window.className = request.className;
    window.title = request.title;
    window.rect = request.rect;
    window.style = request.style & ~ui::style::child;
    window.exStyle = request.exStyle;
    window.owner = find(request.owner) ? request.owner : 0;
    window.procedure = window.id; // an opaque value others may read and replace
    window.update = { 0, 0, request.rect.width, request.rect.height };
    window.erase = true;
    const std::uint32_t id = window.id;
    windows_.emplace(id, std::move(window));
    // The entry must be in the map first, since insertInBand reads its top-most bit there. The
    // returned reference stays valid until this window is destroyed, as map entries do not move.
    insertInBand(id, true);
    return windows_.at(id);
}

// The id leaves the stack before the entry is erased; otherwise insertInBand, run for orphaned
// children, would look up a missing window and throw. Those children return to the top of their
// bands. Changing the stack does not disturb the loop, which walks the map.
void WindowTable::destroy(std::uint32_t id)
{
    unstack(id);
    windows_.erase(id);
    for (auto& [other, window] : windows_) {
        if (window.owner == id)
            window.owner = 0;
        if (window.parent == id) {
            window.parent = 0;
            insertInBand(other, true);
        }
    }
    if (foreground_ == id)
        foreground_ = 0;
}

DeviceWindow* WindowTable::find(std::uint32_t id)
{
    auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : &found->second;
}

const DeviceWindow* WindowTable::find(std::uint32_t id) const
{
    auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : &found->second;
}

std::optional<std::uint32_t> WindowTable::findByName(
    const std::optional<std::u16string>& className, const std::optional<std::u16string>& title) const
{
    for (std::uint32_t id : stack_) {
        const DeviceWindow& window = windows_.at(id);
        if (className && !sameName(window.className, *className))
            continue;
        if (title && !sameName(window.title, *title))
            continue;
        return id;
    }
    return std::nullopt;
}

std::vector<std::uint32_t> WindowTable::ownedBy(std::uint32_t processId) const
{
    std::vector<std::uint32_t> owned;
    for (const auto& [id, window] : windows_)
        if (window.processId == processId)
            owned.push_back(id);
    return owned;
}

// Gives 0 both for the bottom window and for one that is not stacked, such as a child.
std::uint32_t WindowTable::nextSibling(std::uint32_t id) const
{
    auto at = std::find(stack_.begin(), stack_.end(), id);
    if (at == stack_.end() || ++at == stack_.end())
        return 0;
    return *at;
}

void WindowTable::unstack(std::uint32_t id)
{
    std::erase(stack_, id);
}

// Removing the id first prevents duplicates and must precede the search, as it would invalidate
// the iterator. With A and B top-most above ordinary C, the ordinary band starts at C: a top-most
// window sent to the bottom of its band and an ordinary one raised to the top of its own both land
// between B and C.
void WindowTable::insertInBand(std::uint32_t id, bool atTop)
{
    unstack(id);
    const bool topMost = windows_.at(id).topMost();
    // The band of ordinary windows starts after the last top-most one.
    auto bandStart = std::find_if(
        stack_.begin(), stack_.end(), [&](std::uint32_t other) { return !windows_.at(other).topMost(); });
    if (topMost)
        stack_.insert(atTop ? stack_.begin() : bandStart, id);
    else
        stack_.insert(atTop ? bandStart : stack_.end(), id);
}

void WindowTable::raise(std::uint32_t id)
{
    if (windows_.at(id).parent == 0)
        insertInBand(id, true);
}

void WindowTable::lower(std::uint32_t id)
{
    if (windows_.at(id).parent == 0)
        insertInBand(id, false);
}

// Falls back to the top of the window's band when the target is not stacked, for example because
// it is a child. Placing a window below itself changes nothing.
void WindowTable::placeBelow(std::uint32_t id, std::uint32_t after)
{
    if (windows_.at(id).parent != 0 || id == after)
        return;
    unstack(id);
    auto at = std::find(stack_.begin(), stack_.end(), after);
    if (at == stack_.end()) {
        insertInBand(id, true);
        return;
    }
    // A window cannot cross into the other band by its place alone.
    const bool topMost = windows_.at(id).topMost();
    // The nearest allowed place is used instead: a top-most window put below an ordinary one goes
    // to the bottom of the top-most band, and an ordinary window put below a top-most one goes to
    // the top of the ordinary band.
    if (topMost != windows_.at(after).topMost()) {
        insertInBand(id, !topMost);
        return;
    }
    stack_.insert(at + 1, id);
}

// Restacks even if the bit was already as asked, which brings the window to the top of its band.
// For a child only the bit changes, and it takes effect when the window is top-level again.
void WindowTable::setTopMost(std::uint32_t id, bool topMost)
{
    DeviceWindow& window = windows_.at(id);
    if (topMost)
        window.exStyle |= ui::style::exTopMost;
    else
        window.exStyle &= ~ui::style::exTopMost;
    if (window.parent == 0)
        insertInBand(id, true);
}

// Parent, child bit and stack membership change together here. A child cannot be the foreground
// window, so that is cleared too; choosing a successor is left to the caller, as is checking for
// cycles.
void WindowTable::setParent(std::uint32_t id, std::uint32_t parent)
{
    DeviceWindow& window = windows_.at(id);
    window.parent = parent;
    if (parent != 0) {
        unstack(id);
        window.style |= ui::style::child;
        if (foreground_ == id)
            foreground_ = 0;
    } else {
        window.style &= ~ui::style::child;
        insertInBand(id, true);
    }
}

// Hidden and disabled windows are passed over, so a point on one of them goes to the next suitable
// window beneath.
std::optional<std::uint32_t> WindowTable::windowAt(std::int32_t x, std::int32_t y) const
{
    for (std::uint32_t id : stack_) {
        const DeviceWindow& window = windows_.at(id);
        if (window.visible() && window.enabled() && window.contains(x, y))
            return id;
    }
    return std::nullopt;
}

} // namespace kv::devd
