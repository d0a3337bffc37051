/*
 * Turns the command line into one run of the game and returns its exit status. GameMain parses the
 * options, sets up logging, the data directory and analytics, and then takes the first way to run
 * that fits: a room, a headless race, a replay, a race on a given track, or a scene in an engine,
 * which a scripted player may work. The room and race commands return before a display is looked
 * for, while the later ways use a window if one opens and run headless otherwise. The order
 * matters, because each way returns and so hides those below it.
 */
#include "app/game_main.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/autoplay.h"
#include "app/demo_scene.h"
#include "app/first_screen.h"
#include "app/game_scenes.h"
#include "app/headless_race.h"
#include "app/headless_room.h"
#include "app/headless_runner.h"
#include "app/house_adverts.h"
#include "app/replay_command.h"
#include "app/sign_in.h"
#include "app/track_loading.h"
#include "customizations/customizer_scene.h"
#include "customizations/skins_loader.h"
#include "engine/atomic_file.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/ui/canvas.h"
#include "startup/benchmark_behaviour.h"
#include "progress/game_settings.h"
#include "services/analytics_initializer.h"
#include "scenes/track_surfaces.h"

namespace app {
namespace {

// True when the environment names an X11 or Wayland display; a variable set to an empty string
// counts as not set. A named display may still refuse a window, which shows only when one is
// opened.
bool DisplayNamed() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// Replaces this process with redirar-window beside it, with the same arguments. Returns
// only when that fails, having said why.
void HandOverToWindow(char** argv) {
  std::error_code error;
  // The link gives the real path of the running program even when argv[0] is a bare name found
  // through PATH. argv[0] is the fallback for when the link cannot be read.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path windowed = (error ? std::filesystem::path(argv[0]) : self).parent_path() / "redirar-window";
  std::string program = windowed.string();
  argv[0] = program.data();
  ::execv(program.c_str(), argv);
  spdlog::warn("Cannot start the windowed game \"{}\": {}", program, std::strerror(errno));
}

// With a game server configured the player signs in first, as the windowed game does.
int HeadlessRace(HeadlessRaceOptions race, const std::string& ghostOut = {},
                 const HeadlessSignInOptions& signIn = {}) {
  // Whatever the race throws ends here as a message and status 1, so callers can return the result
  // as it is.
  try {
    // The race signs in in its own engine, so the session carries its uploads.
    if (ServerConfigured()) race.signIn = signIn;
    const HeadlessRaceResult result = RunHeadlessRace(race);
    if (const auto& player = result.player) {
      if (player->online) std::cout << "Signed in: player " << player->playerId << ", " << player->nickname << "\n";
      else std::cout << "Offline: " << player->note << "\n";
    }
    PrintRaceResult(result, std::cout);
    // The result is printed before this, but a race that ran out of fuel returns ahead of the
    // ghost file, so none is written for it.
    if (result.outOfFuel) return 1;
    if (!ghostOut.empty()) WriteRaceGhost(result, ghostOut);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

// Returns 0 for a run that worked, 1 for one that failed and 2 for a car look that cannot be read;
// a window or a replay gives its own status, and so does the option parser. `windowed` may be
// null, and then the run can only hand over to the windowed program or go on headless.
int GameMain(int argc, char** argv, WindowedGame* windowed) {
  CLI::App cli{"Redirar: a time-trial racing game"};
  bool headless = false;
  std::uint64_t frames = 0;
  float frameDelta = 1.0f / 60.0f;
  std::string scene;
  std::string logLevel = "info";
  std::string dataDir;
  cli.add_flag("--headless", headless, "Run without a window");
  cli.add_option("--frames", frames, "Stop after this many frames (0: when the scene quits)");
  // The option is kept as well as its value, so that a --dt that was given can be told from the
  // default. A window race gets a fixed step only when it was given; a headless scene without a
  // scripted player uses the value either way, 1/60 s by default.
  auto* dtOption = cli.add_option("--dt", frameDelta, "Seconds per frame in a headless run, or of a --track race in a window")
                       ->check(CLI::Range(0.001f, 1.0f));
  cli.add_option("--scene", scene, "Scene to start in instead of the main menu (e.g. demo)");
  int autoplay = 0;
  cli.add_option("--autoplay", autoplay, "Play this many rounds through the menus and races as a scripted player")
      ->check(CLI::Range(1, 1000));
  bool roomAutoplay = false;
  cli.add_flag("--room", roomAutoplay, "With --autoplay (or alone as a scripted player): go through a multiplayer room");
  bool tour = false;
  cli.add_flag("--tour", tour, "With --autoplay: visit every menu screen first");
  std::string stopAt;
  cli.add_option("--autoplay-until", stopAt, "With --autoplay: end, as a success, once this screen was shown");
  std::pair<int, int> windowSize{1280, 720};
  cli.add_option("--window-size", windowSize, "Width and height of the window, e.g. --window-size 1024 768");
  bool checkLayout = false;
  cli.add_flag("--check-layout", checkLayout,
               "With --autoplay: check every screen's texts and controls lie inside their panels and the window "
               "(headless at --window-size), and fail on any that does not");
  std::string screenshots;
  cli.add_option("--screenshots", screenshots, "With --autoplay in a window: save each screen entered as a PNG here");
  std::string analyticsFile;
  // Binds the same variables on the main command and on each subcommand, so these options can
  // stand before or after the subcommand's name.
  auto addCommon = [&](CLI::App& app) {
    app.add_option("--analytics-file", analyticsFile,
                   "Write analytics as JSON lines here (default: analytics.jsonl in the data directory)");
    app.add_option("--log-level", logLevel, "debug, info, warning or error")
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
    app.add_option("--data-dir", dataDir, "Where the game keeps its files (default: the XDG data directory)");
  };
  addCommon(cli);
  // Filled by options that other ways to run read too: a replay and a scene take the screenshot
  // path from here, and a scene takes the graphics preset.
  WindowedRaceOptions windowedRace;
  std::string driver = "player";
  cli.add_option("--track", windowedRace.track,
                 "Race on this track, e.g. 01 or track-01, instead of the main menu (headless: the autopilot drives)");
  cli.add_option("--driver", driver, "Who drives in the window: player, autopilot or script")
      ->check(CLI::IsMember({"player", "autopilot", "script"}));
  cli.add_option("--screenshot", windowedRace.screenshot, "Save the last frame drawn as a PNG");
  cli.add_option("--telemetry", windowedRace.telemetry,
                 "With --track in a window: write the car's place, heading and speed every frame, and the race time "
                 "at the finish, to this file (for tools that watch the race)");
  cli.add_option("--graphics", windowedRace.graphics,
                 "Play at the low or high graphics preset instead of the stored options (and without the first "
                 "launch's frame-rate measurement)")
      ->check(CLI::IsMember({"low", "high"}));
  cli.add_option("--camera", windowedRace.camera,
                 "With --track: race seen from this camera view (0 behind pilot, 1 cockpit, 2 under car, 3 behind "
                 "car, 4 far behind, 5 orbit, 6 top-down) instead of the stored option")
      ->check(CLI::Range(0, 6));
  std::uint32_t windowedSeed = 0;
  std::string carSkin;
  cli.add_option("--car-skin", carSkin,
                 "Without a server: the car body wears this look, decal:main,colour,...[:addon] (ids), e.g. 9:13,2,14:1");
  // Any number is a valid seed, 0 included, so only the option itself can tell whether one was
  // given. The seeds of the two subcommands work the same way.
  auto* windowedSeedOption = cli.add_option("--seed", windowedSeed, "Fixes the start-light hold of --track");

  HeadlessRaceOptions race;
  bool autopilot = false;
  std::uint32_t seed = 0;
  CLI::App* raceCommand = cli.add_subcommand("race", "Race one track headless and print the result");
  raceCommand->add_option("--track", race.track, "Track name or scene, e.g. 01 or track-01")->required();
  raceCommand->add_flag("--autopilot", autopilot, "The autopilot drives (always: it is the only driver without a window)");
  raceCommand->add_option("--skill", race.skill, "Autopilot skill, 0 careful to 1 on the limit")
      ->check(CLI::Range(0.0f, 1.0f));
  auto* seedOption = raceCommand->add_option("--seed", seed, "Fixes the start-light hold");
  raceCommand->add_flag("--false-start", race.falseStart, "Move before the lights go out");
  raceCommand->add_flag("--cut", race.cut, "Drive through a penalty zone");
  raceCommand->add_flag("--scrape", race.scrape, "Drag along a barrier for a while");
  std::string ghostOut;
  raceCommand->add_option("--ghost-out", ghostOut, "Write the race's ghost file here, valid or not");
  HeadlessSignInOptions signIn;
  raceCommand->add_option("--nickname", signIn.nickname, "A new player's nickname (default: your user name)");
  raceCommand->add_option("--country", signIn.country, "A new player's country code, e.g. FR (default: the first)");
  addCommon(*raceCommand);
  HeadlessRoomOptions roomRun;
  std::uint32_t roomSeed = 0;
  CLI::App* roomCommand = cli.add_subcommand("room", "Join a multiplayer room, race it headless and print the standings");
  roomCommand->add_flag("--autopilot", autopilot, "The autopilot drives (always: it is the only driver without a window)");
  roomCommand->add_option("--skill", roomRun.skill, "Autopilot skill, 0 careful to 1 on the limit")
      ->check(CLI::Range(0.0f, 1.0f));
  auto* roomSeedOption = roomCommand->add_option("--seed", roomSeed, "Fixes the start-light hold");
  roomCommand->add_flag("--leave", roomRun.leave, "Leave the lobby as soon as the room is found");
  roomCommand->add_flag("--late", roomRun.late, "Send the time only after the race window has closed");
  roomCommand->add_option("--timeout", roomRun.timeout, "Real seconds before giving up")->check(CLI::Range(5.0, 7200.0));
  roomCommand->add_option("--nickname", roomRun.signIn.nickname, "A new player's nickname (default: your user name)");
  roomCommand->add_option("--country", roomRun.signIn.country, "A new player's country code, e.g. FR (default: the first)");
  addCommon(*roomCommand);
  ReplayCommandOptions replay;
  CLI::App* replayCommand = AddReplayCommand(cli, replay);
  addCommon(*replayCommand);
  // This macro returns from GameMain on a bad option and on --help, so nothing below has happened
  // by then. The variables bound above hold the user's choices only after it.
  CLI11_PARSE(cli, argc, argv);
  // A room alone: the scripted player with no solo rounds.
  const bool roomOnly = roomAutoplay && autoplay == 0;

  engine::SetLogLevel(logLevel);
  // Has to come before the clean-up and the collision trees below, which both ask for the data
  // directory.
  if (!dataDir.empty()) engine::SetDataDirectory(dataDir);
  {
    // A file asked for is written even by a development build.
    Tracking::AnalyticsChoice analytics = Tracking::BuildAnalyticsChoice();
    if (!analyticsFile.empty()) analytics = {false, analyticsFile};
    Tracking::AnalyticsInitializer::Choose(analytics);
  }
  // The game can run without either step, so a failure costs only a warning. If the first one
  // throws, the second is skipped and collision trees are not kept there.
  try {
    // What a write killed half-way left behind; the data directory may not exist yet.
    engine::RemoveAbandonedTemporaries(engine::DataDirectory());
    // A track's collision trees, built on its first race, are read back by the later ones.
    Redirar::KeepCollisionTreesIn(engine::DataDirectory() / "collision-trees");
  } catch (const std::exception& e) {
    spdlog::warn("{}", e.what());
  }
  // A subcommand converts to true when it was named on the command line, and an option when it was
  // given.
  if (*roomCommand) {
    if (*roomSeedOption) roomRun.seed = roomSeed;
    try {
      return RunHeadlessRoom(roomRun, std::cout);
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
  }
  if (*raceCommand) {
    if (*seedOption) race.seed = seed;
    return HeadlessRace(race, ghostOut, signIn);
  }

  const bool wantWindow = !headless && DisplayNamed();
  // A hand-over that works does not come back, since the other program has taken this process.
  // Coming back means it failed; `windowed` is still null, so `window` below is false and the run
  // goes on headless.
  if (wantWindow && !windowed) HandOverToWindow(argv);
  // The tests run left to right, so no window is opened for --headless or without a named display.
  // From here on a true `window` also means that `windowed` is not null.
  const bool window = wantWindow && windowed && windowed->Open(windowSize.first, windowSize.second);
  if (!window && !headless) spdlog::info("Running headless: no window could be opened");
  // A null window tells the replay to run without one.
  if (*replayCommand) return RunReplay(replay, window ? windowed : nullptr, frames, windowedRace.screenshot, std::cout, std::cerr);

  // The room, race and replay commands have returned by now, so the look reaches only --track
  // races and scenes. It is put on before any of these builds a car.
  if (!carSkin.empty()) {
    try {
      Kestrix::Customizations::WearCarBodySkin(Kestrix::Customizations::ParseCarBodySkin(carSkin));
    } catch (const std::exception& e) {
      std::cerr << "--car-skin: " << e.what() << "\n";
      return 2;
    }
  }

  // A race when one is asked for, and headless (nobody could work a menu there) when
  // nothing is; a window without a track opens on the main menu.
  if (scene.empty() && autoplay == 0 && !roomOnly && (!window || !windowedRace.track.empty())) {
    // Without a track this is reached only headless, as the condition above asks for one when
    // there is a window.
    if (windowedRace.track.empty()) windowedRace.track = FirstTrack();
    if (!window) {
      // `race` still has its defaults, because the race command returned earlier. Only the track
      // and the seed are carried over; --driver, --frames and --dt do not reach this race.
      race.track = windowedRace.track;
      if (*windowedSeedOption) race.seed = windowedSeed;
      return HeadlessRace(race);
    }
    // The option's check lets through only three names, so whatever is left is the player.
    windowedRace.driver = driver == "autopilot" ? WindowedDriver::Autopilot
                          : driver == "script"  ? WindowedDriver::Script
                                                : WindowedDriver::Player;
    windowedRace.frames = frames;
    if (*dtOption) windowedRace.fixedDelta = frameDelta;
    if (*windowedSeedOption) windowedRace.seed = windowedSeed;
    return windowed->Race(windowedRace);
  }
  engine::Engine engine;
  // A --track race in a window has returned already and carried the preset in its own options;
  // this serves the scenes, and is set before any is loaded.
  if (!windowedRace.graphics.empty())
    GameSettings::GetInstance().Options(windowedRace.graphics == "high" ? GameOptions::HighSettings()
                                                                        : GameOptions::LowSettings());
  RegisterDemoScene(engine);
  // A scene named alone, such as --scene demo, goes without the server, the adverts and the game's
  // scenes. A scripted player needs them, so with --autoplay or --room they are registered even
  // when --scene picks the start.
  if (scene.empty() || autoplay > 0 || roomOnly) {
    ConfigureServer();
    InstallDesktopAdverts(engine);
    GameScenesOptions game;
    game.autopilot = autoplay > 0 || roomOnly;
    if (window)
      game.customize = [windowed](engine::Scene& s, RaceScene& r, const Redirar::Track&) {
        windowed->AddRaceCamera(s, r);
        s.CreateObject("RaceBenchmark").AddComponent<RaceBenchmarkBehaviour>(&DesktopAnalytics());
      };
    RegisterGameScenes(engine, game);
    if (scene.empty()) {
      scene = FirstScene();
      // A player signs in first, the scripted player too; a window measures its frame
      // rate, unless the preset was given.
      Redirar::IntroSceneOptions intro = DesktopIntroOptions(scene);
      intro.measurePerformance = window && windowedRace.graphics.empty();
      Redirar::RegisterIntroScene(engine, std::move(intro));
      // The run starts on the intro; the name of the scene to follow went into its options before
      // being overwritten here.
      scene = Redirar::kIntroScene;
    }
  }
  // The customization screen on its own, for designers (--scene customizer).
  if (!engine.HasScene(Kestrix::Customizations::kCustomizerScene)) Kestrix::Customizations::RegisterCustomizerScene(engine);
  // Asked only after every registration above, so a name that is still unknown is a mistake in
  // --scene.
  if (!engine.HasScene(scene)) {
    spdlog::error("There is no scene called \"{}\"", scene);
    return 1;
  }
  engine.LoadScene(scene);

  // Declared after the engine, so it is destroyed before it. It stays null when no scripted player
  // was asked for.
  std::unique_ptr<Autoplay> player;
  if (autoplay > 0 || roomOnly) {
    // With --room alone `autoplay` is 0: no solo rounds, just the room added below. --autoplay 2
    // --room plays two rounds and the room.
    player = std::make_unique<Autoplay>(engine, autoplay, std::cout, tour);
    if (roomAutoplay) player->AddRoom();
    player->stopAt = stopAt;
    player->checkLayout = checkLayout;
    if (window) {
      player->framesOnScreen = 12;  // a watcher sees each screen
      player->screenshotDirectory = screenshots;
    }
    // Long enough on each screen for its second look.
    if (checkLayout) player->framesOnScreen = std::max(player->framesOnScreen, 61);
  }
  // To be called once the run is over. Without a scripted player there is nothing to judge and it
  // gives 0. Layout faults fail a script that otherwise succeeded, and a script cut short, by
  // --frames for instance, counts as failed.
  auto autoplayStatus = [&]() -> int {
    if (!player) return 0;
    if (player->Succeeded() && !player->LayoutFaults().empty()) {
      std::cerr << "autoplay failed: " << player->LayoutFaults().size() << " texts or controls outside their panel or the window"
                << std::endl;
      return 1;
    }
    if (player->Succeeded()) {
      std::cout << "autoplay: " << player->RacesRun() << " races, every step worked" << std::endl;
      return 0;
    }
    std::cerr << "autoplay failed: " << (player->Finished() ? player->Failure() : "the game ended before the script did")
              << std::endl;
    return 1;
  };
  if (window) {
    std::function<std::filesystem::path()> shots;
    // Left empty without a scripted player or a --screenshots directory. The function refers to
    // `player` itself, which outlives the call below.
    if (player && !screenshots.empty()) shots = [&player]() -> std::filesystem::path { return player->ScreenshotDue(); };
    const int status = windowed->Scene(engine, frames, windowedRace.screenshot, std::move(shots));
    LogFirstRaceBenchmarkOnQuit(DesktopAnalytics());
    // A failed script outranks the window's status: 1 from the script gives 1 whatever the window
    // returned, while 0 lets the window's status through.
    if (const int played = autoplayStatus()) return played;
    return status;
  }
  // Headless screens lay out for the window size asked for, as a window of it would.
  const engine::Vector2 headlessSize{static_cast<float>(windowSize.first), static_cast<float>(windowSize.second)};
  // Done at the start of every frame and not once, so canvases of scenes loaded later get the size
  // too.
  const engine::EventToken sizing = engine.beginFrame.Subscribe([&engine, headlessSize] { engine::SizeCanvases(engine, headlessSize); });
  HeadlessOptions options;
  // A scripted player advances by the engine's fixed step, so --dt has no effect on it here.
  options.frameDelta = player ? engine.time().fixedDeltaTime : frameDelta;
  options.maxFrames = frames;
  options.realTime = roomAutoplay;
  RunHeadless(engine, options);
  engine.beginFrame.Unsubscribe(sizing);
  return autoplayStatus();
}

}  // namespace app
