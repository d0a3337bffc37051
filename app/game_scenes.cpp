#include "app/game_scenes.h"
#include "app/sign_in.h"

#include <algorithm>
#include <map>

#include "app/sign_in.h"
#include "app/track_loading.h"
#include "car/autopilot.h"
#include "customizations/customizer_scene.h"
#include "multiplayer/rooms_setup.h"
#include "app/race_scenes.h"
#include "services/advert_manager.h"

namespace app {

std::vector<engine::Vector2> NormalisedOutline(const Redirar::Track& track) {
  std::vector<engine::Vector2> points;
  const auto& line = track.line.Points();
  if (line.size() < 2) return points;
  float minX = line[0].position.x, maxX = minX, minZ = line[0].position.z, maxZ = minZ;
  for (const auto& p : line) {
    minX = std::min(minX, p.position.x);
    maxX = std::max(maxX, p.position.x);
    minZ = std::min(minZ, p.position.z);
    maxZ = std::max(maxZ, p.position.z);
  }
  // The longer side fills the square and the shorter is centred: 400 by 200 gives span 400 and
  // offsetZ 100, so z runs from 0.25 to 0.75. The small floor avoids dividing by zero when all
  // points coincide.
  const float span = std::max({maxX - minX, maxZ - minZ, 1e-3f});
  const float offsetX = (span - (maxX - minX)) / 2, offsetZ = (span - (maxZ - minZ)) / 2;
  // Every few metres is plenty for a picture.
  const std::size_t step = std::max<std::size_t>(1, line.size() / 200);
  for (std::size_t i = 0; i < line.size(); i += step)
    points.push_back({(line[i].position.x - minX + offsetX) / span, (line[i].position.z - minZ + offsetZ) / span});
  return points;
}

void RegisterGameScenes(engine::Engine& engine, const GameScenesOptions& options) {
  InstallRooms();
  Redirar::RaceScenesOptions scenes;
  UseDesktopServices(scenes);
  scenes.controls = !options.autopilot;
  // A player's races teach what the player has not seen yet. The scripted player learns
  // the same way (it answers the first race's pages), so fuel, the refuel screen and the
  // adverts come to it as they come to a player.
  scenes.storedTutorial = true;
  if (options.autopilot)
    scenes.autopilot = [skill = options.skill](const Redirar::Track&) {
      Race::AutopilotOptions driving;
      driving.skill = skill;
      return driving;
    };
  scenes.customize = options.customize;
  RegisterMainMenu(engine, Redirar::RegisterRaceScenes(engine, std::move(scenes)));
  Kestrix::Customizations::RegisterCustomizerScene(engine);
}

void RegisterMainMenu(engine::Engine& engine, const std::vector<std::shared_ptr<const Redirar::Track>>& tracks) {
  auto outlines = std::make_shared<std::map<std::string, std::vector<engine::Vector2>>>();
  for (const auto& track : tracks) (*outlines)[track->SceneName()] = NormalisedOutline(*track);

  Redirar::MainMenuOptions menu;
  menu.outlines = [outlines](const std::string& scene) {
    const auto it = outlines->find(scene);
    return it == outlines->end() ? std::vector<engine::Vector2>{} : it->second;
  };
  menu.startRace = [&engine](const TrackData& track) {
    Kestrix::Adverts::AdvertManager::GetInstance().ShowInterstitial(
        [&engine, scene = track.scene] { LoadTrackWithGhosts(engine, scene); });
  };
  menu.startRoomRace = [&engine](const TrackData& track) { LoadRoomTrack(engine, track.scene); };
  menu.storePage = StorePage();
  menu.achievements = []() -> std::optional<std::vector<Redirar::AchievementProgress>> {
    Redirar::GamesService* games = DesktopGamesService();
    // The desktop's games service is on this machine: even a player who went offline at
    // start-up can open it (and its reports count from the next race on).
    if (games && !games->IsSignedIn()) games->Authenticate([](std::optional<Redirar::GamesServiceUser>) {});
    if (!games || !games->IsSignedIn()) return std::nullopt;
    return games->AchievementList();
  };
  Redirar::RegisterMainMenuScene(engine, std::move(menu));
}

}  // namespace app
