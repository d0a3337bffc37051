/*
 * Turns a loaded race scene into a room race by adding objects to it and wiring them by pointer. A
 * "Room" object carries the network components and the views over them, and the end-race manager,
 * the HUD overlay and the shadows all draw on it or on the single MultiplayerGameState. A separate
 * canvas holds the end lobby and the splash, driven by a controller object, and the pause menu
 * gets a second lobby of its own. Builders create the widgets first and hand their addresses to
 * behaviours, so those widgets must live as long as the behaviours that use them.
 */
#include "multiplayer/room_race_scene.h"

#include <memory>

#include "api/api.h"
#include "car/desktop_controls.h"
#include "endrace/end_race_manager.h"
#include "endrace/rolling_number.h"
#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "fuel/fuel_state.h"
#include "ghosts/shadow_cars_manager.h"
#include "multiplayer/end_multiplayer_race_interface.h"
#include "multiplayer/fetch_multiplayer_times_behaviour.h"
#include "multiplayer/finish_multiplayer_room_behaviour.h"
#include "multiplayer/lobby_behaviour.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/multiplayer_hud.h"
#include "multiplayer/room_end_adapters.h"
#include "multiplayer/send_multiplayer_time_behaviour.h"
#include "progress/game_settings.h"
#include "race/menu_screen_frame.h"
#include "scenes/pause_menu_behaviour.h"
#include "race/race_hud.h"
#include "scenes/race_interface_behaviour.h"
#include "scenes/race_state_machine_behaviour.h"
#include "race/race_time_controller.h"
#include "race/room_race.h"
#include "widgets/menu_style.h"
#include "widgets/ui_builders.h"
#include "model/nationalities.h"

namespace {

using Race::AddButton;
using Race::AddLabel;
using Race::AddPanel;

constexpr engine::Color kPanel{0.06f, 0.08f, 0.12f, 0.92f};
constexpr engine::Color kRow{0.13f, 0.17f, 0.26f, 1};
constexpr engine::Color kMuted{0.62f, 0.68f, 0.79f, 1};
constexpr engine::Color kAccent{0.93f, 0.33f, 0.18f, 1};
constexpr engine::Color kGold{1.0f, 0.79f, 0.26f, 1};
// The number of rows built in each lobby table. The HUD box has its own count of seven.
constexpr int kRows = 8;

// Owns the room's views for as long as the scene lives.
class RoomParts : public engine::Component {
 public:
  // The end-race manager receives plain pointers taken from these four, so none may be reset or
  // replaced while the manager can still use them.
  std::unique_ptr<RoomStateView> state;
  std::unique_ptr<RoomTimeSend> send;
  std::unique_ptr<RoomTimesFetch> times;
  std::unique_ptr<RoomFinish> finish;
};

// The other players' shadows race from the start; the room's results take them away.
class RoomShadows : public engine::BaseBehaviour {
 public:
  explicit RoomShadows(ShadowCarsManager* shadows) : shadows_(shadows) {}

 protected:
  // The full player list is passed on, including the local player if the room lists them, with the
  // local user's id beside it so the manager can tell which entry that is. Without a shadow
  // manager there is nothing to spawn.
  void OnStart() override {
    if (!shadows_) return;
    const MultiplayerGameState& room = MultiplayerGameState::GetInstance();
    std::vector<RoomPlayerGhost> players;
    for (const LobbyPlayer& p : room.GetPlayers()) players.push_back({p.id, p.nickname, "", p.ghost});
    shadows_->SpawnMultiplayerGhosts(players, static_cast<std::uint32_t>(Redirar::Api::GetInstance().UserId()));
  }
  void OnEnable() override {
    // The room state is a singleton that can outlive this scene, and the handler captures this
    // object. OnDisable therefore has to drop the subscription, and enabling again makes a fresh
    // one.
    subscriptions_.Add(MultiplayerGameState::GetInstance().OnResults, [this] {
      if (shadows_) shadows_->DespawnMultiplayerGhosts();
    });
  }
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  ShadowCarsManager* shadows_;
  RoomSubscriptions subscriptions_;
};

// The pause menu's lobby page: the room's standings while the game is paused.
class PauseRoomLobbyPage : public engine::Component {
 public:
  PauseRoomLobbyPage(Race::MenuScreenFrame* frame, engine::GameObject* page) : frame_(frame), page_(page) {}

 protected:
  // Polls the menu frame instead of listening for a change. The component sits on the pause canvas
  // and not on the page it switches, so hiding the page does not hide the code that must show it
  // again.
  void OnLateFrame() override {
    // Without a menu frame the page stays hidden. Otherwise the frame must both be set to "Lobby"
    // and be active itself, so a content name left over in a closed menu does not show the page.
    const bool wanted = frame_ && frame_->content == "Lobby" && frame_->gameObject().ActiveInHierarchy();
    if (page_->ActiveSelf() != wanted) page_->SetActive(wanted);
  }

 private:
  Race::MenuScreenFrame* frame_;
  engine::GameObject* page_;
};

// Left and Right return the label they were given, so alignment can be set in the same expression
// that creates it and takes its address.
engine::Text& Left(engine::Text& t) {
  t.alignment = engine::TextAnchor::MiddleLeft;
  return t;
}
engine::Text& Right(engine::Text& t) {
  t.alignment = engine::TextAnchor::MiddleRight;
  return t;
}

// The HUD's room box, under the time panels on the left.
engine::GameObject& Overlay(engine::Scene& scene, engine::GameObject& hud, FetchMultiplayerTimesBehaviour* times) {
  // The height is 96 + 28 * 7 = 292. The last of the seven rows starts at -84 - 28 * 6 = -252 and
  // is 26 tall, so it ends at -278 and leaves 14 units below it. A change in the number of rows
  // has to be made here and in the loop.
  engine::GameObject& box = AddPanel(scene, &hud, "MultiplayerOverlay", {0, 1}, {20, -108}, {300, 96 + 28.0f * 7}, kPanel);
  engine::Text& placeCaption = Left(AddLabel(scene, box, "PlaceCaption", {0, 1}, {14, -8}, {120, 22}, 15, "PLACE"));
  placeCaption.SetColor(kMuted);
  auto& standings = box.AddComponent<MultiplayerStandingsBehaviour>();
  standings.display = &Left(AddLabel(scene, box, "Place", {0, 1}, {14, -30}, {140, 38}, 32));
  standings.display->bold = true;
  engine::Text& windowCaption = Right(AddLabel(scene, box, "WindowCaption", {1, 1}, {-14, -8}, {140, 22}, 15, "WINDOW"));
  windowCaption.SetColor(kMuted);
  auto& clock = box.AddComponent<MultiplayerTimeBehaviour>();
  clock.display = &Right(AddLabel(scene, box, "Window", {1, 1}, {-14, -30}, {140, 38}, 32));
  clock.display->bold = true;
  // This is the same fetcher that the end of the race reaches through RoomTimesFetch, so both work
  // on one listener list.
  auto& gaps = box.AddComponent<MultiplayerGapBehaviour>(times, &GameSettings::GetInstance());
  for (int i = 0; i < 7; ++i) {
    const float y = -84 - 28.0f * i;
    // Names and gaps are parallel lists: entry i of each belongs to the same line of the box, so
    // they must grow together.
    gaps.names.push_back(&Left(AddLabel(scene, box, "Name" + std::to_string(i), {0, 1}, {14, y}, {170, 26}, 18)));
    gaps.gaps.push_back(&Right(AddLabel(scene, box, "Gap" + std::to_string(i), {1, 1}, {-14, y}, {110, 26}, 18)));
  }
  gaps.frame = box.GetComponent<engine::RectTransform>();
  // Made in a live scene, the parts came to life before their texts were handed over.
  const MultiplayerGameState& room = MultiplayerGameState::GetInstance();
  standings.Show(room.GetPlayers());
  clock.Show(room.GetRemainingTime());
  gaps.Show(0, 0);
  return box;
}

// Builds a complete lobby table inside the given panel and is used twice, for the end interface
// and for the pause page. It connects no button and leaves startRace unset, because the two
// callers need different actions. The nationalities pointer may be null and is stored as it is.
LobbyBehaviour& Lobby(engine::Scene& scene, engine::GameObject& panel, const NationalitiesListBehaviour* nations) {
  auto& lobby = panel.AddComponent<LobbyBehaviour>();
  lobby.nationalities = nations;
  lobby.ownId = static_cast<std::uint32_t>(Redirar::Api::GetInstance().UserId());
  lobby.title = &Left(AddLabel(scene, panel, "Title", {0, 1}, {40, -20}, {560, 50}, 38));
  lobby.title->bold = true;
  lobby.trackInfo = &Left(AddLabel(scene, panel, "Track", {0, 1}, {42, -70}, {560, 30}, 22));
  lobby.trackInfo->SetColor(kAccent);
  engine::Text& caption = Right(AddLabel(scene, panel, "WindowCaption", {1, 1}, {-40, -20}, {240, 22}, 15, "RACE WINDOW"));
  caption.SetColor(kMuted);
  lobby.timeInfo = &Right(AddLabel(scene, panel, "Window", {1, 1}, {-40, -44}, {240, 46}, 34));
  lobby.timeInfo->bold = true;
  auto header = [&](const std::string& name, const std::string& text, float x, float w, bool right) {
    engine::Text& t = AddLabel(scene, panel, "Header" + name, {0, 1}, {x, -112}, {w, 26}, 16, text);
    (right ? Right(t) : Left(t)).SetColor(kMuted);
  };
  // Header positions are measured from the panel, cell positions from the row. A 920-wide row
  // centred in a 1000-wide panel begins at 40, so each header's x is its cell's x plus 40: the
  // driver header at 130 stands over the nickname at 90, and the points header at 660 over the
  // cell at 620. Move both together.
  header("Place", "#", 48, 40, false);
  header("Driver", "Driver", 130, 300, false);
  header("Time", "Best time", 470, 170, true);
  header("Points", "Points", 660, 120, true);
  header("RacePoints", "This room", 800, 140, true);
  for (int i = 0; i < kRows; ++i) {
    // Rows are 36 tall at a pitch of 40, leaving 4 units between them. The eighth starts at -142 -
    // 40 * 7 = -422 and ends at -458, above the buttons at the foot of the 640-tall panel.
    engine::GameObject& row = AddPanel(scene, &panel, "Row" + std::to_string(i), {0.5f, 1}, {0, -142 - 40.0f * i},
                                       {920, 36}, kRow);
    auto& r = row.AddComponent<LobbyPlayerRowBehaviour>();
    engine::GameObject& own = AddPanel(scene, &row, "Own", {0.5f, 0.5f}, {0, 0}, {920, 36}, {kAccent.r, kAccent.g, kAccent.b, 0.25f});
    // The highlight covers the whole row, so it is taken out of pointer hit testing to keep it
    // from catching presses.
    own.GetComponent<engine::Image>()->raycastTarget = false;
    r.highlight = own.GetComponent<engine::Image>();
    r.place = &Left(AddLabel(scene, row, "Place", {0, 0.5f}, {8, 0}, {40, 34}, 20));
    r.place->SetColor(kGold);
    engine::GameObject& flag = AddPanel(scene, &row, "Flag", {0, 0.5f}, {52, 0}, {30, 20}, {0, 0, 0, 1});
    r.flag = flag.GetComponent<engine::Image>();
    r.country = &AddLabel(scene, flag, "Code", {0.5f, 0.5f}, {0, 0}, {30, 20}, 11);
    r.country->SetColor({0.06f, 0.08f, 0.12f, 1});
    r.country->bold = true;
    r.nickname = &Left(AddLabel(scene, row, "Nickname", {0, 0.5f}, {90, 0}, {300, 34}, 20));
    r.nickname->bold = true;
    r.raceTime = &Right(AddLabel(scene, row, "Time", {0, 0.5f}, {430, 0}, {170, 34}, 20));
    r.points = &Right(AddLabel(scene, row, "Points", {0, 0.5f}, {620, 0}, {120, 34}, 20));
    // The points label gets a container of its own, and the row receives both, so the container
    // can be switched without touching the label.
    engine::GameObject& box = scene.CreateObject("RacePointsBox", &row);
    Race::PlaceRect(box, {0, 0.5f}, {760, 0}, {140, 34});
    r.racePointsContainer = &box;
    r.racePoints = &Right(AddLabel(scene, box, "RacePoints", {0, 0.5f}, {0, 0}, {140, 34}, 20));
    r.racePoints->SetColor({0.36f, 0.83f, 0.5f, 1});
    r.racePoints->bold = true;
    // Rows are added from top to bottom, so the index in this list is also the position on screen.
    lobby.rows.push_back(&r);
  }
  lobby.backButton = &AddButton(scene, panel, "Menu", "Menu", {0, 0}, {170, 50}, {240, 56});
  lobby.startButton = &AddButton(scene, panel, "Start", "start", {1, 0}, {-170, 50}, {240, 56});
  lobby.startButton->gameObject().GetComponent<engine::Image>()->SetColor(kAccent);
  // Relies on AddButton giving the button a child called "Label" with a Text on it. There is no
  // check here, so renaming that child would break the lobby.
  lobby.startButtonText = lobby.startButton->gameObject().FindChild("Label")->GetComponent<engine::Text>();
  return lobby;
}

// Builds the results splash and returns it hidden. The skip button comes back through `next`,
// because the caller attaches both its click and its keys.
MultiplayerSplashScreen& Splash(engine::Scene& scene, engine::GameObject& canvas, engine::Button*& next) {
  engine::GameObject& splash = AddPanel(scene, &canvas, "MultiplayerSplash", {0.5f, 0.5f}, {0, 0}, {1000, 600}, kPanel);
  auto& s = splash.AddComponent<MultiplayerSplashScreen>();
  engine::Text& heading = AddLabel(scene, splash, "Heading", {0.5f, 1}, {0, -26}, {600, 40}, 24, "ROOM RESULTS");
  heading.SetColor(kMuted);
  s.placementImage = AddPanel(scene, &splash, "PlacementDisc", {0.5f, 1}, {0, -80}, {150, 150}, kGold).GetComponent<engine::Image>();
  // Half of the 150-unit side, which rounds the square into a full circle.
  s.placementImage->cornerRadius = 75;
  // The text is 90 tall and hangs from -110, so its middle is at -155. That is also the middle of
  // the 150-unit disc hung from -80, which keeps the number centred on it.
  s.placement = &AddLabel(scene, splash, "Placement", {0.5f, 1}, {0, -110}, {300, 90}, 56);
  s.placement->bold = true;
  s.placement->SetColor({0.06f, 0.08f, 0.12f, 1});
  // The podium's picture on both sides of the place.
  for (auto [side, x] : {std::pair<const char*, float>{"LeftPlacement", -170}, {"RightPlacement", 170}}) {
    engine::GameObject& picture = scene.CreateObject(side, &splash);
    Race::PlaceRect(picture, {0.5f, 1}, {x, -107}, {96, 96});  // level with the disc
    (x < 0 ? s.leftPlacementImage : s.rightPlacementImage) = &picture.AddComponent<engine::Image>();
  }
  // All four counters hang under this one node, so the splash can handle them as a group through
  // `info`.
  engine::GameObject& info = Redirar::MenuStyle::Node(scene, splash, "Info");
  s.info = &info;
  // Builds one counter box and writes the parts the splash needs through the reference parameters.
  // `players` is a pointer because it is optional: the coin and fuel boxes pass null and get no
  // player count line.
  auto counter = [&](const std::string& name, const std::string& caption, float x, float y,
                     std::shared_ptr<const RollingNumberFormat> format, RollingNumber*& number,
                     SplashAddition*& addition, engine::Text** players) {
    // Boxes are 210 wide with centres 230 apart, which leaves gaps of 20. At -345, -115, 115 and
    // 345 the row spans -450 to 450 and fits the 1000-wide splash.
    engine::GameObject& box = AddPanel(scene, &info, name, {0.5f, 0.5f}, {x, y}, {210, 150}, kRow);
    engine::Text& c = AddLabel(scene, box, "Caption", {0.5f, 1}, {0, -10}, {200, 24}, 16, caption);
    c.SetColor(kMuted);
    engine::Text& value = AddLabel(scene, box, "Value", {0.5f, 0.5f}, {0, 8}, {200, 50}, 36);
    value.bold = true;
    number = &box.AddComponent<RollingNumber>(&value, std::move(format));
    engine::GameObject& badge = AddPanel(scene, &box, "Change", {0.5f, 0}, {0, 30}, {110, 28}, {0.16f, 0.62f, 0.3f, 1});
    engine::Text& change = AddLabel(scene, badge, "Number", {0.5f, 0.5f}, {0, 0}, {110, 28}, 18);
    addition = &badge.AddComponent<SplashAddition>(&change, badge.GetComponent<engine::Image>());
    if (players) {
      *players = &AddLabel(scene, box, "Players", {0.5f, 0}, {0, 8}, {200, 20}, 14);
      (*players)->SetColor(kMuted);
    }
  };
  // Each format object is shared by two counters. They hold it as const, so neither counter can
  // alter it for the other.
  auto plain = std::make_shared<RollingSeparatedNumber>();
  auto rank = std::make_shared<RollingTrackRank>();
  counter("Coins", "COINS", -345, -95, plain, s.coinsBalance, s.coinsAddition, nullptr);
  counter("Fuel", "FUEL", -115, -95, plain, s.fuelBalance, s.fuelAddition, nullptr);
  counter("World", "WORLD RANK", 115, -95, rank, s.worldPlacement, s.worldRankImprovement, &s.worldPlayers);
  counter("National", "NATIONAL RANK", 345, -95, rank, s.nationalPlacement, s.nationalRankImprovement, &s.nationalPlayers);
  // Finds the box by the name given to `counter` just above, so this must come after that call and
  // the two names must stay equal.
  engine::GameObject& flag = AddPanel(scene, info.FindChild("National"), "Flag", {1, 1}, {-12, -12}, {30, 20}, {1, 1, 1, 1});
  s.nationalFlag = flag.GetComponent<engine::Image>();
  s.nationalCode = &AddLabel(scene, flag, "Code", {0.5f, 0.5f}, {0, 0}, {30, 20}, 11);
  s.nationalCode->SetColor({0.06f, 0.08f, 0.12f, 1});
  s.nationalCode->bold = true;
  // The splash ends by itself; a press skips to its end.
  next = &AddButton(scene, splash, "Skip", "Skip", {0.5f, 0}, {0, 50}, {260, 56});
  splash.SetActive(false);
  return s;
}

}  // namespace

// Everything is built before it is connected: components first, then the views that refer to them,
// then the widgets, and last the callbacks that capture their addresses. The manager, clock, race
// interface, state machine and pause menu may each be missing, and then only the wiring that
// depends on them is left out.
void AddRoomRace(engine::Scene& scene, RaceScene& race, EndOfRace& end) {
  if (!Race::InRoomRace()) return;
  MultiplayerGameState& room = MultiplayerGameState::GetInstance();
  engine::GameObject& roomObject = scene.CreateObject("Room");
  auto& times = roomObject.AddComponent<FetchMultiplayerTimesBehaviour>();
  auto& finisher = roomObject.AddComponent<FinishMultiplayerRoomBehaviour>();
  auto& sender = roomObject.AddComponent<SendMultiplayerTimeBehaviour>();
  auto& parts = roomObject.AddComponent<RoomParts>();
  // The views keep references to the room state and to the components just added, so the
  // components have to exist first and live as long as the views do.
  parts.state = std::make_unique<RoomStateView>(room);
  parts.send = std::make_unique<RoomTimeSend>(sender);
  parts.times = std::make_unique<RoomTimesFetch>(times);
  parts.finish = std::make_unique<RoomFinish>(finisher);
  if (end.manager) {
    EndRaceManagerData& data = end.manager->data;
    data.multiplayer = parts.state.get();
    data.sender = parts.send.get();
    data.downloader = parts.times.get();
    data.finisher = parts.finish.get();
    // The tank is looked up each time the amount is asked for, not once here, so the answer is
    // current. With no tank it is 0.
    data.fuel = []() -> std::uint32_t {
      const Kestrix::FuelState* tank = Kestrix::FuelState::GetInstance();
      return tank ? tank->GetAmount() : 0;
    };
  }
  // The shadow manager is looked for on the race clock's object. A null result is passed on to
  // RoomShadows, which checks for it before every use.
  ShadowCarsManager* shadows = race.clock ? race.clock->gameObject().GetComponent<ShadowCarsManager>() : nullptr;
  if (shadows) shadows->multiplayerRace = true;
  roomObject.AddComponent<RoomShadows>(shadows);

  // Only a builder is stored here; the overlay is made when the interface calls it with a scene
  // and a HUD. Capturing `times` by reference binds to the component itself and not to a local, so
  // it stays valid after this function returns for as long as the Room object lives. The lobby and
  // splash captures below work the same way.
  if (race.raceInterface)
    race.raceInterface->Data().multiplayerInterface = [&times](engine::Scene& s, engine::GameObject& hud) -> engine::GameObject& {
      return Overlay(s, hud, &times);
    };

  // The room's end interface, over the race's own results canvas.
  engine::Canvas& canvas = CreateHudCanvas(scene, "EndMultiplayerInterface");
  canvas.sortingOrder = 6;
  const NationalitiesListBehaviour* nations = nullptr;
  // If the scene has several lists, the last one found is used. If it has none, the lobbies
  // receive null.
  for (NationalitiesListBehaviour* n : scene.FindComponents<NationalitiesListBehaviour>(true)) nations = n;
  engine::GameObject& panel = AddPanel(scene, &canvas.gameObject(), "Lobby", {0.5f, 0.5f}, {0, 0}, {1000, 640}, kPanel);
  auto& slide = panel.AddComponent<EndScreen>();
  slide.width = 1280;
  LobbyBehaviour& lobby = Lobby(scene, panel, nations);
  engine::Button* next = nullptr;
  MultiplayerSplashScreen& splash = Splash(scene, canvas.gameObject(), next);
  canvas.gameObject().SetActive(false);

  // The controller gets an object of its own, outside the canvas, so it is not switched off along
  // with the canvas it works with.
  engine::GameObject& controller = scene.CreateObject("EndMultiplayerRaceInterface");
  auto& ui = controller.AddComponent<EndMultiplayerRaceInterfaceBehaviour>();
  ui.endRace = end.manager;
  ui.machine = race.raceStateMachine;
  ui.lobby = &lobby;
  ui.endScreen = &slide;
  ui.splashScreen = &splash;
  ui.canvas = &canvas;
  // The canvas was switched off once its contents were built, and the state machine is now given
  // the object so it can be shown later.
  if (race.raceStateMachine) race.raceStateMachine->SetEndMultiplayerInterface(&canvas.gameObject());
  EndMultiplayerRaceInterfaceBehaviour* u = &ui;
  // The hook's integer argument is ignored, as a restart needs nothing from it. A press on start
  // goes to the lobby's own OnClickStart, not straight to RestartRace.
  lobby.startRace = [u](std::int32_t) { u->RestartRace(); };
  lobby.backButton->onClickAdded.Subscribe([u] { u->BackToMenu(); });
  lobby.startButton->onClickAdded.Subscribe([&lobby] { lobby.OnClickStart(); });
  next->onClickAdded.Subscribe([&splash] { splash.TriggerDone(); });

  // The pause menu's leaderboard button leads to the room's lobby in a room's race.
  if (race.pauseMenu && race.pauseMenu->canvas && race.pauseMenu->menuScreen && race.raceStateMachine) {
    engine::GameObject& pauseCanvas = race.pauseMenu->canvas->gameObject();
    engine::GameObject& page = AddPanel(scene, &pauseCanvas, "RoomLobbyPage", {0.5f, 0.5f}, {0, 0}, {1000, 640}, kPanel);
    // This lobby is a separate instance from the one on the end canvas, with its own rows and
    // buttons, though both read the same nationalities list.
    LobbyBehaviour& paused = Lobby(scene, page, nations);
    if (auto* caption = paused.backButton->gameObject().FindChild("Label")) caption->GetComponent<engine::Text>()->text = "Back";
    paused.startButton->gameObject().SetActive(false);
    // Nothing here could start a race, since startRace was never set, so the lobby loses its
    // pointer as well as the visible button. The button is only deactivated, not destroyed, which
    // keeps startButtonText pointing at a live label.
    paused.startButton = nullptr;
    engine::StateMachine* machine = &race.raceStateMachine->Machine();
    // Leaving the page goes through the race's state machine, not by hiding the page directly.
    // PauseRoomLobbyPage follows the menu frame and would turn the page on again while the frame
    // still said "Lobby".
    paused.backButton->onClickAdded.Subscribe([machine] { machine->SetTrigger("Back"); });
    page.SetActive(false);
    // A menu screen without a MenuScreenFrame gives null here, and the page then simply stays
    // hidden.
    pauseCanvas.AddComponent<PauseRoomLobbyPage>(race.pauseMenu->menuScreen->GetComponent<Race::MenuScreenFrame>(), &page);
  }
  // Return and Space are bound to the skip button itself, so they share its click handler and also
  // end in TriggerDone.
  next->gameObject().AddComponent<Race::ButtonKeyBinding>(std::vector<engine::Key>{engine::Key::Return, engine::Key::Space});
}
