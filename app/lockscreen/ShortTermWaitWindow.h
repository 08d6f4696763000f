#pragma once

// The small notice "please wait" shown while the short-term files are encrypted or decrypted: a
// plain modeless dialog with one centred text, a little above the middle of the screen, with the
// wait cursor. Its object frees itself once its window is gone.
//
//   ShortTermWaitWindow* notice = ShortTermWaitWindow::Create(lockScreen.id());
//   notice->text = u"Encrypting files...";
//   notice->transferText();
//   notice->show(ui::show);
//   ui::updateWindow(notice->id());
//   ... work ...
//   notice->destroyWindow(); // the object goes with it; never delete it

#include "platform/ui/Dialog.h"

#include <string>

namespace kv {

class ShortTermWaitWindow : public ui::Dialog {
public:
    // Made hidden over `parent` (0 for none), placed and with the wait cursor showing; nullptr
    // when the window is refused.
    static ShortTermWaitWindow* Create(ui::WindowId parent);

    // The text of the notice, shown by transferText().
    std::u16string text;
    void transferText();

protected:
    ShortTermWaitWindow();
    void onDestroy() override;

private:
    bool waiting_ = false;
};

} // namespace kv
