#include "app/race_scenes.h"
#include "app/pause_leaderboard.h"
#include "race/menu_screen_frame.h"
#include "scenes/pause_menu_behaviour.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

#include "fuel/refuel.h"
#include "menus/refuel_screen.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <optional>

#include "car/car_controls_setup.h"
#include "car/control_set_templates.h"
#include "car/dashboard.h"
#include "car/kers.h"
#include "customizations/part_preview.h"
#include "car/desktop_controls.h"
#include "endrace/end_race_scene.h"
#include "ghosts/lap_analysis_page.h"
#include "progress/trophy_ghosts.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "ghosts/ghosts_popup.h"
#include "ghosts/shadow_cars_manager.h"
#include "ghosts/shadows_visibility.h"
#include "ghosts/stop_ai.h"
#include "fuel/fuel_consumption_in_race.h"
#include "fuel/fuel_gate.h"
#include "fuel/fuel_source_list.h"
#include "widgets/popup_builders.h"
#include "multiplayer/room_race_scene.h"
#include "widgets/popups.h"
#include "scenes/race_buttons.h"
#include "scenes/pause_menu_behaviour.h"
#include "widgets/ui_builders.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"
#include "scenes/race_behaviour.h"
#include "race/race_start_controller.h"
#include "race/race_time_controller.h"
#include "scenes/track_scene.h"

namespace Redirar {

namespace {

// Lets the autopilot go when the lights go out.
class AutopilotStarter : public engine::Component {
 public:
  explicit AutopilotStarter(Race::Autopilot& autopilot) : autopilot_(autopilot) {}

 protected:
  void OnEnable() override { subscriptions_.Add(RaceStartController::onRaceStart, [this] { autopilot_.Go(); }); }
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  Race::Autopilot& autopilot_;
  engine::Subscriptions subscriptions_;
};

// The pause menu's ghost choice: which shadows race with the player from the next race
// on. The popup comes after the button so it draws over the menu.
void AddGhostChoice(engine::Scene& scene, RaceScene& race, GameSettings& settings) {
  if (!race.pauseMenu || !race.pauseMenu->menuScreen) return;
  engine::GameObject& menu = *race.pauseMenu->menuScreen;
  // Below the menu's other buttons, in their column.
  const engine::GameObject* resume = menu.FindChild("Resume");
  const auto* rect = resume ? resume->GetComponent<engine::RectTransform>() : nullptr;
  const float column = rect ? rect->anchoredPosition.x : 0;
  engine::Button& button = Race::AddButton(scene, menu, "Ghosts", "Ghosts", {0.5f, 0.5f}, {column, -180});
  GhostsPopupBehaviour& popup = GhostsPopupTemplate(scene, menu, &settings);
  if (engine::GameObject* ok = popup.gameObject().FindChild("Ok"))
    ok->AddComponent<Race::ButtonKeyBinding>(std::vector<engine::Key>{engine::Key::Return});
  button.onClickAdded.Subscribe([&popup, &settings] { popup.Open(TrackTime(settings.Stats().RoundTime)); });
}

// Fuel in a race: what racing burns, and the refuel popup that a restart with an empty
// tank opens instead of restarting.
void AddFuel(engine::Scene& scene, RaceScene& race, const TracksList& tracks, const Tutorial* tutorial) {
  engine::GameObject& fuel = scene.CreateObject("Fuel");
  fuel.AddComponent<Kestrix::FuelSourceListBehaviour>();
  fuel.AddComponent<Kestrix::Fuel::FuelConsumptionInRace>(race.clock, race.start, &tracks, tutorial);
  if (!race.restartButton) return;
  engine::Canvas& canvas = AddPopupCanvas(scene, "FuelPopups", 60);
  ConfirmPopupBehaviour& popup = BuildConfirmPopup(scene, canvas.gameObject(), "RefuelPopup", "Refuel", "Not now");
  Kestrix::RefuelPopupBehaviour& refuel =
      BuildRefuelScreen(scene, canvas.gameObject(), fuel.GetComponent<Kestrix::FuelSourceListBehaviour>());
  auto& gate = fuel.AddComponent<Kestrix::FuelGateBehaviour>(&popup, &refuel, nullptr);
  race.restartButton->OnRefuel.Subscribe([&gate] { gate.OpenRefuelPopup(1); });
}

ShadowType TrophyShadow(TrophyType type) {
  switch (type) {
    case TrophyType::Bronze: return ShadowType::Bronze;
    case TrophyType::Silver: return ShadowType::Silver;
    case TrophyType::Gold: return ShadowType::Gold;
    default: return ShadowType::Platinum;
  }
}

EndOfRaceOptions EndOfRaceFor(engine::Scene& scene, const std::shared_ptr<const Track>& track,
                              const RaceScenesOptions& options, const TracksListBehaviour& tracks,
                              RaceBehaviour& raceBehaviour, RaceScene& made) {
  EndOfRaceOptions end;
  end.tracksList = &tracks;
  end.raceBehaviour = &raceBehaviour;
  end.analytics = options.analytics;
  end.gamesService = options.gamesService;
  end.fuelInitializer = options.fuelInitializer;
  end.preferences = options.preferences;
  end.room = options.room;
  end.roomTimes = options.roomTimes;
  end.roomFinisher = options.roomFinisher;
  end.setCamera = options.setCamera;
  end.toMenu = options.toMenu;
  // The lap is compared with the best the player had when the scene started (the end
  // of the race may store this lap in its place), or else with the next trophy's ghost,
  // which is read only when the page is shown: most races never show it.
  GameSettings& settings = GameSettings::GetInstance();
  CarDataCollection best = settings.getTrackGhost(scene.Name(), ShadowType::PlayerBest);
  std::optional<TrophyType> trophy;
  if (best.GetLength() < 2) {
    const TrackTime bestTime(settings.Stats().RoundTime);
    TrophyType next = TrophyType::Bronze;
    try {
      next = tracks.getTrackByScene(scene.Name()).trophyTimes.nextTrophy(bestTime).type();
    } catch (const std::exception&) {
    }
    trophy = next == TrophyType::Empty ? TrophyType::Platinum : next;
  }
  CarDataCollector* collector = made.collector;
  end.lapAnalysis = [&scene, track, collector, best = std::move(best), trophy](std::function<void()> closed) {
    try {
      const LapAnalysisLabels labels{"This lap", trophy ? TrophyName(*trophy) + " trophy" : "Your best"};
      const CarDataCollection reference =
          trophy ? LoadShippedTrophyGhost(scene.Name(), TrophyShadow(*trophy)).value_or(CarDataCollection()) : best;
      LapAnalysisPage& page = BuildLapAnalysisPage(scene, collector->Collection(), reference, *track, labels);
      page.onContinue = std::move(closed);
      return true;
    } catch (const std::invalid_argument& e) {
      spdlog::info("No lap analysis: {}", e.what());
      return false;
    }
  };
  return end;
}

void BuildRace(engine::Scene& scene, const std::shared_ptr<const Track>& track, const RaceScenesOptions& options,
               std::uint32_t seed) {
  BuildTrackScene(scene, track);

  engine::GameObject& catalogue = scene.CreateObject("Catalogue");
  auto& tracks = catalogue.AddComponent<TracksListBehaviour>(ShippedTracks());
  catalogue.AddComponent<DifficultiesBehaviour>(ShippedDifficulties());

  GameSettings& settings = GameSettings::GetInstance();
  settings.OnSceneCreated(scene.Name());
  settings.resetActualStatistic();

  RaceSceneOptions race;
  race.seed = seed;
  race.tracksList = &tracks;
  race.saveGhost = [](const CarDataCollection& ghost) { GameSettings::GetInstance().saveBestGhost(ghost); };
  race.tutorial = options.tutorial;
  race.persist = options.persist;
  if (options.storedTutorial) {
    // The profile is the steps' home: the race marks them there and saves the profile.
    Profile& profile = settings.Profile();
    if (!profile.tutorial) profile.tutorial = std::make_shared<Tutorial>();
    race.tutorial = profile.tutorial.get();
    race.persist = [persist = options.persist] {
      GameSettings::GetInstance().SaveProfile();
      if (persist) persist();
    };
  }
  race.reload = options.reload;
  engine::GameObject* car = scene.Find("Redirar");
  // Every race has its dashboard (it records the top speed); a driven one has its controls.
  race.setupCarControls = [car, controls = options.controls](engine::GameObject& hud) {
    auto options = []() -> const GameOptions& { return GameSettings::GetInstance().Options(); };
    // The race's top speed is kept in the unit the dashboard shows.
    Race::Dashboard dashboard = Race::DashboardTemplate(hud.scene(), hud, *car, options, [](float speed) {
      GameSettings::GetInstance().ActualStats().TopSpeed(speed);
    });
    if (!controls) return;
    const auto keys = Race::DesktopControlsSettings::Load();
    hud.AddComponent<Race::CarControlsSetup>(
        car, options, Race::TiltControlsTemplate(keys), Race::TouchControlsTemplate(keys),
        [input = dashboard.kersInput, kers = dashboard.kers](engine::Button* button, Kestrix::Car::Drivetrain* drivetrain) {
          input->kersButton = button;
          if (drivetrain && !kers->isBoosting()) kers->car = drivetrain;
        });
  };
  race.applyOptions = [&scene] { Race::ApplySteeringSensitivity(scene, GameSettings::GetInstance().Options()); };
  race.optionsApply = &settings.Options().OnOptionsApply();
  RaceScene made = AddRaceToTrackScene(scene, settings, race);
  auto& raceBehaviour = scene.CreateObject("Race").AddComponent<RaceBehaviour>(&tracks);
  EndOfRace end = AddEndOfRace(scene, made, EndOfRaceFor(scene, track, options, tracks, raceBehaviour, made));
  // At the finish the brakes take the car over and bring it to a stop.
  made.car->AddComponent<StopAI>();
  // The player's car wears the player's saved look.
  Kestrix::Customizations::AddCarParts(*made.car);
  scene.CreateObject("SkinsApplication").AddComponent<Kestrix::Customizations::SkinsApplication>(made.car);
  if (options.shadows) {
    ShadowModels models;
    models.wearLook = Kestrix::Customizations::WearLook;
    auto& shadows =
        made.clock->gameObject().AddComponent<ShadowCarsManager>(made.collector, &tracks, &settings, std::move(models));
    // Measured from the car; the window's camera joins it as a second point.
    made.car->AddComponent<ShadowsVisibilityBehaviour>(&shadows);
  }
  AddGhostChoice(scene, made, settings);
  if (made.pauseMenu && made.pauseMenu->canvas)
    if (auto* frame = made.pauseMenu->menuScreen->GetComponent<Race::MenuScreenFrame>())
      AddPauseLeaderboard(scene, made.pauseMenu->canvas->gameObject(), *frame, *made.machine, tracks);
  // The track of the player's multiplayer room is raced as the room's.
  AddRoomRace(scene, made, end);
  AddFuel(scene, made, tracks, race.tutorial);
  if (options.autopilot) {
    Race::AutopilotOptions driving = options.autopilot(*track);
    driving.holdUntilGo = true;
    auto& autopilot = made.car->AddComponent<Race::Autopilot>(track->line, driving);
    made.car->AddComponent<AutopilotStarter>(autopilot);
  }
  if (options.customize) options.customize(scene, made, *track);
}

}  // namespace

std::vector<std::shared_ptr<const Track>> RegisterRaceScenes(engine::Engine& engine, RaceScenesOptions options) {
  auto tracks = RegisterTrackScenes(engine, DefaultTracksFolder(), options.track);
  auto shared = std::make_shared<RaceScenesOptions>(std::move(options));
  auto seed = std::make_shared<std::uint32_t>(shared->seed.value_or(
      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
  for (const auto& track : tracks)
    engine.RegisterScene(track->SceneName(), [track, shared, seed](engine::Scene& scene) {
      BuildRace(scene, track, *shared, (*seed)++);
    });
  return tracks;
}

}  // namespace Redirar
