// Z-order rules of the window table that scenarios only glimpse: the top-most band, placing a
// window below another across bands, children leaving the stack, and which window a tap hits.

#include "emulator/devd/WindowTable.h"

#include "platform/ui/MessageNumbers.h"

#include <gtest/gtest.h>

using kv::devd::WindowTable;
namespace ui = kv::ui;

namespace {

// Windows made here share y 0 and height 100, so a test varies x, width, styles and creation
// order. Passing 0 as the style leaves out the visible flag, which is how a hidden window is made.
std::uint32_t make(WindowTable& table, std::int32_t x, std::int32_t width,
    std::uint32_t style = ui::style::visible, std::uint32_t exStyle = 0)
{
    kv::ipc::CreateWindow request;
    request.rect = { x, 0, width, 100 };
    request.style = style;
    request.exStyle = exStyle;
    return table.create(1, 1, request).id;
}

} // namespace

TEST(WindowTable, NewWindowsStayBelowTheTopMostBand)
{
    WindowTable table;
    // The expected stacks read from front to back. guard is created first and still leads, because
    // ordinary windows enter at the head of their own band, below the top-most one: creating a and
    // then b gives guard, b, a.
    const auto guard = make(table, 0, 100, ui::style::visible, ui::style::exTopMost);
    const auto a = make(table, 0, 100);
    const auto b = make(table, 0, 100);
    EXPECT_EQ(table.stack(), (std::vector { guard, b, a }));
    table.raise(a);
    EXPECT_EQ(table.stack(), (std::vector { guard, a, b }));
    table.setTopMost(b, true);
    EXPECT_EQ(table.stack(), (std::vector { b, guard, a }));
    // Losing the top-most flag puts b at the head of the ordinary band, ahead of a, so b, guard, a
    // becomes guard, b, a.
    table.setTopMost(b, false);
    EXPECT_EQ(table.stack(), (std::vector { guard, b, a }));
    table.lower(b);
    EXPECT_EQ(table.stack(), (std::vector { guard, a, b }));
}

TEST(WindowTable, PlacingBelowAWindowOfTheOtherBandKeepsTheBands)
{
    WindowTable table;
    const auto guard = make(table, 0, 100, ui::style::visible, ui::style::exTopMost);
    const auto a = make(table, 0, 100);
    const auto b = make(table, 0, 100);
    // The first argument is the window that moves. The stack is guard, b, a before the call, and b
    // ends up directly under a.
    table.placeBelow(b, a);
    EXPECT_EQ(table.stack(), (std::vector { guard, a, b }));
    // An ordinary window cannot be slipped in among top-most ones by its place.
    table.placeBelow(a, guard);
    EXPECT_EQ(table.stack(), (std::vector { guard, a, b }));
    // The sibling walk goes down the stack and crosses from the top-most band into the ordinary
    // one; 0 marks the bottom.
    EXPECT_EQ(table.nextSibling(guard), a);
    EXPECT_EQ(table.nextSibling(b), 0u);
}

TEST(WindowTable, AChildLeavesTheStackAndComesBackOnTopWhenFreed)
{
    WindowTable table;
    const auto parent = make(table, 0, 100);
    const auto child = make(table, 0, 100);
    // The child holds the foreground first, so that the 0 expected below shows that reparenting
    // took it away.
    table.setForeground(child);
    table.setParent(child, parent);
    EXPECT_EQ(table.stack(), (std::vector { parent }));
    EXPECT_EQ(table.foreground(), 0u);
    EXPECT_TRUE(table.find(child)->style & ui::style::child);
    table.destroy(parent);
    EXPECT_EQ(table.stack(), (std::vector { child })) << "orphans become top-level again";
    EXPECT_EQ(table.find(child)->parent, 0u);
}

TEST(WindowTable, ATapHitsTheTopMostVisibleEnabledWindowUnderIt)
{
    WindowTable table;
    const auto wide = make(table, 0, 300);
    // Without the visible flag this window covers the same span as wide and lies above it, yet
    // taps must pass through it.
    const auto hidden = make(table, 0, 300, 0);
    const auto disabled = make(table, 100, 100, ui::style::visible | ui::style::disabled);
    const auto narrow = make(table, 200, 50);
    struct Case {
        std::int32_t x;
        std::optional<std::uint32_t> hit;
    };
    // Spans include their left edge and exclude their right one: narrow covers 200 to 249, so 220
    // hits it and 250 falls to wide, whose last column is 299. At 150 the disabled window lies on
    // top and is passed over.
    const Case cases[] = { { 10, wide }, { 150, wide }, { 220, narrow }, { 250, wide }, { 299, wide },
        { 300, {} }, { -1, {} } };
    for (const Case& c : cases)
        EXPECT_EQ(table.windowAt(c.x, 50), c.hit) << "x " << c.x;
    // Both windows are still in the table, so it is their styles that kept them from being hit.
    EXPECT_NE(table.find(hidden), nullptr);
    EXPECT_NE(table.find(disabled), nullptr);
}

TEST(WindowTable, RectanglesBeyondTheLimitsAreRefused)
{
    struct Case {
        kv::ipc::WireRect rect;
        bool accepted;
    };
    // Zero extents and negative origins pass, negative extents do not, and the largest extent is
    // itself still accepted.
    const Case cases[] = {
        { { 0, 0, 480, 640 }, true },
        { { -100, -100, 0, 0 }, true },
        { { 0, 0, -1, 10 }, false },
        { { 0, 0, 10, -1 }, false },
        { { 0, 0, 100000, 10 }, false },
        { { 40000, 0, 10, 10 }, false },
        { { 0, -40000, 10, 10 }, false },
        { { 0, 0, kv::devd::maxWindowExtent, kv::devd::maxWindowExtent }, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::devd::acceptableRect(c.rect), c.accepted)
            << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
}
