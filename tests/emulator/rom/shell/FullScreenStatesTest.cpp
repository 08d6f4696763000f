/*
 * Checks how show and hide requests add up per window, and which bars barsFor then reports. Each
 * test starts with empty states and passes barsFor an owner lookup, through which an owned window
 * takes over its owner's state. The Done button is kept per window, apart from the bars and from
 * ownership.
 */
#include "emulator/rom/shell/FullScreenStates.h"

#include <gtest/gtest.h>

#include <map>

namespace kv::rom {
namespace {

    constexpr ui::WindowId dialog = 10, messageBox = 11, other = 20;
    const std::map<ui::WindowId, ui::WindowId> owners = { { messageBox, dialog } };

    // Stands in for the window manager's owner lookup: messageBox (11) leads to dialog (10), while
    // dialog and other get 0, which means no owner.
    ui::WindowId ownerOf(ui::WindowId window)
    {
        const auto found = owners.find(window);
        return found == owners.end() ? 0 : found->second;
    }

    TEST(FullScreenStatesTest, FlagsAsTheSkinnedDialogsPassThemHideTheirBars)
    {
        struct Case {
            std::uint32_t flags;
            ShellBars bars;
        };
        // The ShellBars fields are task bar, start icon and input button, true when shown. 0x2A is
        // 0x20 + 0x08 + 0x02: 0x22 hides the first two and 0x08 the input button. 0x15 carries
        // none of these bits and hides nothing.
        const Case cases[] = {
            { 0x2A, { false, false, false } }, // task bar, start icon and input button hidden
            { 0x22, { false, false, true } }, // the input button stays
            { 0x08, { true, true, false } },
            { 0x15, { true, true, true } },
            { 0x00, { true, true, true } },
        };
        for (const Case& c : cases) {
            FullScreenStates states;
            states.request(dialog, c.flags);
            EXPECT_EQ(states.barsFor(dialog, ownerOf), c.bars) << "flags " << c.flags;
        }
    }

    TEST(FullScreenStatesTest, RequestsChangeOnlyTheBarsTheyName)
    {
        FullScreenStates states;
        states.request(dialog, 0x2A);
        // 0x04 touches only the input button, so the two bars hidden by 0x2A must stay hidden.
        states.request(dialog, 0x04); // show the input button again
        EXPECT_EQ(states.barsFor(dialog, ownerOf), (ShellBars { false, false, true }));
        states.request(dialog, 0x0A); // hide wins over show when both are given
        EXPECT_EQ(states.barsFor(dialog, ownerOf), (ShellBars { false, false, false }));
    }

    TEST(FullScreenStatesTest, OwnedWindowsKeepTheirOwnersStateUntilItGoes)
    {
        FullScreenStates states;
        states.request(dialog, 0x2A);
        EXPECT_EQ(states.barsFor(messageBox, ownerOf), (ShellBars { false, false, false }));
        EXPECT_EQ(states.barsFor(other, ownerOf), ShellBars {});
        // The message box never made a request of its own, so forgetting the dialog must bring its
        // bars back too.
        states.forget(dialog);
        EXPECT_EQ(states.barsFor(messageBox, ownerOf), ShellBars {});
        EXPECT_EQ(states.barsFor(dialog, ownerOf), ShellBars {});
    }

    TEST(FullScreenStatesTest, OwnerLoopDoesNotHang)
    {
        FullScreenStates states;
        // The lookup names each window as its own owner, so a walk that went on until it met 0
        // would never end.
        EXPECT_EQ(states.barsFor(dialog, [](ui::WindowId window) { return window; }), ShellBars {});
    }

    TEST(FullScreenStatesTest, DoneButtonBelongsToItsWindowAlone)
    {
        FullScreenStates states;
        EXPECT_FALSE(states.doneButtonFor(dialog));
        states.setDoneButton(dialog, true);
        EXPECT_TRUE(states.doneButtonFor(dialog));
        EXPECT_FALSE(states.doneButtonFor(messageBox));
        EXPECT_EQ(states.barsFor(dialog, ownerOf), ShellBars {})
            << "the Done button asks nothing of the bars";
        states.setDoneButton(dialog, false);
        EXPECT_FALSE(states.doneButtonFor(dialog));
    }

} // namespace
} // namespace kv::rom
