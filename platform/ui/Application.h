#pragma once

// The program's application object, one per process, as the class library's programs are built:
// it registers the program's resources, keeps the command line and the main window, and runs the
// start-up routine. A start-up routine that returns false ends the program without a message loop
// (a program whose whole work is done there); one that returns true has the message loop run
// until a quit message arrives.
//
//   int main() { LockApp app; return app.run(); }

#include "platform/ui/ResourceTable.h"

#include <string>

namespace kv::ui {

class Window;

class Application {
public:
    explicit Application(const ResourceTable& resources = ResourceTable {});
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The start-up routine, then the loop when it returned true; the end routine's value is the
    // program's exit code.
    int run();

    // The arguments the program was started with, without its own path.
    const std::u16string& commandLine() const { return commandLine_; }
    Window* mainWindow() const { return mainWindow_; }
    void setMainWindow(Window* window) { mainWindow_ = window; }

    // The application object of this process; nullptr when there is none.
    static Application* current();

protected:
    virtual bool initInstance() { return true; }
    // Runs after the loop ends, or at once when the start-up routine returned false (with 0); what
    // the loop's quit carried comes in and the program's exit code goes out.
    virtual int exitInstance(int quitCode) { return quitCode; }

private:
    std::u16string commandLine_;
    Window* mainWindow_ = nullptr;
    ResourceTable resources_;
};

} // namespace kv::ui
