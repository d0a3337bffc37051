/*
 * Builds the two room screens as trees of panels, labels and buttons, then connects them to the
 * rest of the menu. The build step puts the behaviours on the screen objects, gives them pointers
 * to their widgets and returns the few pointers the connect step needs, so building must come
 * first. From then on, clicks go from a button to the menu or the lobby behaviour, and the room
 * controller answers through hooks that show the loading panel, open the popup, start a race or
 * leave the lobby.
 */
#include "menus/multiplayer_screens.h"

#include "api/api.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "fuel/fuel_state.h"
#include "menus/menu_state_machine.h"
#include "widgets/menu_style.h"
#include "widgets/popups.h"
#include "multiplayer/lobby_behaviour.h"
#include "multiplayer/multiplayer_behaviour.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/multiplayer_stats_behaviour.h"
#include "services/analytics_initializer.h"
#include "model/nationalities.h"

namespace Redirar {

using engine::TextAnchor;
using namespace MenuStyle;

namespace {

// The table's height and the row loop both use this, so one more row makes the panel 40 units
// taller.
constexpr int kLobbyRows = 8;  // the most players a room can hold

// The lobby is entered to find a room; coming back to it (from the menu or a race)
// finds the same room again, which the server answers without a second fee.
class LobbyEntry : public engine::Component {
 public:
  explicit LobbyEntry(MultiplayerBehaviour& controller) : controller_(controller) {}

 protected:
  // Runs on every enable of the lobby screen, so showing that screen is itself the request for a
  // room. The controller's hooks are filled in by ConnectMultiplayerScreens, which should
  // therefore have run by then.
  void OnEnable() override { controller_.FindRoom(); }

 private:
  MultiplayerBehaviour& controller_;
};

// The fee is the server's (the intro says it); a game that has not heard it says only
// that a room costs fuel. A room the player still holds is gone back to, at no new fee.
std::string FindRoomText() {
  const Kestrix::FuelState* tank = Kestrix::FuelState::GetInstance();
  // Without a tank, or before the fee is known, this stays empty. The test below asks whether a
  // fee is present, not how large it is, so a fee of 0 would still be written as "0 fuel".
  const auto fee = tank ? tank->GetRoomFuelCost() : std::nullopt;
  return fee ? "Find a room  ·  " + std::to_string(*fee) + " fuel" : std::string("Find a room");
}

// The line breaks are set by hand, and the five spaces after them line the text up behind the step
// numbers. A longer sentence needs its break moved.
std::string HowItWorksText() {
  const Kestrix::FuelState* tank = Kestrix::FuelState::GetInstance();
  const auto fee = tank ? tank->GetRoomFuelCost() : std::nullopt;
  const std::string cost = fee ? "it takes " + std::to_string(*fee) + " fuel" : std::string("it takes fuel");
  return "1.  Find a room: " + cost + ", given back if you leave\n     before the room is full.\n"
         "2.  When every seat is taken, a countdown starts.\n"
         "3.  In the race window, drive the track as often as\n     you like: your best time counts.\n"
         "4.  When the window closes, points, coins and fuel\n     go to the fastest.";
}

class FindRoomCaption : public engine::Component {
 public:
  FindRoomCaption(engine::Text* caption, engine::Text* steps) : caption_(caption), steps_(steps) {}

 protected:
  void OnEnable() override {
    const MultiplayerGameState& room = MultiplayerGameState::GetInstance();
    // A room whose results are in is over, so it no longer counts as held and the button offers a
    // new search. The texts are redone on each enable because the room and the fee can change
    // while the screen is hidden.
    const bool held = room.GetRoomId() != 0 && !room.HasResults();
    if (caption_) caption_->text = held ? "Back to your room" : FindRoomText();
    if (steps_) steps_->text = HowItWorksText();
  }

 private:
  engine::Text* caption_;
  engine::Text* steps_;
};

// Returns the number's text rather than the box, since that is what the stats behaviour fills in.
// The two texts share the 84 units of height exactly: 6 of margin, 44 for the value, 26 for the
// caption and 8 below.
engine::Text& StatBox(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                      const std::string& caption, float x, float y) {
  engine::Image& box = Panel(scene, parent, name, kCardRaised, 12);
  Place(box.gameObject(), {0, 1}, {0, 1}, {0, 1}, {x, y}, {170, 84});
  engine::Text& value = Label(scene, box.gameObject(), "Value", "-", 30, kText, TextAnchor::MiddleCenter, true);
  Place(value.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -6}, {0, 44});
  engine::Text& label = Label(scene, box.gameObject(), "Label", caption, 15, kMuted);
  Place(label.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 26});
  return value;
}

void BuildMultiplayer(engine::Scene& scene, engine::GameObject& screen, MultiplayerScreens& made) {
  ScreenTitle(scene, screen, "Multiplayer", "Race the same track as other drivers, each in your own time");
  engine::Image& how = Panel(scene, screen, "HowItWorks", kCard, 18);
  // The size is added to the span between the anchors. This panel starts 48 from the left and is
  // 72 narrower than half the screen, so it ends 24 before the middle; the record panel starts 24
  // after it. Both leave 118 free at the top for the title.
  Place(how.gameObject(), {0, 0}, {0.5f, 1}, {0, 0}, {48, 24}, {-72, -142});
  engine::Text& steps = Label(scene, how.gameObject(), "Steps", HowItWorksText(), 19, kText, TextAnchor::UpperLeft);
  Place(steps.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -10}, {-48, -60});
  made.findRoom = &Button(scene, how.gameObject(), "FindRoom", FindRoomText(), kAccent, 24);
  Place(made.findRoom->gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 20}, {360, 60});
  // The button keeps its caption in a child named "Text". The strings given at build time are only
  // the first ones; this component replaces them when the screen is enabled.
  screen.AddComponent<FindRoomCaption>(made.findRoom->gameObject().FindChild("Text")->GetComponent<engine::Text>(), &steps);

  engine::Image& record = Panel(scene, screen, "Record", kCard, 18);
  Place(record.gameObject(), {0.5f, 0}, {1, 1}, {0, 0}, {24, 24}, {-72, -142});
  engine::Text& heading = Label(scene, record.gameObject(), "Title", "Your record", 22, kAccent, TextAnchor::MiddleLeft, true);
  Place(heading.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -14}, {-48, 34});
  auto& stats = record.gameObject().AddComponent<MultiplayerStatsBehaviour>();
  // The boxes form a grid of three by two: 180 across is a box of 170 and a gap of 10, and 98 down
  // is a box of 84 and a gap of 14.
  stats.points = &StatBox(scene, record.gameObject(), "Points", "points", 24, -60);
  stats.maxPoints = &StatBox(scene, record.gameObject(), "MaxPoints", "best points", 204, -60);
  stats.races = &StatBox(scene, record.gameObject(), "Races", "rooms raced", 384, -60);
  stats.wins = &StatBox(scene, record.gameObject(), "Wins", "wins", 24, -158);
  stats.winStreak = &StatBox(scene, record.gameObject(), "WinStreak", "win streak", 204, -158);
  stats.maxWinStreak = &StatBox(scene, record.gameObject(), "MaxWinStreak", "longest streak", 384, -158);
}

void BuildLobby(engine::Scene& scene, engine::GameObject& screen, const TracksListBehaviour& tracks,
                const NationalitiesListBehaviour& nationalities, MultiplayerScreens& made) {
  auto& lobby = screen.AddComponent<LobbyBehaviour>();
  // Only the address is kept, here and for the track list below, so both lists must outlive the
  // lobby screen.
  lobby.nationalities = &nationalities;
  lobby.title = &Label(scene, screen, "Title", "", 40, kText, TextAnchor::MiddleLeft, true);
  Place(lobby.title->gameObject(), {0, 1}, {0.6f, 1}, {0, 1}, {48, -18}, {-48, 56});
  lobby.trackInfo = &Label(scene, screen, "Track", "", 22, kAccent, TextAnchor::MiddleLeft, true);
  Place(lobby.trackInfo->gameObject(), {0, 1}, {0.6f, 1}, {0, 1}, {50, -74}, {-50, 30});
  engine::Image& clock = Panel(scene, screen, "Window", kCard, 14);
  Place(clock.gameObject(), {1, 1}, {1, 1}, {1, 1}, {-48, -18}, {260, 86});
  engine::Text& clockLabel = Label(scene, clock.gameObject(), "Label", "race window", 15, kMuted);
  Place(clockLabel.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 22});
  lobby.timeInfo = &Label(scene, clock.gameObject(), "Time", "", 32, kText, TextAnchor::MiddleCenter, true);
  Place(lobby.timeInfo->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -6}, {0, 50});

  engine::Image& table = Panel(scene, screen, "Players", kCard, 18);
  // With 8 rows this is 44 + 320 = 364 high. Row 7 starts at 320 and ends at 358, which leaves 6
  // at the bottom.
  Place(table.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -118}, {-96, 44 + 40.0f * kLobbyRows});
  // Makes one cell from its left edge and width. Header and rows pass the same numbers, so a
  // column must be moved in both places. The return type is spelled out because a deduced one
  // would be a Text by value, and the rows need the address of the real one.
  auto column = [&](engine::GameObject& row, const std::string& name, const std::string& text, float x, float width,
                    TextAnchor align, engine::Color color, bool bold) -> engine::Text& {
    engine::Text& t = Label(scene, row, name, text, 19, color, align, bold);
    Place(t.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {x, 0}, {width, 0});
    return t;
  };
  engine::GameObject& header = Node(scene, table.gameObject(), "Header");
  Place(header, {0, 1}, {1, 1}, {0.5f, 1}, {0, -6}, {-32, 34});
  column(header, "Place", "#", 8, 40, TextAnchor::MiddleCenter, kMuted, false);
  // Starts at 108 to leave room for the flag, which takes 60 to 96 in the rows.
  column(header, "Driver", "Driver", 108, 360, TextAnchor::MiddleLeft, kMuted, false);
  column(header, "Time", "Best time", 480, 180, TextAnchor::MiddleRight, kMuted, false);
  column(header, "Points", "Points", 700, 140, TextAnchor::MiddleRight, kMuted, false);
  column(header, "RacePoints", "This room", 880, 150, TextAnchor::MiddleRight, kMuted, false);
  for (int i = 0; i < kLobbyRows; ++i) {
    engine::GameObject& row = Node(scene, table.gameObject(), "Row" + std::to_string(i));
    Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, -40 - 40.0f * i}, {-32, 38});
    auto& r = row.AddComponent<LobbyPlayerRowBehaviour>();
    engine::Image& own = Panel(scene, row, "Own", {kAccent.r, kAccent.g, kAccent.b, 0.18f}, 8);
    own.raycastTarget = false;
    r.highlight = &own;
    r.place = &column(row, "Place", "", 8, 40, TextAnchor::MiddleCenter, kGold, true);
    engine::GameObject& flag = Node(scene, row, "Flag");
    Place(flag, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {60, 0}, {36, 24});
    r.flag = &flag.AddComponent<engine::Image>();
    r.country = &Label(scene, flag, "Code", "", 13, kBackground, TextAnchor::MiddleCenter, true);
    r.nickname = &column(row, "Nickname", "", 108, 360, TextAnchor::MiddleLeft, kText, true);
    r.raceTime = &column(row, "Time", "", 480, 180, TextAnchor::MiddleRight, kText, false);
    r.points = &column(row, "Points", "", 700, 140, TextAnchor::MiddleRight, kText, false);
    // This cell has a box of its own so that it can be switched separately from the row. The box
    // is stretched over the row, so x = 880 still falls under "This room".
    engine::GameObject& box = Node(scene, row, "RacePointsBox");
    Fill(box);
    r.racePointsContainer = &box;
    r.racePoints = &column(box, "RacePoints", "", 880, 150, TextAnchor::MiddleRight, kSuccess, true);
    // Rows are added from the top down, so the index in the list is the position in the table.
    lobby.rows.push_back(&r);
  }

  // Leave and Back stand on the same spot, so showing one means hiding the other.
  lobby.leaveButton = &Button(scene, screen, "Leave", "Leave the room", kCardRaised, 22);
  Place(lobby.leaveButton->gameObject(), {0, 0}, {0, 0}, {0, 0}, {48, 18}, {280, 58});
  lobby.backButton = &Button(scene, screen, "Back", "◀  Back", kCardRaised, 22);
  Place(lobby.backButton->gameObject(), {0, 0}, {0, 0}, {0, 0}, {48, 18}, {220, 58});
  lobby.startButton = &Button(scene, screen, "Start", "start", kAccent, 28);
  Place(lobby.startButton->gameObject(), {1, 0}, {1, 0}, {1, 0}, {-48, 18}, {300, 58});
  lobby.startButtonText = lobby.startButton->gameObject().FindChild("Text")->GetComponent<engine::Text>();
  // The click handlers outlive this function, so they hold the component's address by value.
  LobbyBehaviour* l = &lobby;
  lobby.leaveButton->onClickAdded.Subscribe([l] { l->OnClickLeave(); });
  lobby.backButton->onClickAdded.Subscribe([l] { l->OnClickBack(); });
  lobby.startButton->onClickAdded.Subscribe([l] { l->OnClickStart(); });

  engine::Image& loading = Panel(scene, screen, "Loading", {0.03f, 0.04f, 0.07f, 0.8f}, 0);
  Fill(loading.gameObject());
  made.loadingText = &Label(scene, loading.gameObject(), "Text", "Finding a room…", 30, kText, TextAnchor::MiddleCenter, true);
  // Hidden until the controller's loading hook, set in ConnectMultiplayerScreens, switches it on.
  loading.gameObject().SetActive(false);
  made.loading = &loading.gameObject();

  auto& controller = screen.AddComponent<MultiplayerBehaviour>();
  controller.tracksList = &tracks;
  // Comes after the controller because it takes a reference to it, and after the track list has
  // been set.
  screen.AddComponent<LobbyEntry>(controller);
  made.lobby = &lobby;
  made.controller = &controller;
}

}  // namespace

MultiplayerScreens BuildMultiplayerScreens(engine::Scene& scene, engine::GameObject& multiplayerScreen,
                                           engine::GameObject& lobbyScreen, const TracksListBehaviour& tracks,
                                           const NationalitiesListBehaviour& nationalities) {
  MultiplayerScreens made;
  BuildMultiplayer(scene, multiplayerScreen, made);
  BuildLobby(scene, lobbyScreen, tracks, nationalities, made);
  return made;
}

// Meant to run once for a set of screens, since a second call would subscribe the click handlers
// again. The menu and the popup are held by address in the handlers and must live as long as the
// screens.
void ConnectMultiplayerScreens(MultiplayerScreens& screens, MenuStateMachine& menu, ErrorPopupBehaviour& errorPopup,
                               std::function<void(const TrackData&)> startRoomRace) {
  MenuStateMachine* m = &menu;
  ErrorPopupBehaviour* popup = &errorPopup;
  // The button only moves the menu to the lobby; the search itself starts in LobbyEntry when that
  // screen is enabled.
  screens.findRoom->onClickAdded.Subscribe([m] { m->EnterMultiplayerLobby(); });
  MultiplayerBehaviour& controller = *screens.controller;
  LobbyBehaviour& lobby = *screens.lobby;
  lobby.ownId = static_cast<std::uint32_t>(Api::GetInstance().UserId());
  engine::GameObject* loading = screens.loading;
  // Copies the callback and the track list's address, because it is called long after this
  // function returns. The list must already be set on the controller here; a later change to it
  // would not be seen. The lobby and the controller share this one way into a race.
  auto start = [startRoomRace, tracks = controller.tracksList](std::int32_t trackId) {
    if (!startRoomRace || !tracks) return;
    try {
      startRoomRace(tracks->getTrack(trackId));
    } catch (const std::exception&) {
      // The lobby shows "???" for a track this game does not have; nothing to start.
    }
  };
  lobby.startRace = start;
  MultiplayerBehaviour::Hooks& hooks = controller.hooks;
  hooks.loading = [loading](bool show) { loading->SetActive(show); };
  hooks.showError = [popup](const std::string& text) { popup->Open(text); };
  // The state is checked first, so a request that arrives after the player has left the lobby does
  // not move the menu from wherever it is by then.
  hooks.exitMultiplayer = [m] {
    if (m->machine && m->machine->IsInState("MultiplayerLobby")) m->ExitMultiplayer();
  };
  // Reads the user id again, as it may differ from the one at wiring time. Capturing the reference
  // is sound after the return because it refers to the component, not to a local.
  hooks.showLobby = [&lobby] { lobby.ownId = static_cast<std::uint32_t>(Api::GetInstance().UserId()); };
  hooks.loadTrack = start;
  hooks.backToMenu = [m] {
    Tracking::AnalyticsInitializer::GetInstance().analytics().LogScreen("mainMenu");
    if (m->machine && m->machine->IsInState("MultiplayerLobby")) m->ExitMultiplayer();
  };
  // Sets the tank only when the amount differs: with 40 in the tank, a server value of 35 is
  // written once, and a second 35 does nothing. Without a tank the value is dropped.
  hooks.serverFuel = [](std::uint8_t fuel) {
    if (Kestrix::FuelState* tank = Kestrix::FuelState::GetInstance())
      if (tank->GetAmount() != fuel) tank->SetAmount(fuel);
  };
  hooks.logException = [](const std::string& text) {
    Tracking::AnalyticsInitializer::GetInstance().analytics().LogException(text);
  };
  hooks.logScreen = [](const std::string& name) { Tracking::AnalyticsInitializer::GetInstance().analytics().LogScreen(name); };
  hooks.vibrate = [] {
    if (const engine::Input* input = engine::Input::Current()) input->Vibrate();
  };
  MultiplayerBehaviour* c = &controller;
  // Both ways out go to the controller first; it has the exitMultiplayer and backToMenu hooks
  // above for moving the menu.
  lobby.OnLeave.Subscribe([c] { c->LeaveRoom(); });
  lobby.OnBack.Subscribe([c] { c->BackToMenu(); });
}

}  // namespace Redirar
