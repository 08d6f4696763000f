// Without a device (host tools, unit tests) the window calls fail cleanly instead of crashing or
// pretending: the handheld's "not supported" error, no window, no message.

#include "platform/ui/WindowCalls.h"
#include "platform/ui/Control.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/Window.h"

#include "platform/ipc/Protocol.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ui = kv::ui;

// The fixture only clears the environment, so each test makes its first window call with no device
// to reach.
class WithoutDevice : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so a socket inherited from the shell would
    // otherwise connect these calls to a running device. Unsetting a variable that is not there is
    // no error.
    void SetUp() override { ::unsetenv("KV_DEVICE_SOCKET"); }
};

TEST_F(WithoutDevice, CallsFailWithNotSupported)
{
    EXPECT_EQ(ui::createWindow({ u"Probe", u"T", 0, 0, kv::gfx::Rect::fromSize(0, 0, 10, 10), 0 }), 0u);
    EXPECT_EQ(ui::lastError(), kv::ipc::errorNotSupported);
    EXPECT_EQ(ui::findWindow(u"Probe", std::nullopt), 0u);
    EXPECT_FALSE(ui::postMessage(0x10010, 0x400, 0, 0));
    // Zero could also be a window's genuine answer to a message, so the error code on the next
    // line is what tells the failure.
    EXPECT_EQ(ui::sendMessage(0x10010, 0x400, 0, 0), 0u);
    EXPECT_EQ(ui::lastError(), kv::ipc::errorNotSupported);
    EXPECT_FALSE(ui::windowInfo(0x10010));
    EXPECT_FALSE(ui::setTimer(0x10010, 1, 100));
}

TEST_F(WithoutDevice, WindowsAndLoopsDoNotStart)
{
    ui::Window window;
    EXPECT_FALSE(window.create({ u"Probe", u"T", 0, 0, kv::gfx::Rect::fromSize(0, 0, 10, 10), 0 }));
    EXPECT_FALSE(window.alive());
    ui::Control child;
    // The parent here is the window whose creation has just failed, so there is no handle to
    // attach the child to.
    EXPECT_FALSE(child.create(window, u"BUTTON", u"OK", {}, 0, 1)) << "a child needs a live parent";
    EXPECT_EQ(ui::MessageLoop::run(), -1);
    ui::Message message;
    EXPECT_FALSE(ui::MessagePump::get(message));
    EXPECT_FALSE(ui::MessagePump::peek(true));
}
