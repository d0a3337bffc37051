#pragma once
// Joins the rooms to the rest of the game, once per process: a race asks the room state
// whether it is a room's race and for the room's times and splits, and what a closed
// room pays goes into the player's one tank and one wallet. Needs a running engine.

void InstallRooms();
