// redirar: the game. With --headless (or without a display) it runs without a window.
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "app/demo_scene.h"
#include "app/game_window.h"
#include "app/headless_race.h"
#include "app/headless_runner.h"
#include "app/windowed_race.h"
#include "app/windowed_runner.h"
#include "engine/device.h"
#include "engine/log.h"

int main(int argc, char** argv) {
  CLI::App cli{"Redirar: a time-trial racing game"};
  bool headless = false;
  std::uint64_t frames = 0;
  float frameDelta = 1.0f / 60.0f;
  std::string scene = app::kDemoScene;
  std::string logLevel = "info";
  std::string dataDir;
  cli.add_flag("--headless", headless, "Run without a window");
  cli.add_option("--frames", frames, "Stop after this many frames (0: when the scene quits)");
  cli.add_option("--dt", frameDelta, "Seconds per frame in a headless run")->check(CLI::Range(0.001f, 1.0f));
  cli.add_option("--scene", scene, "Scene to start in");
  cli.add_option("--log-level", logLevel, "debug, info, warning or error")
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
  cli.add_option("--data-dir", dataDir, "Where the game keeps its files (default: the XDG data directory)");
  app::WindowedRaceOptions windowed;
  std::string driver = "player";
  cli.add_option("--track", windowed.track, "Go straight into a race on this track (headless: the autopilot drives)");
  cli.add_option("--driver", driver, "Who drives in the window: player, autopilot or script")
      ->check(CLI::IsMember({"player", "autopilot", "script"}));
  cli.add_option("--screenshot", windowed.screenshot, "Save the last frame drawn as a PNG");
  std::uint32_t windowedSeed = 0;
  auto* windowedSeedOption = cli.add_option("--seed", windowedSeed, "Fixes the start-light hold of --track");

  app::HeadlessRaceOptions race;
  bool autopilot = false;
  std::uint32_t seed = 0;
  CLI::App* raceCommand = cli.add_subcommand("race", "Race one track headless and print the result");
  raceCommand->add_option("--track", race.track, "Track name, e.g. harbour")->required();
  raceCommand->add_flag("--autopilot", autopilot, "Let the autopilot drive (the only driver without a window)")
      ->required();
  raceCommand->add_option("--skill", race.skill, "Autopilot skill, 0 careful to 1 on the limit")
      ->check(CLI::Range(0.0f, 1.0f));
  auto* seedOption = raceCommand->add_option("--seed", seed, "Fixes the start-light hold");
  raceCommand->add_flag("--false-start", race.falseStart, "Move before the lights go out");
  raceCommand->add_flag("--cut", race.cut, "Drive through a penalty zone");
  raceCommand->add_flag("--scrape", race.scrape, "Drag along a barrier for a while");
  std::string ghostOut;
  raceCommand->add_option("--ghost-out", ghostOut, "Write the race's ghost file here, valid or not");
  CLI11_PARSE(cli, argc, argv);

  engine::SetLogLevel(logLevel);
  if (!dataDir.empty()) engine::SetDataDirectory(dataDir);
  if (*raceCommand) {
    if (*seedOption) race.seed = seed;
    try {
      const app::HeadlessRaceResult result = app::RunHeadlessRace(race);
      app::PrintRaceResult(result, std::cout);
      if (!ghostOut.empty()) app::WriteRaceGhost(result, ghostOut);
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
    return 0;
  }

  // A window when there is a display and SDL can open one on it; headless otherwise.
  std::unique_ptr<app::GameWindow> window;
  if (!headless && app::GameWindow::DisplayNamed()) window = app::GameWindow::Open({});
  if (!window && !headless) spdlog::info("Running headless: no window could be opened");

  if (!windowed.track.empty()) {
    try {
      if (!window) {
        race.track = windowed.track;
        if (*windowedSeedOption) race.seed = windowedSeed;
        app::PrintRaceResult(app::RunHeadlessRace(race), std::cout);
        return 0;
      }
      windowed.driver = driver == "autopilot" ? app::WindowedDriver::Autopilot
                        : driver == "script"  ? app::WindowedDriver::Script
                                              : app::WindowedDriver::Player;
      windowed.frames = frames;
      if (*windowedSeedOption) windowed.seed = windowedSeed;
      const app::WindowedRaceResult result = app::RunWindowedRace(*window, windowed);
      spdlog::info("{} frames; the car moved {:.1f} m from the grid{}", result.frames, result.distance,
                   result.raceStarted ? "" : " (the lights never went out)");
      return windowed.screenshot.empty() || result.screenshotSaved ? 0 : 1;
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
  }

  engine::Engine engine;
  app::RegisterDemoScene(engine);
  if (!engine.HasScene(scene)) {
    spdlog::error("There is no scene called \"{}\"", scene);
    return 1;
  }
  engine.LoadScene(scene);
  if (window) {
    app::WindowedOptions options;
    options.maxFrames = frames;
    options.screenshot = windowed.screenshot;
    const app::WindowedResult result = app::RunWindowed(engine, *window, std::move(options));
    return windowed.screenshot.empty() || result.screenshotSaved ? 0 : 1;
  }
  app::HeadlessOptions options;
  options.frameDelta = frameDelta;
  options.maxFrames = frames;
  app::RunHeadless(engine, options);
  return 0;
}
