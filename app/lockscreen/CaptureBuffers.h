#pragma once

// The locked screen's screen-sized pictures: the composition bitmap that every paint copies to
// the window, the screen as captured, and the very first capture of the lock period, kept until
// the process ends so that turning the screen back shows it again. Made before the locked screen
// exists, so the first capture is the screen exactly as the user left it. The background is that
// picture, or an image of the background list (alone or as a slideshow), or a plain colour once
// the screen has turned away from the orientation the lock began in.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/WindowCalls.h"

#include <string>

namespace kv {

class PathList;

class CaptureBuffers {
public:
    // Screen-sized bitmaps for the screen as it is now; says so when the capture bitmap cannot be
    // made and goes on without it.
    void create();
    void create(int width, int height);
    void free();

    // Fills the composition bitmap with the list's image (its next one in a slideshow, which moves
    // the list on), stretched or centred, redrawn only when the image or the choice changed; with
    // no image that loads, the captured screen; with background images off and the screen turned
    // away from its orientation at the start, the plain dialog colour (the picture would not fit).
    // `lockWindow` is the locked screen (0 before it exists), hidden while a first capture is
    // taken. False when the list gave no image name at all, so there is nothing to show in turn.
    bool prepareBackground(PathList& images, ui::WindowId lockWindow, bool landscapeAtStart);
    // After the screen turned: new bitmaps and background when the screen's size changed.
    void rebuildIfResized(PathList& images, ui::WindowId lockWindow, bool landscapeAtStart);

    // Every paint: the part `area` of the background to the same place of the window.
    void copyBackground(gfx::DeviceContext& context, const gfx::Rect& area) const;

private:
    // True when the image loaded and was drawn.
    bool drawImage(const std::u16string& file, bool fillScreen);
    void captureScreen(ui::WindowId lockWindow);

    gfx::Bitmap compose_;
    gfx::Bitmap capture_;
    gfx::Bitmap firstCapture_;
    int width_ = 0;
    int height_ = 0;
    bool captureDone_ = false;
    bool lastUseBackground_ = false;
    // The image last drawn; "start" until one has been.
    std::u16string currentBackgroundFile_ = u"start";
};

} // namespace kv
