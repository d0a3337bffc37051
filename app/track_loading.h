#pragma once
// Enters a track the way the menu does: a loading scene whose track loader brings the
// track's best ghosts up to date from the game server while the track scene is built in
// the background. The server is the one the game's configuration names (scripts/play
// sets it to the local server); without one the track loads all the same.
#include <string>

#include "engine/engine.h"

namespace app {

inline constexpr const char* kLoadingScene = "Loading";

// Reads the server settings once; a bad setting is logged and the game plays offline.
void ConfigureServer();

// Registers the loading scene for `trackScene`; once it comes to life the track follows
// on its own, behind the loading screen.
// `room`: the track of the player's multiplayer room, raced without the player's ghosts.
void RegisterTrackLoading(engine::Engine& engine, const std::string& trackScene, bool room = false);
// Registers the loading scene for `trackScene` and loads it.
void LoadTrackWithGhosts(engine::Engine& engine, const std::string& trackScene);
// The room's track: the room state learns that its track is loaded, and no solo ghosts come.
void LoadRoomTrack(engine::Engine& engine, const std::string& trackScene);

}  // namespace app
