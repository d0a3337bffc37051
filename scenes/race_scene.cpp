/*
 * Builds the race on top of a finished track scene, working straight down because later parts need
 * earlier ones. The car is looked up first, then the race manager gets its clock, then come the
 * HUD, the pause menu, the results canvas, the state machine, the false-start popup and the marked
 * track objects, with the initializer last. Buttons hold no race logic: their clicks go to the
 * pause menu, to the restart button's fuel rule, or as a trigger to the state machine. Parts that
 * appear later, such as the mini map and the first-lap pages, are passed on as functions that own
 * copies of what they need.
 */
#include "scenes/race_scene.h"

#include <stdexcept>

#include "car/car_controls_setup.h"
#include "car/controls_guide.h"
#include "car/desktop_controls.h"
#include "race/room_race.h"
#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "race/checkpoint_controller.h"
#include "race/colors.h"
#include "race/draw_time.h"
#include "scenes/false_start.h"
#include "scenes/initializer_behaviour.h"
#include "widgets/pages.h"
#include "scenes/pause_menu_behaviour.h"
#include "scenes/pause_controls_card.h"
#include "race/penalties.h"
#include "scenes/race_buttons.h"
#include "race/race_hud.h"
#include "scenes/race_interface_behaviour.h"
#include "model/race_records.h"
#include "race/race_start_controller.h"
#include "scenes/race_state_machine_behaviour.h"
#include "race/race_time_controller.h"
#include "scenes/race_tutorial_behaviour.h"
#include "race/stuck_hint.h"
#include "widgets/ui_builders.h"
#include "track/track.h"
#include "scenes/track_markers.h"
#include "startup/scene_loader.h"
#include "model/tutorial.h"

using Race::AddButton;
using Race::AddLabel;
using Race::AddPanel;

namespace {

// Every object of the scene (active or not), depth first.
void ForEachObject(engine::GameObject& o, const std::function<void(engine::GameObject&)>& visit) {
  // The object is visited before its children. The race setup adds components to the object it is
  // handed and leaves the walked child list alone.
  visit(o);
  for (engine::GameObject* child : o.Children()) ForEachObject(*child, visit);
}

// A seasoned player: every tutorial step done.
Redirar::Tutorial& CompletedTutorial() {
  // The static outlives every scene, so a pointer to it can be kept by components. Scenes without
  // a tutorial of their own share this one object; 0x7f sets the seven lowest step bits.
  static Redirar::Tutorial all(0x7f);
  return all;
}

const engine::Color kScrim{0.02f, 0.02f, 0.04f, 0.82f};

// A popup's one button also answers the keyboard (and a gamepad's A, which the desktop
// reports as Return).
std::vector<engine::Key> ConfirmKeys() { return {engine::Key::Return}; }

std::shared_ptr<const engine::StateMachineAsset> RaceMachineAsset() {
  // The static's initializer runs once per process, so building a second race scene does not
  // register the states again. It also puts the registration ahead of the load below.
  static const bool registered = [] {
    Race::RegisterRaceStates(engine::StateObjectRegistry::Default());
    return true;
  }();
  (void)registered;
  return engine::StateMachineAsset::LoadResource("state_machines/race.json");
}

// Looks at root objects only, so a layout on a child is not found and the outline stays empty.
// Height is dropped: a point at (3, 1, 7) becomes (3, 7).
std::vector<engine::Vector2> Outline(const engine::Scene& scene) {
  std::vector<engine::Vector2> outline;
  for (engine::GameObject* root : scene.Roots())
    if (auto* layout = root->GetComponent<Redirar::TrackLayout>())
      for (const auto& p : layout->track->line.Points()) outline.push_back({p.position.x, p.position.z});
  return outline;
}

}  // namespace

// The returned pointers do not own anything; they point at objects and components of the scene and
// are good for as long as those live. A missing car throws before anything is added, but a missing
// finish line throws when most of the race has been built, so the caller should discard the scene
// after an exception.
RaceScene AddRaceToTrackScene(engine::Scene& scene, RaceRecords& records, const RaceSceneOptions& options) {
  RaceScene race;
  race.car = scene.Find("Redirar");
  if (!race.car) throw std::runtime_error("Scene \"" + scene.Name() + "\" has no car \"Redirar\"");
  race.car->AddComponent<DashboardAtFinish>();
  // From here on the tutorial is never null, which the restart button relies on when it takes a
  // reference. The pointer is also kept for the first-lap pages, so a caller's tutorial must
  // outlive the scene.
  Redirar::Tutorial* tutorial = options.tutorial ? options.tutorial : &CompletedTutorial();

  scene.CreateObject("Palette").AddComponent<Redirar::Colors>();

  // The race manager first: the checkpoints, the recorder and the penalties hold its clock.
  engine::GameObject& manager = scene.CreateObject("RaceTimeManager");
  race.manager = &manager;
  manager.SetTag("TimeManager");
  race.clock = &manager.AddComponent<RaceTimeController>(records);
  // The drawers start without a label because the time panels do not exist yet; their addresses go
  // to the panels' data further down.
  auto& drawRace = manager.AddComponent<DrawRaceTime>(nullptr);
  auto& drawBest = manager.AddComponent<DrawBestTime>(nullptr);
  auto& drawGap = manager.AddComponent<DrawGapTime>(nullptr, records);

  // The HUD.
  race.hud = &CreateHudCanvas(scene, "RaceInterface");
  race.hud->navigation = false;  // its arrow keys steer
  engine::GameObject& hud = race.hud->gameObject();
  engine::GameObject& panels = scene.CreateObject("RaceTimes", &hud);
  // Anchors run from 0 to 1 with y pointing up, so {0, 1} is the top left corner and -24 moves
  // down from it.
  Race::PlaceRect(panels, {0, 1}, {24, -24}, {240, 110});
  // The fourth panel goes to the end of the race; the panels are made when the scene
  // comes to life.
  race.finishPanel = std::make_shared<RaceTimeBehaviour*>(nullptr);
  race.times = &panels.AddComponent<RaceTimesBehaviour>(RaceTimesData{
      TimePanelTemplate, &drawBest, &drawRace, &drawGap,
      [finish = race.finishPanel](RaceTimeBehaviour& panel) { *finish = &panel; }, CollisionWarningTemplate});
  race.zoneMessage = &hud.AddComponent<PenaltyZoneMessage>(nullptr);
  hud.AddComponent<FalseStartWarning>(&hud, FalseStartWarningTemplate);
  auto& countdown = AddLabel(scene, hud, "CountDown", {0.5f, 0.5f}, {0, 120}, {200, 120}, 96);

  manager.AddComponent<DrawCountDown>(&countdown);
  race.start = &manager.AddComponent<RaceStartController>(records, options.seed);
  race.collector = &manager.AddComponent<CarDataCollector>(*race.clock, race.car, scene.Name(), options.saveGhost);
  // An empty function in the options selects the scene loader. The tests pass their own so that a
  // restart is counted instead of reloading anything.
  auto reload = options.reload ? options.reload : [] { Redirar::SceneLoader::GetInstance().ReloadSceneAfterAdvert(); };
  race.falseStartRestart = &manager.AddComponent<FalseStartRestart>(reload);
  race.checkpoints = &scene.CreateObject("Checkpoints").AddComponent<CheckpointManager>();

  // The pause menu: resume, restart, leaderboards, quit.
  engine::Canvas& pauseCanvas = CreateHudCanvas(scene, "PauseMenu");
  // The canvases are ranked by this number: results 5, pause menu 10, false-start popup 20,
  // first-lap pages 30. A new canvas has to find its place among them.
  pauseCanvas.sortingOrder = 10;
  engine::GameObject& pauseScreen = AddPanel(scene, &pauseCanvas.gameObject(), "PauseMenuScreen", {0.5f, 0.5f},
                                             {0, 0}, {1280, 720}, kScrim);
  auto& pauseFrame = pauseScreen.AddComponent<Race::MenuScreenFrame>();
  AddLabel(scene, pauseScreen, "Title", {0.5f, 0.5f}, {0, 200}, {600, 60}, 40, "Paused");
  race.pauseMenu = &pauseCanvas.gameObject().AddComponent<Race::PauseMenuBehaviour>(&pauseCanvas, &pauseScreen);
  // A room's race restarts without an advert and leads its leaderboard button to the lobby.
  const bool roomRace = Race::InRoomRace();
  // The room state is read once and the same answer goes to the pause menu, the HUD and the
  // initializer, so the three cannot disagree about the kind of race.
  race.pauseMenu->multiplayer = roomRace;
  // The buttons on the left, the controls card on the right, the pair centred.
  const float column = -255;
  // The four buttons stand 70 units apart, at 100, 30, -40 and -110; a fifth would follow at -180.
  engine::Button& resume = AddButton(scene, pauseScreen, "Resume", "Resume", {0.5f, 0.5f}, {column, 100});
  engine::Button& restart = AddButton(scene, pauseScreen, "Restart", "Restart", {0.5f, 0.5f}, {column, 30});
  engine::Button& boards = AddButton(scene, pauseScreen, "Leaderboards", "Leaderboards", {0.5f, 0.5f}, {column, -40});
  engine::Button& quit = AddButton(scene, pauseScreen, "Quit", "Quit race", {0.5f, 0.5f}, {column, -110});
  // What a restart costs, said in words beside the button: a bare number read as a key.
  engine::GameObject& badge = AddPanel(scene, &restart.gameObject(), "Cost", {1, 0.5f}, {66, 0}, {108, 40},
                                       Redirar::Palette().penalty);
  auto& fee = AddLabel(scene, badge, "Amount", {0.5f, 0.5f}, {0, 0}, {108, 40}, 20);
  race.restartButton =
      &restart.gameObject().AddComponent<Race::RestartRaceButton>(&fee, &badge, *tutorial);
  // The handlers copy plain pointers. Capturing race by reference would leave them with a dead
  // local once this function returns.
  Race::PauseMenuBehaviour* pause = race.pauseMenu;
  race.restartButton->OnRestart.Subscribe([pause] { pause->RestartRace(); });
  // The click goes through the button's own rule first, and OnRestart follows only if the rule
  // lets the restart pass. Wiring the click straight to RestartRace would skip the fuel check.
  restart.onClickAdded.Subscribe([button = race.restartButton] { button->Click(); });
  boards.onClickAdded.Subscribe([pause] { pause->Leaderboards(); });
  quit.onClickAdded.Subscribe([pause] { pause->QuitRace(); });
  Race::AddControlsCard(scene, pauseScreen);

  // The results canvas, shown when the race has ended; the end of the race fills it.
  engine::Canvas& endCanvas = CreateHudCanvas(scene, "EndRaceInterface");
  endCanvas.sortingOrder = 5;
  // Hidden from the start; the state machine receives this object as its end-of-race interface.
  endCanvas.gameObject().SetActive(false);
  race.endRaceCanvas = &endCanvas;

  engine::GameObject& statsFrameObject = scene.CreateObject("RaceStatsScreen", &endCanvas.gameObject());
  auto& statsFrame = statsFrameObject.AddComponent<Race::MenuScreenFrame>();

  // The race state machine and what it drives.
  engine::GameObject& machineObject = scene.CreateObject("RaceStateMachine");
  race.machine = &machineObject.AddComponent<engine::StateMachine>(RaceMachineAsset());
  Race::RaceStateMachineData machineData;
  machineData.machine = race.machine;
  machineData.pauseMenu = race.pauseMenu;
  machineData.raceInterface = &hud;
  machineData.endRaceInterface = &endCanvas.gameObject();
  // These two frames are the menu's place in the pause menu and on the results canvas, so both
  // must exist before the data is filled.
  machineData.pauseMenuScreen = &pauseFrame;
  machineData.raceStatsScreen = &statsFrame;
  machineData.tracksList = options.tracksList;
  race.raceStateMachine = &machineObject.AddComponent<Race::RaceStateMachineBehaviour>(machineData);
  Race::RaceStateMachineBehaviour* machine = race.raceStateMachine;
  // The key shares the restart button with the mouse, so the fuel rule holds for both. The machine
  // is passed too, because the key has no effect in some states.
  machineObject.AddComponent<Race::RestartKeyBehaviour>(race.restartButton, race.machine);
  // Resuming is just a trigger. The clock, the sound and the HUD follow from the state change, not
  // from this handler.
  resume.onClickAdded.Subscribe([machine] { machine->Machine().SetTrigger("ResumeRace"); });

  Race::RaceInterfaceData hudData;
  hudData.pauseButton = Race::PauseButtonTemplate;
  hudData.penaltyZoneWarning = PenaltyZoneWarningTemplate;
  const auto outline = Outline(scene);
  engine::GameObject* car = race.car;
  // Outline and car are captured by value, as the function may be called after this one has
  // returned. The scene comes in as a parameter for the same reason.
  hudData.miniMap = [outline, car](engine::Scene& s, engine::GameObject& parent) -> engine::GameObject& {
    engine::GameObject& map = AddPanel(s, &parent, "MiniMap", {1, 1}, {-20, -100}, {180, 180}, {0, 0, 0, 0.35f});
    map.AddComponent<Race::MiniMap>(outline, car);
    return map;
  };
  hudData.setupCarControls = options.setupCarControls;
  hudData.raceStateMachine = machine;
  hudData.penalty = race.zoneMessage;
  hudData.multiplayer = roomRace;
  race.raceInterface = &hud.AddComponent<Race::RaceInterfaceBehaviour>(hudData);

  // The false-start explanation.
  engine::Canvas& popupCanvas = CreateHudCanvas(scene, "FalseStartPopup");
  popupCanvas.sortingOrder = 20;
  engine::GameObject& popupObject =
      AddPanel(scene, &popupCanvas.gameObject(), "Popup", {0.5f, 0.5f}, {0, 0}, {700, 300}, kScrim);
  AddLabel(scene, popupObject, "Text", {0.5f, 0.5f}, {0, 50}, {660, 120}, 24,
           "False start! Wait until all the lights go out before you drive off.");
  engine::Button& understood = AddButton(scene, popupObject, "Ok", "Got it", {0.5f, 0}, {0, 50});
  understood.gameObject().AddComponent<Race::ButtonKeyBinding>(ConfirmKeys());
  auto& popup = popupObject.AddComponent<FalseStartTutorialPopupBehaviour>(&understood);
  popupCanvas.gameObject().SetActive(false);
  race.falseStartTutorial = &manager.AddComponent<FalseStartTutorial>(&popup, machine, &popupCanvas);
  // The popup's state stands at time scale 0, so time is set going again here, along with the same
  // trigger that the pause menu's Resume uses.
  understood.onClickAdded.Subscribe([&popup, machine] {
    popup.Close();
    machine->engine().time().timeScale = 1;
    machine->Machine().SetTrigger("ResumeRace");
  });

  // The track's marked objects become race objects.
  bool finish = false;
  // The walk covers the roots made above as well as the track's, which does no harm as only marked
  // objects are changed. The clock must exist by now, because the checkpoints take a reference to
  // it.
  for (engine::GameObject* root : scene.Roots()) {
    ForEachObject(*root, [&](engine::GameObject& o) {
      if (auto* marker = o.GetComponent<Redirar::CheckpointMarker>()) {
        // A checkpoint gets either the finish line or a gap controller, never both. The lamp and
        // penalty zone checks below are separate, so an object with several markers gets a
        // component for each.
        if (marker->finish) {
          finish = true;
          o.AddComponent<FinishLineController>(marker->position, *race.clock);
        } else {
          o.AddComponent<GapController>(marker->position, *race.clock);
        }
      }
      if (auto* lamp = o.GetComponent<Redirar::StartLightMarker>()) o.AddComponent<StartLight>(lamp->position);
      if (o.GetComponent<Redirar::PenaltyZoneMarker>()) o.AddComponent<PenaltyZoneController>();
    });
  }
  if (!finish) throw std::runtime_error("Scene \"" + scene.Name() + "\" has no finish line");
  // Contacts arrive at the object that owns the car's body.
  race.car->AddComponent<TrackCollisionPenaltiesBehaviour>(race.clock);
  engine::GameObject& stuck = AddPanel(scene, &hud, "StuckHint", {0.5f, 1}, {0, -96}, {700, 56}, kScrim);
  engine::Text& stuckText = AddLabel(scene, stuck, "Text", {0.5f, 0.5f}, {0, 0}, {680, 56}, 24);
  stuck.SetActive(false);
  // The hint's text is a function, not a string, so the controls are named for the scheme in use
  // when it is asked for. The one chosen now could be outdated, as the HUD sets up its controls
  // later.
  race.stuckHint = &race.car->AddComponent<StuckHint>(
      &stuck, &stuckText, [&scene] { return Race::ControlsGuide().StuckHint(Race::SchemeInUse(scene)); });

  Race::InitializerData init;
  init.tutorial = tutorial;
  init.persist = options.persist;
  init.falseStartTutorial = race.falseStartTutorial;
  init.falseStartRestart = race.falseStartRestart;
  init.applyOptions = options.applyOptions;
  init.optionsApply = options.optionsApply;
  init.multiplayer = roomRace;
  init.analytics = options.analytics;
  init.preferences = options.preferences;
  // Nothing of the tutorial is built until this is called. It copies the tutorial pointer and the
  // persist function, while progress is passed on by address and has to outlive the tutorial.
  init.raceTutorial = [tutorial, persist = options.persist](engine::Scene& s, GameProgress& progress) {
    engine::Canvas& canvas = CreateHudCanvas(s, "RaceTutorial");
    canvas.sortingOrder = 30;
    engine::GameObject& panel =
        AddPanel(s, &canvas.gameObject(), "Pages", {0.5f, 0.5f}, {0, 0}, {760, 320}, kScrim);
    // The pages name the controls of the scheme the HUD has just set up.
    std::vector<engine::GameObject*> panels;
    for (const std::string& text : Race::ControlsGuide().FirstLapPages(Race::SchemeInUse(s))) {
      // The name uses the number of pages made so far, giving Page0, Page1 and so on. The tests
      // find pages by these names.
      engine::GameObject& page = s.CreateObject("Page" + std::to_string(panels.size()), &panel);
      page.AddComponent<engine::RectTransform>().Stretch();
      AddLabel(s, page, "Body", {0.5f, 0.5f}, {0, 40}, {720, 180}, 24, text).wrap = true;
      panels.push_back(&page);
    }
    // The button belongs to the panel and not to a page, so it stays in place while the pages
    // change.
    engine::Button& next = AddButton(s, panel, "Next", "next", {0.5f, 0}, {0, 50});
    next.gameObject().AddComponent<Race::ButtonKeyBinding>(ConfirmKeys());
    auto& pages = panel.AddComponent<Redirar::PagesBehaviour>(&next, panels);
    // The lights' countdown stands frozen under the pages, its digit in the middle of
    // their text: out of sight until they close.
    if (engine::GameObject* countdown = s.Find("RaceInterface/CountDown")) {
      countdown->SetActive(false);
      pages.onPagesEnd.Subscribe([countdown] { countdown->SetActive(true); });
    }
    // The button's label is handed over because its text changes on the last page, from "next" to
    // "ok, race!".
    canvas.gameObject().AddComponent<Race::RaceTutorialBehaviour>(
        &pages, next.gameObject().GetComponentInChildren<engine::Text>(), &canvas, tutorial, persist, &progress);
  };
  // Comes last, when everything that init points to has been made.
  race.initializer = &scene.CreateObject("Initializer").AddComponent<Race::InitializerBehaviour>(init);
  return race;
}
