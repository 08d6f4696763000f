// A device program that shows dialogs of the class library and writes what they hear to
// "\NAME.log" in the device root, one line each.
//
//   form NAME
//       a modal dialog titled NAME with every simple control (ids below); logs its commands,
//       owner-draw requests and its end; exits with the dialog's result.
//       17 "Nested" opens the dialog "Inner 1" over it; each inner dialog's 30 "Deeper" opens the
//       next level, its 31 "Fail" ends it with -1. 18 "Ask" shows the message box "Save changes?"
//       (Yes/No, caption "Question"); 21 "Inform" shows "Done." (OK, caption "Note"); 22 "Turn"
//       lays the form out again from three templates and logs what each gave. Edit 11 takes 4 digits.
//       The key Q is kept by the pre-translate hook, which logs it.
//   notice NAME
//       a modeless dialog titled NAME without a parent, whose object frees itself once its window
//       is gone; logs its destroy message, and "freed" when the object goes. The process ends
//       when the notice's window is gone. Its control 40 sets a control timer of 100 ms on the
//       tap and posts itself a message; both are logged.
//   destroy TITLE | post TITLE MESSAGE
//       ends the window titled TITLE from this process, or posts it a message (decimal).

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/TextConversion.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlClasses.h"
#include "platform/ui/ControlNumbers.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageNumbers.h"
#include "platform/ui/OwnedWindows.h"
#include "tests/scenarios/programs/ProbeJournal.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ui = kv::ui;

namespace {

using ui::DialogItem;
namespace style = ui::style;
constexpr std::uint32_t visibleTab = style::visible | style::tabStop;

constexpr DialogItem formItems[] = {
    { 19, ui::controlClass::staticText, u"Password:", style::visible, { 4, 4, 60, 10 } },
    { 10, ui::controlClass::edit, u"",
        visibleTab | style::border | style::editPassword | style::editAutoHorizontalScroll,
        { 4, 16, 60, 12 } },
    { 11, ui::controlClass::edit, u"", visibleTab | style::border | style::editNumber, { 70, 16, 40, 12 } },
    { 20, ui::controlClass::edit, u"fixed", visibleTab | style::border | style::editReadOnly,
        { 4, 32, 60, 12 } },
    { 12, ui::controlClass::button, u"Remember", visibleTab | style::autoCheckBox, { 4, 48, 60, 10 } },
    { 13, ui::controlClass::button, u"Portrait", visibleTab | style::group | style::autoRadioButton,
        { 4, 60, 50, 10 } },
    { 14, ui::controlClass::button, u"Landscape", style::visible | style::autoRadioButton,
        { 56, 60, 56, 10 } },
    { 15, ui::controlClass::staticText, u"Help", style::visible | style::staticNotify | style::group,
        { 4, 74, 30, 10 } },
    { 16, ui::controlClass::button, u"Draw", visibleTab | style::ownerDrawButton, { 40, 74, 30, 12 } },
    { 17, ui::controlClass::button, u"Nested", visibleTab, { 4, 90, 34, 14 } },
    { 18, ui::controlClass::button, u"Ask", visibleTab, { 40, 90, 34, 14 } },
    { 21, ui::controlClass::button, u"Inform", visibleTab, { 76, 90, 34, 14 } },
    { 22, ui::controlClass::button, u"Turn", visibleTab, { 76, 74, 34, 12 } },
    { ui::idOk, ui::controlClass::button, u"OK", visibleTab | style::defaultPushButton, { 4, 108, 50, 14 } },
    { ui::idCancel, ui::controlClass::button, u"Cancel", visibleTab, { 60, 108, 50, 14 } },
};
constexpr ui::DialogTemplate formTemplate { u"Form", style::popup | style::visible, { u"Tahoma", 8 },
    { 0, 0, 116, 126 }, formItems };

// Layouts the form's 22 "Turn" tries in order: two labels of id 0xFFFF, a control the form lacks,
// and one that moves OK and Cancel to the top and renames OK.
constexpr DialogItem twoLabels[] = {
    { ui::idStatic, ui::controlClass::staticText, u"a", style::visible, { 0, 0, 10, 10 } },
    { ui::idStatic, ui::controlClass::staticText, u"b", style::visible, { 0, 0, 10, 10 } },
};
constexpr DialogItem missingControl[] = {
    { ui::idOk, ui::controlClass::button, u"OK", visibleTab, { 0, 0, 50, 14 } },
    { 99, ui::controlClass::button, u"Gone", visibleTab, { 0, 0, 50, 14 } },
};
constexpr DialogItem turned[] = {
    { ui::idOk, ui::controlClass::button, u"Done", visibleTab | style::defaultPushButton, { 4, 2, 50, 14 } },
    { ui::idCancel, ui::controlClass::button, u"Cancel", visibleTab, { 60, 2, 50, 14 } },
};
constexpr ui::DialogTemplate twoLabelsTemplate { u"Form", 0, { u"Tahoma", 8 }, { 0, 0, 116, 126 },
    twoLabels };
constexpr ui::DialogTemplate missingControlTemplate { u"Form", 0, { u"Tahoma", 8 }, { 0, 0, 116, 126 },
    missingControl };
constexpr ui::DialogTemplate turnedTemplate { u"Form", 0, { u"Tahoma", 8 }, { 0, 0, 116, 126 }, turned };

constexpr DialogItem innerItems[] = {
    { 30, ui::controlClass::button, u"Deeper", visibleTab, { 4, 4, 40, 14 } },
    { 31, ui::controlClass::button, u"Fail", visibleTab, { 48, 4, 40, 14 } },
    { ui::idOk, ui::controlClass::button, u"OK", visibleTab | style::defaultPushButton, { 4, 22, 40, 14 } },
    { ui::idCancel, ui::controlClass::button, u"Cancel", visibleTab, { 48, 22, 40, 14 } },
};
constexpr ui::DialogTemplate innerTemplate { u"Inner",
    style::popup | style::visible | style::dialogCenter | style::dialogModalFrame, { u"Tahoma", 8 },
    { 0, 0, 92, 40 }, innerItems };

class InnerDialog : public ui::Dialog {
public:
    InnerDialog(Journal& journal, int level)
        : Dialog(innerTemplate)
        , journal_(journal)
        , level_(level)
    {
    }

protected:
    bool onInitDialog() override
    {
        setText(u"Inner " + kv::kernel::toUtf16(std::to_string(level_)));
        journal_.line("inner " + std::to_string(level_) + " init");
        return true;
    }
    void onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from) override
    {
        if (id == 30) {
            InnerDialog deeper(journal_, level_ + 1);
            journal_.line(
                "inner " + std::to_string(level_ + 1) + " ended " + std::to_string(deeper.exec(this->id())));
        } else if (id == 31) {
            endDialog(-1);
        } else {
            Dialog::onCommand(id, code, from);
        }
    }

private:
    Journal& journal_;
    int level_;
};

class FormDialog : public ui::Dialog {
public:
    explicit FormDialog(Journal& journal)
        : Dialog(formTemplate)
        , journal_(journal)
    {
    }

    std::uint32_t handleMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override
    {
        // The messages of the sequence tests; painting and colours would only add noise.
        if (message == ui::message::initDialog || message == ui::message::command
            || message == ui::message::destroy || message == ui::message::close)
            journal_.line(hex(message) + " " + hex(wParam));
        return Dialog::handleMessage(message, wParam, lParam);
    }

protected:
    // The key Q never reaches the dialog's controls: this hook sees it first and keeps it.
    bool preTranslateMessage(const ui::Message& message) override
    {
        if (message.message != ui::message::keyDown || message.wParam != 'Q')
            return false;
        journal_.line("pretranslate " + hex(message.wParam));
        return true;
    }
    bool onInitDialog() override
    {
        if (auto* digits = itemAs<ui::Edit>(11))
            digits->setLimit(4);
        return true;
    }
    void onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from) override
    {
        if (id == 17 && code == ui::notification::clicked) {
            InnerDialog inner(journal_, 1);
            journal_.line("inner 1 ended " + std::to_string(inner.exec(this->id())));
        } else if (id == 18 && code == ui::notification::clicked) {
            const int answer = ui::messageBox(this->id(), u"Save changes?", u"Question",
                ui::messageBoxStyle::yesNo | ui::messageBoxStyle::iconQuestion);
            journal_.line("asked " + std::to_string(answer));
        } else if (id == 22 && code == ui::notification::clicked) {
            journal_.line("relayout " + std::to_string(relayout(twoLabelsTemplate)) + " "
                + std::to_string(relayout(missingControlTemplate)) + " "
                + std::to_string(relayout(turnedTemplate)));
        } else if (id == 21 && code == ui::notification::clicked) {
            journal_.line("informed " + std::to_string(ui::messageBox(this->id(), u"Done.", u"Note", 0)));
        } else {
            Dialog::onCommand(id, code, from);
        }
    }
    bool onDrawItem(ui::DrawItemRequest& request) override
    {
        journal_.line("draw " + std::to_string(request.controlId) + " " + hex(request.state));
        request.context->fillRect(request.rect,
            kv::gfx::Brush::solid((request.state & ui::ownerDraw::selected) ? kv::gfx::rgb(0x80, 0, 0)
                                                                            : kv::gfx::rgb(0xFF, 0, 0)));
        return true;
    }

private:
    Journal& journal_;
};

constexpr DialogItem noticeItems[] = {
    { 40, ui::controlClass::button, u"Tick", visibleTab, { 4, 4, 40, 14 } },
};
constexpr ui::DialogTemplate noticeTemplate { u"Notice", style::popup | style::visible | style::dialogCenter,
    { u"Tahoma", 8 }, { 0, 0, 60, 24 }, noticeItems };

// A control of the program's own class: it logs its timer and the messages posted to it.
class TickButton : public ui::Button {
public:
    explicit TickButton(Journal& journal)
        : journal_(journal)
    {
    }

protected:
    void onTimer(std::uint32_t timerId) override
    {
        journal_.line("control timer " + std::to_string(timerId));
        killTimer(timerId);
    }
    void onStylusUp(int x, int y) override
    {
        Button::onStylusUp(x, y);
        setTimer(3, 100);
        post(ui::message::user + 5, 7, 0);
    }
    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override
    {
        if (message == ui::message::user + 5)
            journal_.line("control post " + std::to_string(wParam));
        return Button::onMessage(message, wParam, lParam);
    }

private:
    Journal& journal_;
};

class NoticeDialog : public ui::Dialog {
public:
    explicit NoticeDialog(Journal& journal)
        : Dialog(noticeTemplate)
        , journal_(journal)
        , tick_(journal)
    {
    }
    ~NoticeDialog() override { journal_.line("freed"); }

protected:
    bool onInitDialog() override
    {
        bindControl(40, tick_);
        return true;
    }
    void onDestroy() override { journal_.line("destroy alive=" + std::to_string(alive())); }
    void onFinalRelease() override { ui::postQuitMessage(0); }

private:
    Journal& journal_;
    TickButton tick_;
};

int runForm(const std::string& name)
{
    Journal journal(name);
    FormDialog form(journal);
    const int result = form.exec();
    journal.line("exec " + std::to_string(result));
    return result < 0 ? 100 : result;
}

int runNotice(const std::string& name)
{
    Journal journal(name);
    auto notice = std::make_unique<NoticeDialog>(journal);
    if (!notice->createModeless())
        return 10;
    notice->setText(kv::kernel::toUtf16(name));
    if (!ui::OwnedWindows::keepUntilDestroyed(std::move(notice)))
        return 11;
    return ui::MessageLoop::run();
}

ui::WindowId titled(const std::string& title)
{
    return ui::findWindow(std::nullopt, kv::kernel::toUtf16(title));
}

} // namespace

int main()
{
    std::vector<std::string> args;
    std::istringstream words(kv::kernel::toUtf8(kv::kernel::commandLine()));
    for (std::string word; words >> word;)
        args.push_back(word);
    if (args.size() == 2 && args[0] == "form")
        return runForm(args[1]);
    if (args.size() == 2 && args[0] == "notice")
        return runNotice(args[1]);
    if (args.size() == 2 && args[0] == "destroy")
        return ui::destroyWindow(titled(args[1])) ? 0 : 1;
    if (args.size() == 3 && args[0] == "post")
        return ui::postMessage(titled(args[1]), static_cast<std::uint32_t>(std::stoul(args[2])), 0, 0) ? 0
                                                                                                       : 1;
    return 2;
}
