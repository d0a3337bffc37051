#pragma once
// What the game opens on when the command line asks for nothing in particular: in a
// window the start-up scene, which signs the player in and then opens FirstScene (the
// main menu); headless a race on the first track. This is the one place that choice is made.
#include <string>

namespace app {

std::string FirstScene();
// The scene name ("track-01") of the first enabled track of the catalogue, which a
// headless start without arguments races; "track-01" when the catalogue cannot be read.
std::string FirstTrack();

}  // namespace app
