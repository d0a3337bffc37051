#pragma once
// The tracks the save file can name: id and scene of every enabled track with a
// leaderboard, as the track catalogue (content/catalogue/tracks.json) lists them.
#include <cstdint>
#include <string>
#include <vector>

namespace Kestrix::Saves {

struct SaveTrack {
  std::int32_t id = 0;
  std::string scene;
};

// `[{"id": 1, "scene": "track-01"}, ...]`; throws std::runtime_error naming the file.
std::vector<SaveTrack> LoadSaveTracks(const std::string& path);
// The enabled leaderboard tracks of a catalogue file ({"tracks": [...]}), read as the
// game's and the server's catalogues read it; throws a std::runtime_error naming the file.
std::vector<SaveTrack> LoadCatalogueSaveTracks(const std::string& path);
// The shipped catalogue's, under $REDIRAR_CONTENT_DIR (or the source tree's content/).
std::vector<SaveTrack> ShippedSaveTracks();

}  // namespace Kestrix::Saves
