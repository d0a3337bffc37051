#pragma once
// `redirar replay FILE... [--track NN]`: up to four laps of one track in the replay
// viewer. Each FILE is a ghost file or a ghost record as the game stores them (the
// trophy ghosts under content/Shadows are records); the track is --track, else the one
// a record names. In a window the viewer plays until it is closed (or --frames); without
// one the laps play through once at x1 and their times and gaps are printed.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace app {

class WindowedGame;

struct ReplayCommandOptions {
  std::vector<std::string> files;
  std::string track;
  float at = 0;  // s of race time the viewer opens at
  std::string camera;  // the view it opens in; empty: chase
};

CLI::App* AddReplayCommand(CLI::App& cli, ReplayCommandOptions& options);

// Returns the exit status: 2 for laps or a track that cannot be read.
int RunReplay(const ReplayCommandOptions& options, WindowedGame* window, std::uint64_t frames,
              const std::filesystem::path& screenshot, std::ostream& out, std::ostream& err);

}  // namespace app
