#pragma once
// What the game opens on when the command line asks for nothing in particular. Until the
// menus exist a player starts straight in a race on the catalogue's first track, driving
// with the keyboard; the engine's demo scene is for developers only. This is the one
// place that choice is made: the start-up scene takes it over once it is built.
#include <string>

namespace app {

// The scene name ("track-01") of the first enabled track of the catalogue; "track-01"
// when the catalogue cannot be read, so the game still starts.
std::string FirstTrack();

}  // namespace app
