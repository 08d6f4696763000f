// The control base without a device: message payloads, dialog units, control classes, and the end
// of a control reaching the derived class.

#include "platform/ui/ControlClasses.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/MessagePayload.h"
#include "tests/platform/ui/ControlTestParent.h"

#include <gtest/gtest.h>

namespace kv::test {

namespace {

    // A payload lends a record to a message that can only carry numbers: the receiver turns the
    // key back into the record while the payload object exists.
    TEST(MessagePayloadTest, AKeyFindsItsRecordOnlyWhileItLivesAndOnlyAsItsType)
    {
        ui::NotifyHeader header { 1, 2, 3 };
        std::uint32_t key = 0;
        {
            ui::MessagePayload<ui::NotifyHeader> payload(header);
            key = payload.key();
            EXPECT_NE(key, 0u);
            // The same address comes back, so a receiver works on the sender's own record and not
            // on a copy.
            EXPECT_EQ(ui::MessagePayload<ui::NotifyHeader>::find(key), &header);
            EXPECT_EQ(ui::MessagePayload<ui::ColorRequest>::find(key), nullptr) << "another type";
            EXPECT_EQ(ui::MessagePayload<ui::NotifyHeader>::find(key + 1), nullptr) << "a made-up key";
        }
        // The payload's destructor has withdrawn the key, so a late lookup finds nothing instead
        // of a dangling pointer.
        EXPECT_EQ(ui::MessagePayload<ui::NotifyHeader>::find(key), nullptr) << "after the send";
        EXPECT_EQ(ui::MessagePayload<ui::NotifyHeader>::find(0), nullptr);
    }

    TEST(DialogUnitsTest, UnitsBecomePixelsFromTheBaseUnitsRoundedHalfAwayFromZero)
    {
        // With base units 6 and 13, x is units * 6 / 4 and y is units * 13 / 8. So 1 gives 1.5 and
        // 1.625, both 2; 100 gives 150 and 162.5, which becomes 163; -2 gives -3 and -3.25, both
        // -3.
        const ui::DialogUnits units(6, 13);
        const struct {
            int units;
            int x;
            int y;
        } cases[] = { { 0, 0, 0 }, { 4, 6, 7 }, { 1, 2, 2 }, { 2, 3, 3 }, { -2, -3, -3 }, { 100, 150, 163 } };
        for (const auto& c : cases) {
            EXPECT_EQ(units.toPixelsX(c.units), c.x) << c.units;
            EXPECT_EQ(units.toPixelsY(c.units), c.y) << c.units;
        }
        // The last two numbers are width and height: 40 * 6 / 4 = 60 and 16 * 13 / 8 = 26.
        EXPECT_EQ(units.toPixels({ 4, 8, 40, 16 }), gfx::Rect::fromSize(6, 13, 60, 26));
    }

    // The sizes come from measuring a font, so only their order is checked, not exact numbers.
    TEST(DialogUnitsTest, BaseUnitsGrowWithTheFontAndTheResolution)
    {
        const auto small = ui::DialogUnits::forFont(ui::DialogUnits::fontOf({ u"Tahoma", 8 }, 96));
        const auto large = ui::DialogUnits::forFont(ui::DialogUnits::fontOf({ u"Tahoma", 8 }, 192));
        EXPECT_GT(small.baseX(), 0);
        EXPECT_GT(small.baseY(), small.baseX());
        EXPECT_GT(large.baseX(), small.baseX());
        EXPECT_GT(large.baseY(), small.baseY());
    }

    TEST(ControlClassesTest, TemplatesNameKindsIgnoringCaseAndProgramsAddTheirOwn)
    {
        for (std::u16string_view name : { u"BUTTON", u"button", u"Static", u"edit" }) {
            auto control = ui::ControlClasses::make(name);
            EXPECT_TRUE(control) << std::string(name.begin(), name.end());
        }
        EXPECT_FALSE(ui::ControlClasses::make(u"NoSuchControl"));
        struct Sample : ui::Control { };
        // The class is added through a static function and not taken out here, so other tests in
        // this process should not count on the name being free.
        ui::ControlClasses::add(u"ColorSample", [] { return std::make_unique<Sample>(); });
        auto sample = ui::ControlClasses::make(u"colorsample");
        // The cast shows that the program's own factory made the control, found under another
        // spelling.
        EXPECT_TRUE(dynamic_cast<Sample*>(sample.get()));
    }

    // A control that records its end in a list that outlives it.
    class RecordingControl : public ui::Control {
    public:
        explicit RecordingControl(std::vector<std::string>& log)
            : log_(log)
        {
        }

    protected:
        // The control number must still be readable at this point, as the log line is made from
        // it.
        void onDestroy() override { log_.push_back("destroy " + std::to_string(controlId())); }

    private:
        std::vector<std::string>& log_;
    };

    TEST(ControlEndTest, DestroyReachesTheDerivedClassChildrenFirstAndADestructorGoesQuietly)
    {
        std::vector<std::string> log;
        ControlTestParent parent;
        // Declared after the log and the parent, so they are destroyed before either. The third
        // control is never created as a window.
        RecordingControl outer(log), inner(log), quiet(log);
        ASSERT_TRUE(outer.create(parent, u"STATIC", u"", gfx::Rect::fromSize(0, 0, 50, 50), 0, 1));
        ASSERT_TRUE(inner.create(outer, u"STATIC", u"", gfx::Rect::fromSize(5, 5, 10, 10), 0, 2));
        {
            // Ends by its destructor alone, without destroyWindow; a handler call would leave
            // "destroy 3" in the log.
            RecordingControl temporary(log);
            ASSERT_TRUE(temporary.create(parent, u"STATIC", u"", gfx::Rect::fromSize(0, 0, 5, 5), 0, 3));
        }
        EXPECT_TRUE(log.empty()) << "a destructor runs no handler of a class already gone";
        EXPECT_EQ(parent.children().size(), 1u) << "and leaves its parent";
        EXPECT_EQ(inner.windowRect(), gfx::Rect::fromSize(5, 5, 10, 10));
        // The inner control keeps its place relative to the outer one: 20 + 5 and 30 + 5.
        outer.move(gfx::Rect::fromSize(20, 30, 50, 50));
        EXPECT_EQ(inner.windowRect(), gfx::Rect::fromSize(25, 35, 10, 10));
        outer.destroyWindow();
        // One call ends both controls, and the outer one's handler runs before its child's.
        EXPECT_EQ(log, (std::vector<std::string> { "destroy 1", "destroy 2" }));
        EXPECT_FALSE(inner.alive());
        EXPECT_TRUE(parent.children().empty());
        EXPECT_EQ(quiet.alive(), false);
    }

} // namespace

} // namespace kv::test
