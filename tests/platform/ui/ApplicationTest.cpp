// The application object: a start-up routine that returns false ends the run at once through the
// end routine; the program's resources are registered for the run; one object per process.

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv::ui {
namespace {

    const StringResource strings[] = { { 7, u"Gallery" } };

    class ProbeApp : public Application {
    public:
        explicit ProbeApp(bool startUp)
            : Application(ResourceTable { {}, {}, {}, {}, strings })
            , startUp_(startUp)
        {
        }

        bool initRan = false;
        std::optional<int> quitCodeSeen;
        std::optional<std::u16string> stringDuringStartUp;

    protected:
        bool initInstance() override
        {
            initRan = true;
            stringDuringStartUp = loadString(7);
            return startUp_;
        }
        int exitInstance(int quitCode) override
        {
            quitCodeSeen = quitCode;
            return 40 + quitCode;
        }

    private:
        bool startUp_;
    };

    TEST(Application, AFalseStartUpEndsWithoutALoop)
    {
        ::unsetenv("KV_DEVICE_SOCKET");
        ::setenv("KV_COMMAND_LINE", "startup", 1);
        ProbeApp app(false);
        EXPECT_EQ(Application::current(), &app);
        EXPECT_EQ(app.commandLine(), u"startup");
        EXPECT_EQ(app.run(), 40);
        EXPECT_TRUE(app.initRan);
        EXPECT_EQ(app.quitCodeSeen, 0) << "the end routine runs with nothing from a loop";
        EXPECT_EQ(app.stringDuringStartUp, u"Gallery") << "the program's resources are registered";
        ::unsetenv("KV_COMMAND_LINE");
    }

    TEST(Application, ATrueStartUpRunsTheLoopAndGoingAwayUnregisters)
    {
        ::unsetenv("KV_DEVICE_SOCKET");
        {
            ProbeApp app(true);
            // Without a device the loop ends at once with -1.
            EXPECT_EQ(app.run(), 39);
            EXPECT_EQ(app.quitCodeSeen, -1);
        }
        EXPECT_EQ(Application::current(), nullptr);
        EXPECT_FALSE(loadString(7)) << "the resources went with the object";
    }

} // namespace
} // namespace kv::ui
