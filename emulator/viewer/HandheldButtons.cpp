/*
 * Builds the button list in a fixed order, with the soft keys and the call keys depending on the
 * profile.
 */
#include "emulator/viewer/HandheldButtons.h"

namespace kv::emu::viewer {

std::vector<HandheldButton> handheldButtons(const DeviceProfile& profile)
{
    std::vector<HandheldButton> buttons { { "power", "Power", "top" } };
    // The two conditions are independent: a version 5 phone gets 14 buttons, an older device
    // without a phone 10.
    if (profile.platformMajorVersion >= 5) {
        buttons.push_back({ "softleft", "Soft 1", "soft" });
        buttons.push_back({ "softright", "Soft 2", "soft" });
    }
    if (profile.phoneEdition) {
        buttons.push_back({ "talk", "Talk", "call" });
        buttons.push_back({ "end", "End", "call" });
    }
    // key[3] is the digit, so "app2" is labelled "App 2"; a key with a longer prefix would get a
    // wrong label.
    for (const char* key : { "app1", "app2", "app3", "app4" })
        buttons.push_back({ key, std::string("App ") + key[3], "app" });
    buttons.push_back({ "up", "Up", "nav" });
    buttons.push_back({ "left", "Left", "nav" });
    buttons.push_back({ "action", "Action", "nav" });
    buttons.push_back({ "right", "Right", "nav" });
    buttons.push_back({ "down", "Down", "nav" });
    return buttons;
}

} // namespace kv::emu::viewer
