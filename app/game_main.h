#pragma once
// The game's command line, shared by its two binaries. `redirar` runs headless and, when
// a window is wanted and a display named, replaces itself with `redirar-window` (the
// same arguments, an exec, no second process); `redirar-window` passes its windowed half.
#include "app/windowed_game.h"

namespace app {

// `windowed` is null in the headless binary. Returns the process's exit status.
int GameMain(int argc, char** argv, WindowedGame* windowed);

}  // namespace app
