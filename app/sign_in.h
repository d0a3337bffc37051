#pragma once
// The start-up sequence as the game runs it on the desktop: its analytics (log lines),
// its local games service (unless the settings turn it off) and its links, all made
// once per process. A headless run signs in through the same scene with nobody at the
// keys: the popups are answered from the command line (nickname, country), a link offer
// is taken, and a server that cannot be reached or is down leaves the player offline.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "services/games_service.h"
#include "startup/intro_scene.h"

namespace Kestrix {
class FuelStartup;
}
namespace Tracking {
class Analytics;
}
namespace Redirar {
class GamesService;
struct RaceScenesOptions;
}  // namespace Redirar

namespace app {

// The desktop's process-wide services, shared by the start-up and the races: the fuel
// set-up, the chosen analytics, the local games service (nullptr when turned off).
Kestrix::FuelStartup& DesktopFuel();
Tracking::Analytics& DesktopAnalytics();
Redirar::GamesService* DesktopGamesService();
// Gives the race scenes those services (the end of a race reports and hands out fuel).
void UseDesktopServices(Redirar::RaceScenesOptions& scenes);

// What the desktop's start-up is built with. `levelAfterIntro` is where it goes next.
Redirar::IntroSceneOptions DesktopIntroOptions(std::string levelAfterIntro);

struct HeadlessSignInOptions {
  std::string nickname;  // empty: the operating system's user name
  std::string country;   // a nationality code ("FR"); empty: the default nationality
  std::string applicationVersion;  // empty: this build's (tests set the one their server expects)
};

struct SignedIn {
  bool online = false;
  std::int32_t playerId = 0;
  std::string nickname;
  std::string profileId;  // the directory the player's files live in
  std::string note;       // why the run is offline, when it is
  std::string playerKey;  // the account's key, for a later engine's requests; never printed
};

// Whether the configuration names a game server the game can talk to.
bool ServerConfigured();
// The game's page in the store ($REDIRAR_STORE_URL or the config file's "store_url"); "" for none.
std::string StorePage();
// The games service the player signs in with; nullptr when it is turned off.
Redirar::GamesService* DesktopGamesService();

// Runs the start-up headless. Throws std::runtime_error for a nickname the server says
// is taken or a country code the catalogue lacks.
SignedIn SignInHeadless(const HeadlessSignInOptions& options);
// The same in `engine`, which keeps the session: the start-up goes on to `next` and
// this returns once `arrival` (the scene `next` leads to, or `next` itself) is active.
SignedIn SignInHeadless(engine::Engine& engine, const HeadlessSignInOptions& options, const std::string& next,
                        const std::string& arrival);

}  // namespace app
