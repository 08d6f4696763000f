// The template table check: what it accepts, and each fault it names.

#include "tests/harness/TemplateTableCheck.h"

#include "platform/ui/ControlClasses.h"
#include "platform/ui/ControlNumbers.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

    using ui::DialogItem;
    namespace controlClass = ui::controlClass;

    // The reference set: an edit field, a button and one label. The others are variations on it.
    constexpr DialogItem portraitItems[] = {
        { 1051, controlClass::edit, u"", 0, { 4, 4, 100, 60 } },
        { 1, controlClass::button, u"Done", 0, { 4, 70, 40, 14 } },
        { ui::idStatic, controlClass::staticText, u"Files", 0, { 4, 90, 40, 10 } },
    };
    // Holds the same controls in another order and at other positions, neither of which the check
    // looks at.
    constexpr DialogItem landscapeItems[] = {
        { 1, u"button", u"Done", 0, { 110, 4, 40, 14 } }, // class names compare ignoring case
        { 1051, controlClass::edit, u"", 0, { 4, 4, 100, 60 } },
        { ui::idStatic, controlClass::staticText, u"Files", 0, { 110, 30, 40, 10 } },
    };
    // Differs in the texts and positions but repeats id 1, which is enough to be a fault.
    constexpr DialogItem twiceItems[] = {
        { 1, controlClass::button, u"Done", 0, { 4, 70, 40, 14 } },
        { 1, controlClass::button, u"Again", 0, { 4, 90, 40, 14 } },
    };
    // Carries three faults against the portrait items: 1051 has another class, there is a second
    // label, and control 7 has no counterpart. The button with id 1 still matches, so it must not
    // be reported.
    constexpr DialogItem otherClassItems[] = {
        { 1051, controlClass::staticText, u"", 0, { 4, 4, 100, 60 } },
        { 1, controlClass::button, u"Done", 0, { 4, 70, 40, 14 } },
        { ui::idStatic, controlClass::staticText, u"Files", 0, { 4, 90, 40, 10 } },
        { ui::idStatic, controlClass::staticText, u"More", 0, { 4, 100, 40, 10 } },
        { 7, controlClass::button, u"Extra", 0, { 4, 110, 40, 10 } },
    };

    // The templates refer to the item arrays above, which have static lifetime and so outlive each
    // test.
    constexpr ui::DialogTemplate portrait { u"", 0, { u"Tahoma", 8 }, { 0, 0, 120, 120 }, portraitItems };
    constexpr ui::DialogTemplate landscape { u"", 0, { u"Tahoma", 8 }, { 0, 0, 160, 90 }, landscapeItems };
    constexpr ui::DialogTemplate twice { u"", 0, { u"Tahoma", 8 }, { 0, 0, 120, 120 }, twiceItems };
    constexpr ui::DialogTemplate otherClass { u"", 0, { u"Tahoma", 8 }, { 0, 0, 120, 120 }, otherClassItems };

    TEST(TemplateTableCheck, APairWithTheSameControlsPasses)
    {
        const NamedTemplate templates[] = { { "214", portrait }, { "216", landscape } };
        // A pair holds references to the named templates, so the array above has to stay alive
        // while the pair is used.
        const TemplatePair pairs[] = { { templates[0], templates[1] } };
        EXPECT_TRUE(templatesAreConsistent(templates, pairs));
    }

    TEST(TemplateTableCheck, EachFaultIsNamed)
    {
        // Template 9 appears in no pair, so its repeated id can only come from the pass over
        // single templates.
        const NamedTemplate templates[] = { { "214", portrait }, { "9", twice }, { "216", otherClass } };
        // Index 2 is the faulty template, reported under the joint name "214 / 216".
        const TemplatePair pairs[] = { { templates[0], templates[2] } };
        const auto result = templatesAreConsistent(templates, pairs);
        ASSERT_FALSE(result);
        const std::string message = result.message();
        // Each string is a fragment of the message, so the order of the problems is free. The
        // class names are expected in lower case because the check folds them before it compares
        // and prints them.
        for (const char* fault :
            { "9: control 1 twice", "214 / 216: control 1051 is edit in portrait and static",
                "214 / 216: control 7 only in landscape", "more than one label" })
            EXPECT_NE(message.find(fault), std::string::npos) << fault << " in:\n" << message;
    }

} // namespace
} // namespace kv::test
