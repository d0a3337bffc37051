// redirar: the game. With --headless (or without a display) it runs without a window.
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <cstdlib>

#include "app/demo_scene.h"
#include "app/headless_runner.h"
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
  CLI11_PARSE(cli, argc, argv);

  engine::SetLogLevel(logLevel);
  if (!dataDir.empty()) engine::SetDataDirectory(dataDir);
  engine::Engine engine;
  app::RegisterDemoScene(engine);
  if (!engine.HasScene(scene)) {
    spdlog::error("There is no scene called \"{}\"", scene);
    return 1;
  }
  engine.LoadScene(scene);
  app::HeadlessOptions options;
  options.frameDelta = frameDelta;
  options.maxFrames = frames;
  app::RunHeadless(engine, options);
  return 0;
}
