// A device program that shows the skinned screens with the program's resources and the built-in
// skin, and writes what they hear to "\SkinProbe.log" in the device root, one line each.
//
//   dialog
//       a full-screen skinned dialog titled "Skin Probe": the password screen's background and
//       header, image buttons OK (1007), Cancel (1009) and one never given images (1011, template
//       text "Blank"), keypad keys with the captions "7" (1012) and, disabled, "8" (1013), and a
//       label (1020) showing the background through it. Logs "command ID" for
//       each command and "layout portrait|landscape" for each layout; Cancel ends it.
//   bar
//       the same dialog with the Save/Cancel command bar, hiding the shell's input-panel button; logs "input
//       panel up" when the dialog hears that the input panel has just come up.
//   about
//       the about box.
//   wait TEXT
//       the wait notice with TEXT (underscores become blanks), without a parent; it ends when
//       closed, the program stays.

#include "app/lockscreen/AboutBox.h"
#include "app/lockscreen/ImageButton.h"
#include "app/lockscreen/Scale.h"
#include "app/lockscreen/ShortTermWaitWindow.h"
#include "app/lockscreen/SkinStore.h"
#include "app/lockscreen/SkinnedDialog.h"
#include "app/res/ProgramResources.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/TextConversion.h"
#include "platform/ui/ControlClasses.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageNumbers.h"
#include "tests/scenarios/programs/ProbeJournal.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace ui = kv::ui;
namespace gfx = kv::gfx;
namespace skin = kv::skin;
using kv::LayoutPair;
using kv::LayoutRecord;

namespace {

namespace style = ui::style;
constexpr std::uint32_t ownerDrawn = style::visible | style::tabStop | style::ownerDrawButton;
constexpr std::uint32_t okId = 1007, cancelId = 1009, blankId = 1011, sevenId = 1012, eightId = 1013,
                        labelId = 1020;

constexpr ui::DialogItem probeItems[] = {
    { okId, ui::controlClass::button, u"OK Button", ownerDrawn, { 10, 10, 30, 30 } },
    { cancelId, ui::controlClass::button, u"Cancel Button", ownerDrawn, { 50, 10, 30, 30 } },
    { blankId, ui::controlClass::button, u"Blank", ownerDrawn, { 90, 10, 30, 30 } },
    { sevenId, ui::controlClass::button, u"", ownerDrawn, { 10, 80, 30, 30 } },
    { eightId, ui::controlClass::button, u"", ownerDrawn | style::disabled, { 50, 80, 30, 30 } },
    { labelId, ui::controlClass::staticText, u"Skinned label", style::visible | style::staticCenter,
        { 10, 50, 100, 10 } },
};
constexpr ui::DialogTemplate probeTemplate { u"Skin Probe", style::popup | style::visible, { u"Tahoma", 8 },
    { 0, 0, 160, 200 }, probeItems };

constexpr LayoutRecord controlsPortrait[] = {
    { okId, 30, 200, 45, 45 },
    { cancelId, 97, 200, 45, 45 },
    { blankId, 165, 200, 45, 45 },
    { sevenId, 30, 255, 60, 60 },
    { eightId, 97, 255, 60, 60 },
    { labelId, 20, 120, 200, 24 },
};
constexpr LayoutRecord controlsLandscape[] = {
    { okId, 240, 40, 45, 45 },
    { cancelId, 240, 100, 45, 45 },
    { blankId, 240, 160, 45, 45 },
    { sevenId, 20, 160, 60, 60 },
    { eightId, 90, 160, 60, 60 },
    { labelId, 20, 120, 200, 24 },
};
constexpr LayoutPair controls { controlsPortrait, controlsLandscape };

constexpr LayoutRecord headerPortrait[] = { { skin::image::headerBanner, 0, 0, 240, 60 } };
constexpr LayoutRecord headerLandscape[] = { { skin::image::headerBannerLandscape, 0, 0, 320, 60 } };
constexpr LayoutPair header { headerPortrait, headerLandscape };

constexpr std::uint32_t brushedControls[] = { okId, cancelId, blankId, sevenId, eightId, labelId };

class ProbeDialog : public kv::SkinnedDialog {
public:
    ProbeDialog(Journal& journal, bool withBar)
        : SkinnedDialog(probeTemplate)
        , journal_(journal)
        , withBar_(withBar)
    {
    }

protected:
    bool onInitDialog() override
    {
        bindControl(okId, ok_);
        bindControl(cancelId, cancel_);
        bindControl(blankId, blank_);
        ok_.SetImages(skin::image::okButton, skin::image::okButtonPressed, 0, skin::keyColor);
        cancel_.SetImages(skin::image::cancelButton, skin::image::cancelButtonPressed, 0, skin::keyColor);
        bindControl(sevenId, seven_);
        bindControl(eightId, eight_);
        for (auto [key, caption] : { std::pair { &seven_, u"7" }, std::pair { &eight_, u"8" } }) {
            key->SetImages(skin::image::keypadDigit, skin::image::keypadDigitPressed, 0, skin::keyColor);
            key->SetCaption(caption);
            key->SetTextColors(kv::SkinStore::global().textColor(), 0x00808080);
            key->SetFontHeight(kv::ScaleY(34));
        }
        // With a bar of its own, its input-panel button stands in for the shell's.
        if (withBar_)
            createCommandBar(kv::CommandBarKind::saveCancel);
        MakeFullScreen(withBar_);
        layOut();
        recordOrientation();
        return true;
    }

    void onSize(int width, int height) override
    {
        const bool turned = orientationChanged();
        SkinnedDialog::onSize(width, height);
        if (turned || background_.width() != clientRect().width()
            || background_.height() != clientRect().height()) {
            layOut();
            invalidate();
        }
    }

    void onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from) override
    {
        journal_.line("command " + std::to_string(id));
        if (id == cancelId)
            endDialog(ui::idCancel);
        else
            SkinnedDialog::onCommand(id, code, from);
    }

    std::uint32_t onMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) override
    {
        if (message == kv::inputPanelShownMessage)
            journal_.line("input panel up");
        return SkinnedDialog::onMessage(message, wParam, lParam);
    }

    void onControlColor(std::uint32_t message, ui::ColorRequest& request) override
    {
        SkinnedDialog::onControlColor(message, request);
        request.context->setTextColor(kv::SkinStore::global().textColor());
    }

    void onPaint(gfx::DeviceContext& context, const gfx::Rect&) override
    {
        context.bitBlt(
            0, 0, background_.width(), background_.height(), background_, 0, 0, gfx::rop::SourceCopy);
    }

private:
    // The background with its decorations at the dialog's size; the controls cut their pieces of it.
    void layOut()
    {
        layoutControls(controls);
        const gfx::Rect area = clientRect();
        background_ = gfx::Bitmap::create(std::max(area.width(), 1), std::max(area.height(), 1));
        gfx::DeviceContext canvas = gfx::DeviceContext::createCompatible(nullptr);
        canvas.selectBitmap(background_);
        const gfx::Bitmap image = kv::SkinStore::global().image(
            kv::IsLandscape() ? skin::image::passwordBackgroundLandscape : skin::image::passwordBackground);
        canvas.stretchBlt(0, 0, area.width(), area.height(), image, 0, 0, image.width(), image.height(),
            gfx::rop::SourceCopy);
        drawSkinImages(canvas, header, skin::keyColor);
        buildControlBrushes(background_, brushedControls);
        journal_.line(std::string("layout ") + (kv::IsLandscape() ? "landscape" : "portrait"));
    }

    Journal& journal_;
    bool withBar_;
    kv::ImageButton ok_;
    kv::ImageButton cancel_;
    kv::ImageButton blank_;
    kv::ImageButton seven_;
    kv::ImageButton eight_;
    gfx::Bitmap background_;
};

int runDialog(bool withBar)
{
    Journal journal("SkinProbe");
    ProbeDialog dialog(journal, withBar);
    const int result = dialog.exec();
    journal.line("exec " + std::to_string(result));
    return result < 0 ? 100 : result;
}

int runAbout()
{
    kv::AboutBox about;
    return about.exec() < 0 ? 100 : 0;
}

int runWait(std::string text)
{
    std::replace(text.begin(), text.end(), '_', ' ');
    kv::ShortTermWaitWindow* notice = kv::ShortTermWaitWindow::Create(0);
    if (!notice)
        return 10;
    notice->text = kv::kernel::toUtf16(text);
    notice->transferText();
    notice->show(ui::show);
    ui::updateWindow(notice->id());
    return ui::MessageLoop::run();
}

} // namespace

int main()
{
    std::vector<std::string> args;
    std::istringstream words(kv::kernel::toUtf8(kv::kernel::commandLine()));
    for (std::string word; words >> word;)
        args.push_back(word);
    ui::setProgramResources(kv::res::programResources());
    kv::setDisplayDpi(kv::readDisplayDpi());
    kv::SkinStore::global().load(std::nullopt);
    if (args.size() == 1 && (args[0] == "dialog" || args[0] == "bar"))
        return runDialog(args[0] == "bar");
    if (args.size() == 1 && args[0] == "about")
        return runAbout();
    if (args.size() == 2 && args[0] == "wait")
        return runWait(args[1]);
    return 2;
}
