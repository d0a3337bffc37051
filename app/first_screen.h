#pragma once
// What the game opens on when the command line asks for nothing in particular: in a
// window the main menu, headless a race on the first track. This is the one place that choice is made: the start-up scene takes it over once
// it is built, and opens the main menu itself.
#include <string>

namespace app {

std::string FirstScene();
// The scene name ("track-01") of the first enabled track of the catalogue, which a
// headless start without arguments races; "track-01" when the catalogue cannot be read.
std::string FirstTrack();

}  // namespace app
