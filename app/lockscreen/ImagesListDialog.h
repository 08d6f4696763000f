#pragma once

// The "Images List" dialog: the user's background images in a list, with Add... (through the file
// picker) and Remove, the slideshow switch and its delay, and whether an image fills the screen.
// Done stores the selected image as the current one and saves the list.
//
//   ImagesListDialog images(backgroundList());
//   images.exec(owner);

#include "app/lockscreen/SkinnedDialog.h"

#include <cstdint>
#include <optional>

namespace kv {

class PathList;

class ImagesListDialog : public SkinnedDialog {
public:
    explicit ImagesListDialog(PathList& images);

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from) override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onSize(int width, int height) override;
    void onActivate(std::uint32_t state, ui::WindowId other) override;
    void onSettingChange(std::uint32_t flags, std::uint32_t detail) override;

private:
    void fillList();
    // The delay's label, field and unit are usable only for a slideshow.
    void enableDelay();
    void addImages();
    void removeSelected();
    // The selected row, -1 for none.
    int selection() const;
    bool isChecked(std::uint32_t controlId) const;
    // The delay typed, when it is a whole number of seconds the slideshow can use.
    std::optional<std::int32_t> typedDelay() const;

    PathList& images_;
};

} // namespace kv
