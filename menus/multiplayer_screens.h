#pragma once
// The menu's two room screens. "Multiplayer" tells what a room is, shows the player's
// record in rooms and finds a room on the player's word (finding one costs fuel, so
// nothing but that button does it). "MultiplayerLobby" is the room: the players who
// joined with their best times and points, the countdown to the race window, the
// window's clock, leaving while it fills (the fuel comes back), and the race itself
// once the window opens.
#include <functional>

#include "engine/scene.h"
#include "progress/track_catalogue.h"

namespace engine {
class Button;
class Text;
}
class LobbyBehaviour;
class MultiplayerBehaviour;
class NationalitiesListBehaviour;

namespace Redirar {

class ErrorPopupBehaviour;
class MenuStateMachine;

struct MultiplayerScreens {
  engine::Button* findRoom = nullptr;
  LobbyBehaviour* lobby = nullptr;
  MultiplayerBehaviour* controller = nullptr;
  engine::GameObject* loading = nullptr;
  engine::Text* loadingText = nullptr;
};

MultiplayerScreens BuildMultiplayerScreens(engine::Scene& scene, engine::GameObject& multiplayerScreen,
                                           engine::GameObject& lobbyScreen, const TracksListBehaviour& tracks,
                                           const NationalitiesListBehaviour& nationalities);
// Wires the screens to the menu, its error popup and the way a room's track is entered.
void ConnectMultiplayerScreens(MultiplayerScreens& screens, MenuStateMachine& menu, ErrorPopupBehaviour& errorPopup,
                               std::function<void(const TrackData&)> startRoomRace);

}  // namespace Redirar
