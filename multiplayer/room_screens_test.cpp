// The room's screens as a player reads them: the lobby at each stage of the room (its
// title, clock, buttons and rows), the results splash's rank change, the end panel's
// slide and the gaps on the HUD.
#include <gtest/gtest.h>

#include "endrace/rolling_number.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "multiplayer/room_test_records.h"
#include "multiplayer/end_multiplayer_race_interface.h"
#include "multiplayer/lobby_behaviour.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/multiplayer_hud.h"
#include "multiplayer/seconds_countdown_behaviour.h"
#include "race/race_hud.h"

namespace {

// Fixes the room at three players, the size SetUp gives the room, so that only the server's three
// clock values differ between calls.
Redirar::RoomResponseData Record(std::int64_t now, std::int64_t start, std::int64_t end) {
  return RoomRecord(now, start, end, 3);
}

// Members are initialised in the order they are declared, so the engine has to stay above the
// screen, which is created in that engine's active scene.
struct LobbyFixture : ::testing::Test {
  engine::Engine engine;
  MultiplayerGameState& room = MultiplayerGameState::GetInstance();
  engine::GameObject& screen = engine.ActiveScene().CreateObject("Lobby");
  LobbyBehaviour* lobby = nullptr;

  engine::Text& Text(engine::GameObject& parent, const std::string& name) {
    return engine.ActiveScene().CreateObject(name, &parent).AddComponent<engine::Text>();
  }
  engine::Button& Button(const std::string& name) {
    return engine.ActiveScene().CreateObject(name, &screen).AddComponent<engine::Button>();
  }
  // Builds the lobby by hand: each text, button and row is its own object under the screen, and
  // the lobby's fields are pointed at them before the room gets its size and track.
  void SetUp() override {
    lobby = &screen.AddComponent<LobbyBehaviour>();
    lobby->title = &Text(screen, "Title");
    lobby->timeInfo = &Text(screen, "Time");
    lobby->trackInfo = &Text(screen, "Track");
    lobby->leaveButton = &Button("Leave");
    lobby->backButton = &Button("Back");
    lobby->startButton = &Button("Start");
    lobby->startButtonText = &Text(lobby->startButton->gameObject(), "Text");
    // One row more than the room's three seats, so a test can check that the spare one is hidden.
    for (int i = 0; i < 4; ++i) {
      engine::GameObject& row = engine.ActiveScene().CreateObject("Row" + std::to_string(i), &screen);
      auto& r = row.AddComponent<LobbyPlayerRowBehaviour>();
      r.nickname = &Text(row, "Nickname");
      r.points = &Text(row, "Points");
      r.raceTime = &Text(row, "Time");
      r.racePoints = &Text(row, "RacePoints");
      // The container is the race points text's own object, so hiding the container hides that
      // text and nothing else in the row.
      r.racePointsContainer = &r.racePoints->gameObject();
      lobby->rows.push_back(&r);
    }
    for (int i = 0; i < 4; ++i) engine.Frame(0.1f);  // off a whole second, as a game that has run a while
    room.SetRoom(7, 3, 300);
    TrackData track;
    track.id = 1;
    track.name = "Harbour Oval";
    room.SetTrack(track);
    // Drawn afresh from the room, as when the screen is entered.
    screen.SetActive(false);
    screen.SetActive(true);
  }
  // Nickname, race time and points in that order; the room points are left out and checked through
  // racePoints.
  std::string Row(int i) const {
    const LobbyPlayerRowBehaviour& r = *lobby->rows[i];
    return r.nickname->text + " " + r.raceTime->text + " " + r.points->text;
  }
  // Adding 0.5 before the cut to int rounds to the nearest count of 0.1 s frames: 1.95 runs 20
  // frames and 4.6 runs 46.
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 10 + 0.5); ++i) engine.Frame(0.1f);
  }
};

TEST_F(LobbyFixture, EachStageOfTheRoomHasItsTitleClockAndButtons) {
  struct Stage {
    std::string title, start, time;
    bool leave, back, startUsable;
  };
  auto stage = [&] {
    return Stage{lobby->title->text,
                 lobby->startButtonText->text,
                 lobby->timeInfo->text,
                 lobby->leaveButton->gameObject().ActiveSelf(),
                 lobby->backButton->gameObject().ActiveSelf(),
                 lobby->startButton->IsInteractable()};
  };
  // Compares field by field, so a failure names both the field and the stage it went wrong in.
  auto expect = [&](const Stage& want, const std::string& when) {
    const Stage got = stage();
    EXPECT_EQ(got.title, want.title) << when;
    EXPECT_EQ(got.start, want.start) << when;
    EXPECT_EQ(got.time, want.time) << when;
    EXPECT_EQ(got.leave, want.leave) << when;
    EXPECT_EQ(got.back, want.back) << when;
    EXPECT_EQ(got.startUsable, want.startUsable) << when;
  };

  room.SetPlayers(Players({1, 2}));
  expect({"Waiting for players", "start", "Not started", true, false, false}, "filling");
  EXPECT_EQ(lobby->trackInfo->text, "Harbour Oval");
  EXPECT_EQ(Row(2), "---------- --:--.--- ----");  // a seat nobody has taken

  room.SetPlayers(Players({1, 2, 3}));
  // The race starts 1007 - 1000 = 7 s from now, and its window then lasts 1307 - 1007 = 300 s,
  // shown as 5:00 once it opens.
  room.SetTimes(room.Timer().GetSeconds(), Record(1000, 1007, 1307));
  expect({"The race starts soon", "0:07", "Not started", false, true, false}, "full");
  // SetUp left the clock near 0.4 s, which rounds up to 1. Twenty frames bring it to about 2.4,
  // which rounds up to 3, so the countdown has lost 2 and shows 0:05.
  Seconds(1.95);  // whole seconds of real time: two have begun
  EXPECT_EQ(lobby->startButtonText->text, "0:05");

  // With these 46 frames the seven seconds run out, and the window opens with its full time still
  // on the clock.
  Seconds(4.6);
  expect({"Race in progress", "start", "5:00", false, true, true}, "open");
  Seconds(2);
  EXPECT_EQ(lobby->timeInfo->text, "4:58");

  // Ending the race early leaves the last window time on the clock line instead of clearing it,
  // and the start button is unusable again.
  room.EndRace();
  expect({"Race ended", "start", "4:58", false, true, false}, "closed");
}

TEST_F(LobbyFixture, RowsFollowThePlacesAndTheFinalLobbyShowsTheRoomsPoints) {
  room.SetPlayers(Players({1, 2, 3}));
  // The first list pairs a player with milliseconds, so 61000 reads 01:01.000, and the third pairs
  // a player with a place. Player 3 is first with 59000 although the server listed it last.
  room.SetRaceTimes({{2, 61000}, {3, 59000}}, {}, {{2, 2}, {3, 1}}, {});
  EXPECT_EQ(Row(0), "p3 00:59.000 10");
  EXPECT_EQ(Row(1), "p2 01:01.000 10");
  EXPECT_EQ(Row(2), "p1 --:--.--- 10");  // no time yet: after those placed
  EXPECT_FALSE(lobby->rows[3]->gameObject().ActiveSelf());  // a room of three shows three rows
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(lobby->rows[i]->racePointsContainer->ActiveSelf()) << "row " << i << ": no room points before the results";

  // In each result the fourth value is the room points and the fifth the total after them: 10 + 25
  // = 35 for player 3, while player 1, with 10 points and -20, ends on 0.
  room.SetResults({{1, {1, 0, 0, -20, 0, 0, 0}}, {2, {2, 61000, 2, 15, 25, 2, 200}}, {3, {3, 59000, 1, 25, 35, 3, 300}}},
                  {40, 30, 100}, {4, 3, 10});
  lobby->FinalResults();
  EXPECT_EQ(Row(0), "p3 00:59.000 35");
  EXPECT_EQ(lobby->rows[0]->racePoints->text, "+25");
  EXPECT_EQ(lobby->rows[2]->racePoints->text, "-20");
  // Only the red channel is compared, so these two checks hold as long as the loss colour's red
  // differs from the gain colour's.
  EXPECT_EQ(lobby->rows[2]->racePoints->GetColor().r, lobby->rows[2]->lossColor.r) << "a loss is not drawn as a gain";
  EXPECT_NE(lobby->rows[0]->racePoints->GetColor().r, lobby->rows[0]->lossColor.r);
  EXPECT_EQ(Row(2), "p1 --:--.--- 0");  // points never go below 0
  EXPECT_TRUE(lobby->rows[2]->racePointsContainer->ActiveSelf());
  EXPECT_FALSE(lobby->startButton->gameObject().ActiveSelf());
  EXPECT_TRUE(lobby->backButton->gameObject().ActiveSelf());
}

TEST(RoomResults, TheSplashShowsPlacesGainedAndThePanelSlidesInOverASecond) {
  engine::Engine engine;
  engine::Scene& scene = engine.ActiveScene();
  engine::GameObject& splashObject = scene.CreateObject("Splash");
  auto& splash = splashObject.AddComponent<MultiplayerSplashScreen>();
  // The text is added while the addition's arguments are evaluated, so it already exists when the
  // addition is handed it as its number.
  auto badge = [&](const std::string& name) -> SplashAddition& {
    engine::GameObject& o = scene.CreateObject(name, &splashObject);
    return o.AddComponent<SplashAddition>(&o.AddComponent<engine::Text>(), nullptr);
  };
  splash.worldRankImprovement = &badge("World");
  splash.nationalRankImprovement = &badge("National");
  splash.coinsAddition = &badge("Coins");
  MultiplayerEndData data;
  data.placement = TrackRank(2);
  // A smaller rank is better, so the places gained are before minus after: 120 - 100 gives 20, and
  // 4 - 5 gives -1 for a place lost.
  data.worldBefore = TrackRank(120);
  data.worldAfter = TrackRank(100);
  data.nationalBefore = TrackRank(4);
  data.nationalAfter = TrackRank(5);
  data.coinsBefore = 100;
  data.coinsAfter = 300;
  // No frame runs between this call and the checks, so Activate itself has to fill in the numbers.
  splash.Activate(data);
  EXPECT_EQ(splash.worldRankImprovement->number->text, "20");
  EXPECT_EQ(splash.nationalRankImprovement->number->text, "-1");
  EXPECT_EQ(splash.coinsAddition->number->text, "+200");

  engine::GameObject& panel = scene.CreateObject("Panel");
  auto& rect = panel.AddComponent<engine::RectTransform>();
  auto& slide = panel.AddComponent<EndScreen>();
  slide.Prepare();
  EXPECT_FLOAT_EQ(rect.anchoredPosition.x, 1290);  // beside the screen, 10 beyond its edge
  slide.AnimateIn();
  for (int i = 0; i < 5; ++i) engine.Frame(0.1f);
  // Five frames are half of the one-second slide; the tolerance lets the progress be one 0.1 s
  // frame early or late.
  EXPECT_NEAR(slide.Progress(), 0.5f, 0.11f);
  // Twelve frames in all pass the end of the slide by two, so the panel must also stop at 0 and
  // not run on.
  for (int i = 0; i < 7; ++i) engine.Frame(0.1f);
  EXPECT_FLOAT_EQ(rect.anchoredPosition.x, 0);
}

// Place, then what the room paid, then the ranks, and the splash closes on its own.
TEST(RoomResults, TheSplashRunsItsTimelineToTheEndWithoutAPress) {
  engine::Engine engine;
  engine::Scene& scene = engine.ActiveScene();
  engine::GameObject& splashObject = scene.CreateObject("Splash");
  auto& splash = splashObject.AddComponent<MultiplayerSplashScreen>();
  // Just the info object and one placement image are set here, without the rank and coin badges of
  // the test above.
  splash.info = &scene.CreateObject("Info", &splashObject);
  splash.leftPlacementImage = &scene.CreateObject("Left", &splashObject).AddComponent<engine::Image>();
  int done = 0;
  splash.OnDone.Subscribe([&done] { ++done; });
  MultiplayerEndData data;
  data.placement = TrackRank(2);
  splash.Activate(data);
  EXPECT_FALSE(splash.info->ActiveSelf());
  auto seconds = [&](float s) {
    for (int i = 0; i < static_cast<int>(s * 10 + 0.5f); ++i) engine.Frame(0.1f);
  };
  // The placement image has its trophy by 0.6 s while the info is still hidden; the info has to
  // appear between 0.6 s and 1.4 s.
  seconds(0.6f);
  EXPECT_EQ(splash.leftPlacementImage->sprite, "Trophies/silver.png");
  EXPECT_FALSE(splash.info->ActiveSelf());
  seconds(0.8f);
  EXPECT_TRUE(splash.info->ActiveSelf()) << "the timeline's info step";
  EXPECT_TRUE(splash.Playing());
  // At about 7.4 s in all the splash must have finished. A count of exactly 1 also shows that
  // OnDone was not raised twice.
  seconds(6);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(splashObject.ActiveSelf());

  // Place 2 was checked through the timeline above; the other places are asked for directly.
  for (const auto& [place, sprite] : std::vector<std::pair<std::uint32_t, std::string>>{
           {1, "Trophies/gold.png"}, {3, "Trophies/bronze.png"}, {4, ""}, {0, ""}})
    EXPECT_EQ(splash.GetPlacementSprite(place), sprite) << place;
}

// The room's panels are 1000 x 640 units; a wide screen shows them whole.
TEST(RoomResults, AWideScreenShowsTheWholeLobbyPanel) {
  engine::Engine engine;
  engine::Canvas& canvas = CreateHudCanvas(engine.ActiveScene(), "EndMultiplayerInterface");
  auto& ui = engine.ActiveScene().CreateObject("Interface").AddComponent<EndMultiplayerRaceInterfaceBehaviour>();
  ui.canvas = &canvas;
  // Pixels divided by the scale factor give canvas units. At 1920 x 1080 the height is the tighter
  // limit: the factor may be at most 1080 / 640 = 1.6875, against 1920 / 1000 = 1.92 for the
  // width.
  for (const engine::Vector2 screen : {engine::Vector2{1920, 1080}, engine::Vector2{1920, 1200}, engine::Vector2{1280, 720}}) {
    canvas.SetScreenSize(screen);
    ui.Activate();
    EXPECT_GE(screen.x / canvas.ScaleFactor(), 1000) << screen.x;
    EXPECT_GE(screen.y / canvas.ScaleFactor(), 640) << screen.x;
    ui.Deactive();
  }
}

// The first argument is in seconds and the second in milliseconds: 21.5 - 20 gives "+ 1.500" for
// the slower player, and 19.25 - 20 gives "- 0.750" for the faster one.
TEST(RoomGaps, AGapIsSignedByWhoWasFasterAtTheSplit) {
  EXPECT_EQ(RoomGapText(21.5f, 20000), "+ 1.500");
  EXPECT_EQ(RoomGapText(19.25f, 20000), "- 0.750");
}

}  // namespace
