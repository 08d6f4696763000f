#pragma once

// The hidden window through which a line application's callbacks reach the thread that
// initialised it: devd posts it a notice when callbacks wait, and its handler takes them and calls
// the application's callback for each, in order, inside that thread's message loop.

#include "platform/phone/Line.h"
#include "platform/ui/Window.h"

namespace kv::phone {

class LineEventWindow : public ui::Window {
public:
    explicit LineEventWindow(LineCallback callback)
        : callback_(std::move(callback))
    {
    }
    void attach(LineAppHandle lineApp) { lineApp_ = lineApp; }
    // After shutdown no further callback is made, even for events already fetched.
    void detach() { lineApp_ = 0; }

    std::uint32_t handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override;

private:
    LineCallback callback_;
    LineAppHandle lineApp_ = 0;
};

} // namespace kv::phone
