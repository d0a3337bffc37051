#pragma once
// Makes a race scene a room's race when the room's track is what is being loaded: the
// room's time fetcher and finisher beside the race, the end of the race wired to them,
// the room's overlay on the HUD, the other players' shadows, and the room's end
// interface (the lobby after each run, the results splash and final lobby at the end).
// A solo race is left as it is.
#include "endrace/end_race_scene.h"
#include "scenes/race_scene.h"

void AddRoomRace(engine::Scene& scene, RaceScene& race, EndOfRace& end);
