#pragma once
// Joins the rooms to the rest of the game, once per process: a race asks the room state
// whether it is a room's race and for the room's times and splits, and what a closed
// room pays goes into the player's tank and wallet. Needs a running engine.
#include <cstdint>

namespace engine {
class Scene;
}

void InstallRooms();

// The room's coins: into the player of `scene` when it has one (so the scene shows them),
// and into the stored profile either way.
void AddRoomCoins(engine::Scene& scene, std::uint16_t coins);
