#pragma once

// The device shell: owns the desktop with the Today screen, the task bar, the input-panel button
// and the input panel, keeps what programs asked of the bars, and shows the bars that the window
// in front wants. Its windows call back into it; everything runs on the shell's one thread.

#include "emulator/rom/shell/FullScreenStates.h"
#include "emulator/rom/shell/ShellLayout.h"

#include "platform/ui/WindowCalls.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv::rom {

class DesktopWindow;
class TaskBar;
class InputButton;
class InputPanel;
class ReminderWindow;
class StartMenu;

class DeviceShell {
public:
    DeviceShell();
    ~DeviceShell();
    DeviceShell(const DeviceShell&) = delete;
    DeviceShell& operator=(const DeviceShell&) = delete;

    // Makes the windows and registers the task bar with the device; false when refused.
    bool start();

    int dpi() const { return dpi_; }
    const ShellLayout& layout() const { return layout_; }

    struct Messages {
        std::uint32_t hook = 0;
        std::uint32_t fullScreen = 0;
        std::uint32_t doneButton = 0;
        std::uint32_t inputPanelState = 0;
        std::uint32_t reminderDue = 0;
    };
    const Messages& messages() const { return messages_; }

    // What happened.
    void screenChanged();
    void todayChanged();
    void minutePassed();
    void windowActivated(ui::WindowId window);
    void windowDestroyed(ui::WindowId window);
    void requestFullScreen(ui::WindowId window, std::uint32_t flags);
    void requestDoneButton(ui::WindowId window, std::uint32_t state);
    // A notification with the dialog action came due: the device lights up and shows "Reminder".
    void reminderDue(std::uint32_t notification);

    // What the user does on the bars and the panel.
    void setInputPanel(bool up);
    void toggleInputPanel() { setInputPanel(!inputPanelUp()); }
    bool inputPanelUp() const;
    void type(char16_t character);
    void pressDone();
    void showToday();
    // The start icon opens the Start menu, or closes it when open.
    void toggleStartMenu();

    // What the bars show.
    const ShellBars& bars() const { return bars_; }
    bool doneButtonShown() const;
    std::u16string frontTitle() const;

private:
    void applyBars();

    int dpi_ = 96;
    ShellLayout layout_;
    Messages messages_;
    FullScreenStates states_;
    ShellBars bars_;
    ui::WindowId front_ = 0;
    std::unique_ptr<DesktopWindow> desktop_;
    std::unique_ptr<TaskBar> taskBar_;
    std::unique_ptr<InputButton> inputButton_;
    std::unique_ptr<InputPanel> inputPanel_;
    std::unique_ptr<ReminderWindow> reminder_;
    std::unique_ptr<StartMenu> startMenu_;
};

} // namespace kv::rom
