#pragma once
// What the room tests share: game processes run as players on their own data directories
// against a server whose catalogue holds only the shortest track.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace room_players {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct PlayerRun {
  int status = -1;
  std::string out, err;
};

// Runs `command` with its output and errors sent to the two files, and reads both back.
inline PlayerRun RunPlayer(const std::string& command, const fs::path& out, const fs::path& err) {
  const std::string redirected = command + " > '" + out.string() + "' 2> '" + err.string() + "'";
  PlayerRun run;
  const int status = std::system(redirected.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  return run;
}

// The server's track list cut down to its shortest track, so a lap fits a short window.
inline fs::path ShortTrackCatalogue(const fs::path& dir) {
  const fs::path content = dir / "content";
  fs::create_directories(content / "catalogue");
  for (const auto& file : fs::directory_iterator(fs::path(REDIRAR_CONTENT_DIR) / "catalogue"))
    fs::copy_file(file.path(), content / "catalogue" / file.path().filename());
  nlohmann::json tracks = nlohmann::json::parse(ReadAll(fs::path(REDIRAR_CONTENT_DIR) / "catalogue" / "tracks.json"));
  for (auto& t : tracks["tracks"]) t["enabled"] = t["id"] == 1;
  std::ofstream(content / "catalogue" / "tracks.json") << tracks.dump(2);
  return content;
}

}  // namespace room_players
