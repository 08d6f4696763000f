#pragma once

// The kinds of control a template may name, by class name (compared as the handheld compares
// window class names, ignoring case): the class library's own and any a program adds for its
// custom controls.

#include "platform/ui/Control.h"

#include <functional>
#include <memory>
#include <string_view>

namespace kv::ui {

namespace controlClass {
    inline constexpr std::u16string_view button = u"BUTTON";
    inline constexpr std::u16string_view staticText = u"STATIC";
    inline constexpr std::u16string_view edit = u"EDIT";
} // namespace controlClass

class ControlClasses {
public:
    using Factory = std::function<std::unique_ptr<Control>()>;
    // A program's own class; replaces an earlier one of the same name.
    static void add(std::u16string_view className, Factory factory);
    // A new, not yet created control of the class; nullptr for a class nobody knows.
    static std::unique_ptr<Control> make(std::u16string_view className);
};

} // namespace kv::ui
