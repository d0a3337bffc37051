#pragma once
// A multiplayer room played headless: sign in, find a room at the configured server
// (its fuel charged), wait in the lobby, race the room's track with the autopilot once
// the window opens, send the time, wait for the window to close, and print the final
// standings and points. What the lobby would show in a popup is printed as "Popup: ...".
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "app/sign_in.h"

namespace app {

struct HeadlessRoomOptions {
  HeadlessSignInOptions signIn;
  float skill = 0.8f;
  std::optional<std::uint32_t> seed;
  bool leave = false;  // leave the lobby as soon as the room is found (the fee comes back)
  bool late = false;   // hold the time until the window has closed, as a slow connection would
  double timeout = 900;  // real seconds before the run gives up
};

// 0 when the room ended with its standings (or the player left it as asked); 2 when
// the player was shown a popup instead; 1 for anything else. Output goes to `out`.
int RunHeadlessRoom(const HeadlessRoomOptions& options, std::ostream& out);

}  // namespace app
