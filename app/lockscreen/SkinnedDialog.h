#pragma once

// The base of every dialog of the program: full screen, following the screen's orientation, laid
// out from 96-dpi layout tables or from a second template, decorated with skin images, with
// controls that show the dialog's background behind them, a title strip, the input-panel button
// and a command bar.
//
//   class AboutBox : public SkinnedDialog {
//       bool onInitDialog() override { MakeFullScreen(false); return true; }
//       void onPaint(gfx::DeviceContext& dc, const gfx::Rect&) override
//       {
//           drawSkinImages(dc, bannerLayout, skin::keyColor);
//           drawTitle(dc, u"About");
//       }
//       void onSize(int width, int height) override
//       {
//           const bool turned = orientationChanged();
//           SkinnedDialog::onSize(width, height);
//           if (turned) { RelayoutFromTemplate(IsLandscape() ? 2 : 1); invalidate(); }
//       }
//   };

#include "app/lockscreen/Layout.h"
#include "app/res/ResourceNumbers.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/Font.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kv {

// Draws skin images as they are, without a transparent colour.
inline constexpr gfx::ColorRef opaqueImages = 0xFFFFFFFF;

// Posted to the dialog when the input panel has just come up: time to focus the edit field.
inline constexpr std::uint32_t inputPanelShownMessage = 0x0401;

enum class CommandBarKind {
    inputPanel, // the input-panel button alone
    saveCancel, // Save, Cancel and the input-panel button
};

class SkinnedDialog : public ui::Dialog {
public:
    explicit SkinnedDialog(const ui::DialogTemplate& layout);

    // Covers the screen (less a visible command bar) top-most, with the task bar and start icon
    // hidden (and the input-panel button when asked), the input panel down, in front.
    void MakeFullScreen(bool hideInputButton);
    // Moves the controls of the table for the current orientation; controls the dialog lacks are
    // skipped.
    void layoutControls(const LayoutPair& table);
    // Draws skin images (by number) of the table for the current orientation, each scaled to its
    // rectangle, leaving out keyColour (opaqueImages: none). Images the skin lacks are left out.
    void drawSkinImages(gfx::DeviceContext& context, const LayoutPair& table, gfx::ColorRef keyColour);
    // The same with the program's own built-in images, loaded for this drawing only.
    void drawBuiltinImages(gfx::DeviceContext& context, const LayoutPair& table, gfx::ColorRef keyColour);
    // One pattern brush per control, cut from the background image where the control lies, so that
    // the controls show the background behind them.
    void buildControlBrushes(const gfx::Bitmap& background, std::span<const std::uint32_t> controlIds);
    void drawTitle(gfx::DeviceContext& context, std::u16string_view text);

    void recordOrientation();
    // True once the orientation is recorded and the screen has turned since.
    bool orientationChanged() const;

    // Sets the input panel's "on" flag, or clears it.
    void showInputPanel(bool on);
    // Moves the controls to their places in another template (by resource number); false, moving
    // nothing, when the template is missing or does not fit this dialog.
    bool RelayoutFromTemplate(ui::ResourceId templateId);

    // Makes the command bar of that kind and lays it out; false when the tool bar is missing.
    bool createCommandBar(CommandBarKind kind);
    // Sizes the command bar's buttons and spacer for the current width.
    void layoutCommandBar();
    ui::CommandBar& commandBar() { return commandBar_; }

    // Ends the shell's reminder pop-up, which must never cover a full-screen dialog.
    static void closeReminderPopup();

    const gfx::Font& dialogFont() const { return dialogFont_; }
    int titleHeight() const { return titleHeight_; }
    // 0 portrait, 1 landscape, 2 not recorded yet.
    int orientation() const { return orientation_; }

protected:
    void onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from) override;
    void onControlColor(std::uint32_t message, ui::ColorRequest& request) override;
    void onSize(int width, int height) override;
    void onSettingChange(std::uint32_t flags, std::uint32_t detail) override;
    void onDestroy() override;

private:
    // The screen less a visible command bar.
    gfx::Rect fullScreenArea() const;
    void drawImage(gfx::DeviceContext& context, const gfx::Bitmap& image, const gfx::Rect& target,
        gfx::ColorRef keyColour) const;

    gfx::Font dialogFont_;
    int titleHeight_ = 0;
    std::vector<std::pair<gfx::Brush, std::uint32_t>> controlBrushes_;
    int orientation_ = 2;
    ui::CommandBar commandBar_;
    CommandBarKind commandBarKind_ = CommandBarKind::inputPanel;
    bool fullScreen_ = false;
};

} // namespace kv
