/*
 * Holds the process's application object in one atomic pointer and runs the program: resources are
 * registered before initInstance, so start-up code can use them.
 */
#include "platform/ui/Application.h"

#include "platform/kernel/Process.h"
#include "platform/ui/MessageLoop.h"

#include <atomic>

namespace kv::ui {

namespace {

    std::atomic<Application*> theApplication { nullptr };

} // namespace

Application::Application(const ResourceTable& resources)
    : commandLine_(kernel::commandLine())
    , resources_(resources)
{
    theApplication = this;
}

Application::~Application()
{
    Application* self = this;
    // Clears the pointer only while it still names this object, so a newer object keeps its place
    // and its resources.
    if (theApplication.compare_exchange_strong(self, nullptr))
        setProgramResources(ResourceTable {});
}

Application* Application::current()
{
    return theApplication.load();
}

int Application::run()
{
    setProgramResources(resources_);
    if (!initInstance())
        return exitInstance(0);
    return exitInstance(MessageLoop::run());
}

} // namespace kv::ui
