/*
 * Reads the named laps and their track into a request, registers the replay scene from it, and
 * then either hands the engine to the window or plays the laps through headless and prints the
 * gaps. The helpers report bad input by throwing, and RunReplay turns that into a message and
 * status 2 before a scene is loaded. The viewer exists only after LoadScene, and the opening time
 * and view are set after a first frame of zero length.
 */
#include "app/replay_command.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <map>
#include <ostream>

#include "app/headless_runner.h"
#include "app/windowed_game.h"
#include "engine/engine.h"
#include "model/track_time.h"
#include "replay/replay_camera.h"
#include "replay/replay_scene.h"
#include "track/track.h"
#include "track/track_definition.h"

namespace app {
namespace {

// "03" and "track-03" are track-03's file; a name that is no plain track name (a path,
// "..") names no track rather than a file elsewhere.
std::filesystem::path TrackFile(const std::string& name) {
  // Dots, slashes and capitals are outside the allowed set, so the name cannot lead out of the
  // tracks folder.
  if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos)
    throw std::runtime_error("Unknown track " + name);
  // Only digits get the prefix: "03" becomes track-03.json, while "track-03" is used as it stands.
  const bool digits = name.find_first_not_of("0123456789") == std::string::npos;
  return Redirar::DefaultTracksFolder() / ((digits ? "track-" + name : name) + ".json");
}

Replay::ReplayRequest ReadRequest(const ReplayCommandOptions& options) {
  Replay::ReplayRequest request;
  std::string scene = options.track;
  for (const std::string& file : options.files) {
    // The label is the file name without folder or extension, so track-03-gold.dat is printed as
    // track-03-gold.
    Replay::ReplayLap lap{std::filesystem::path(file).stem().string(), {}};
    try {
      lap.ghost = Replay::ReadReplayGhost(file);
    } catch (const std::exception& e) {
      // Rethrown with the file in front, since up to four are read and the reader's own message
      // may not say which one failed.
      throw std::runtime_error(fmt::format("{}: {}", file, e.what()));
    }
    // The option wins if given; otherwise the first lap that names a track settles it. A plain
    // ghost file names none and leaves the question to the next lap.
    if (scene.empty()) scene = Replay::TrackOfRecord(lap.ghost);
    request.laps.push_back(std::move(lap));
  }
  if (scene.empty()) throw std::runtime_error("The laps do not say which track they are of; name it with --track");
  const std::filesystem::path track = TrackFile(scene);
  if (!std::filesystem::exists(track)) throw std::runtime_error("Unknown track " + scene);
  request.track = Redirar::LoadTrack(track);
  return request;
}

}  // namespace

CLI::App* AddReplayCommand(CLI::App& cli, ReplayCommandOptions& options) {
  // The parser writes into options by reference while parsing, so that object must outlive the
  // parse.
  CLI::App* command = cli.add_subcommand("replay", "Watch up to four laps of one track in the replay viewer");
  command->add_option("FILE", options.files, "ghost files or stored ghost records")->required()->expected(1, 4);
  command->add_option("--track", options.track, "the track, e.g. 03 (default: the one a record names)");
  command->add_option("--at", options.at, "open at this many seconds into the laps")->check(CLI::Range(0.0f, 3600.0f));
  // These names must match the keys of the views map in RunReplay; one missing there would be
  // accepted here and then change nothing.
  command->add_option("--camera", options.camera, "open in this view")
      ->check(CLI::IsMember({"chase", "orbit", "trackside", "overhead", "free"}));
  return command;
}

int RunReplay(const ReplayCommandOptions& options, WindowedGame* window, std::uint64_t frames,
              const std::filesystem::path& screenshot, std::ostream& out, std::ostream& err) {
  Replay::ReplayRequest request;
  engine::Engine engine;
  // Reading and registering share one try block, so a failure in either ends with status 2. The
  // lap times are printed before registration and may already be out when it fails.
  try {
    request = ReadRequest(options);
    for (const Replay::ReplayLap& lap : request.laps)
      out << fmt::format("{}: {}\n", lap.label, TrackTime(lap.ghost.list.back().raceTime).ToString());
    Replay::RegisterReplayScene(engine, request);
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 2;
  }
  engine.LoadScene(Replay::kReplayScene);
  auto* viewer = engine.FindComponent<Replay::ReplayViewer>();
  engine.Frame(0);  // the viewer's cars and camera start
  viewer->Scrub(options.at);
  const std::map<std::string, Replay::ViewCamera> views{{"chase", Replay::ViewCamera::Chase},
                                                        {"orbit", Replay::ViewCamera::Orbit},
                                                        {"trackside", Replay::ViewCamera::Trackside},
                                                        {"overhead", Replay::ViewCamera::Overhead},
                                                        {"free", Replay::ViewCamera::Free}};
  // An empty camera option is not in the map, so the viewer keeps the view it starts with.
  if (auto* camera = engine.FindComponent<Replay::ReplayCamera>(); camera && views.contains(options.camera))
    camera->SetView(views.at(options.camera));
  if (window) return window->Scene(engine, frames, screenshot);
  // Without a window: the laps once through, and where each finished against the first.
  HeadlessOptions run;
  // The cast drops the fraction of a frame, and the two extra frames carry the run past the end:
  // 80 s at 0.02 s a frame would give 4002. A frame count from the caller replaces this and may
  // stop earlier.
  run.maxFrames = frames > 0 ? frames : static_cast<std::uint64_t>(viewer->Duration() / run.frameDelta) + 2;
  RunHeadless(engine, run);
  // Lap 0 is the reference, so the loop starts at 1; a plus sign means slower than the first lap,
  // and a lap without a gap prints nothing.
  for (std::size_t i = 1; i < viewer->Laps().size(); ++i)
    if (auto gap = viewer->Gap(i)) out << fmt::format("{} against {}: {:+.3f} s\n", viewer->Laps()[i].label,
                                                       viewer->Laps()[0].label, *gap);
  return 0;
}

}  // namespace app
