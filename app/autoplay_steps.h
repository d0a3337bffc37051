#pragma once
// Steps the scripted player's screens share, whichever file adds them.
#include <string>

#include "app/autoplay.h"

namespace app {

// Waits for the menu to show `screen`, then presses the button named or captioned `button`.
Autoplay::Step PressOn(const std::string& screen, const std::string& button);
Autoplay::Step WaitForScreen(const std::string& screen);

}  // namespace app
