// What the time panels show through a race: texts, colours, the warning and the split panel.
#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "race/race_fixture.h"
#include "race/checkpoint_controller.h"
#include "race/race_hud.h"
#include "race/room_race.h"

namespace {

std::string TimeText(const RaceTimeBehaviour* panel) { return panel->time->text; }
engine::Color Background(const RaceTimeBehaviour* panel) { return panel->panel->GetColor(); }
bool SameRgb(engine::Color a, engine::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The stored best of 83.456 s reads 01:23.456, one minute and 23.456 s. The frame in which the
// lights go out adds nothing to the clock, so the 49 frames after it give 49 x 0.02 = 0.98 s.
TEST(TimePanels, BestBeforeTheStartTimeRunningAndTheFinishPanelHidden) {
  RaceFixture f(1.0f, 0.8f, 5, 83.456f);
  f.Frames(1);
  EXPECT_EQ(f.times->Panel(0)->title->text, "BEST");
  EXPECT_EQ(TimeText(f.times->Panel(0)), "01:23.456");
  EXPECT_EQ(TimeText(f.times->Panel(1)), "--:--.---");
  EXPECT_FALSE(f.times->Panel(2)->gameObject().ActiveSelf());  // the split display hides it on start
  ASSERT_NE(f.finishPanel, nullptr);
  EXPECT_FALSE(f.finishPanel->gameObject().ActiveSelf());
  f.RunToLightsOut();
  f.Frames(49);
  EXPECT_EQ(TimeText(f.times->Panel(1)), "00:00.980");
  EXPECT_FALSE(f.finishPanel->gameObject().ActiveSelf());
}

// The quick info is the panels themselves: it reads what the clock displays wrote, names
// the race on the TIME panel, and goes and comes back with the panels and the sign.
TEST(QuickInfo, ShowsThePanelsOwnTextsAndHidesThemAsAWhole) {
  RaceFixture f(1.0f, 0.8f, 5, 83.456f);
  f.Frames(1);
  QuickInfoBehaviour* info = f.times->QuickInfo();
  ASSERT_NE(info, nullptr);
  f.RunToLightsOut();
  f.Frames(49);
  EXPECT_EQ(info->bestTime->text, "01:23.456");
  EXPECT_EQ(info->raceTime->text, "00:00.980");
  EXPECT_EQ(info->timeDifference, f.finishPanel->time);
  info->SetRaceInfoTitle("Lap 1");
  EXPECT_EQ(f.times->Panel(1)->title->text, "LAP 1");
  EXPECT_EQ(f.times->Panel(0)->title->text, "BEST");
  info->Deactivate();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.times->Panel(i)->gameObject().ActiveInHierarchy()) << i;
  info->Activate();
  EXPECT_TRUE(f.times->Panel(0)->gameObject().ActiveInHierarchy());
  EXPECT_TRUE(f.times->Panel(1)->gameObject().ActiveInHierarchy());
  f.Frames(1);
  EXPECT_EQ(info->raceTime->text, "00:01.000") << "the clock keeps writing through it";
}

TEST(TimePanels, PenaltyColourAndWarningForASecondThenZoneErrorForGood) {
  RaceFixture f;
  f.RunToLightsOut();
  f.Frames(5);
  // Read before the contact, because the penalty colour may replace only red, green and blue.
  const float alpha = Background(f.times->Panel(1)).a;
  f.Touch(kBarrierMaterial);
  f.Frames(1);
  RaceTimeBehaviour* time = f.times->Panel(1);
  EXPECT_TRUE(SameRgb(Background(time), f.palette->penalty));
  EXPECT_EQ(Background(time).a, alpha);  // the panel keeps its own alpha
  EXPECT_TRUE(time->warning->ActiveSelf());
  // With the frame above, 51 frames or 1.02 s have passed since the contact, just over the second
  // that the penalty look lasts.
  f.Frames(50);
  EXPECT_TRUE(SameRgb(Background(time), f.palette->background));
  EXPECT_FALSE(time->warning->ActiveSelf());
  f.zone->OnTriggerEnter({f.car, kCarColliderTag});
  f.Frames(70);  // the next penalty is due; the zone still wins
  f.Touch(kBarrierMaterial);
  f.Frames(1);
  EXPECT_TRUE(f.clock->PenaltyTime());
  EXPECT_TRUE(SameRgb(Background(time), f.palette->error));
  EXPECT_FALSE(time->warning->ActiveSelf());
}

TEST(TimePanels, SplitComparisonAgainstTheStoredBest) {
  struct Case {
    float storedSplit;  // 0: none stored
    std::string text;
    // A pointer to member names the colour without needing a palette, which exists only once the
    // fixture is built inside the loop.
    engine::Color Redirar::Colors::*colour;
  };
  // The split is taken at 1.0 s of race time (50 frames after lights out).
  for (const Case& c : {Case{0, "00:01.000", &Redirar::Colors::background},
                        Case{0.75f, "+ 0.250", &Redirar::Colors::error},
                        Case{2.034f, "- 1.034", &Redirar::Colors::success}}) {
    RaceFixture f;
    // Stored under 1, the position of the split entered below, and before it is entered. The text
    // is the race time minus this value: 1.0 - 0.75 gives + 0.250, and 1.0 - 2.034 gives - 1.034.
    if (c.storedSplit > 0) f.records.Stats().SetGapTime(1, c.storedSplit);
    f.RunToLightsOut();
    f.Frames(50);
    f.Enter(*f.splits[1]);
    RaceTimeBehaviour* split = f.times->Panel(2);
    EXPECT_TRUE(split->gameObject().ActiveSelf());
    EXPECT_EQ(TimeText(split), c.text);
    EXPECT_TRUE(SameRgb(Background(split), (*f.palette).*c.colour));
  }
}

// In a room's race the split compares with the player's own best lap in the room, and
// turns to the record colour when it also beats the room's leader there.
TEST(TimePanels, SplitComparisonInARoomRace) {
  struct Case {
    std::int64_t roomSplit, leaderSplit;  // ms; 0: none
    std::string text;
    engine::Color Redirar::Colors::*colour;
  };
  for (const Case& c : {Case{0, 0, "00:01.000", &Redirar::Colors::background},
                        Case{750, 700, "+ 0.250", &Redirar::Colors::error},
                        Case{1500, 1200, "- 0.500", &Redirar::Colors::worldRecord},
                        Case{1500, 900, "- 0.500", &Redirar::Colors::success}}) {
    Race::RoomRace& rooms = Race::Rooms();
    rooms.trackLoaded = [] { return true; };
    rooms.playerSplit = [c](std::size_t index) { return index == 0 ? c.roomSplit : 0; };
    rooms.leaderSplit = [c](std::size_t index) { return index == 0 ? c.leaderSplit : 0; };
    RaceFixture f;
    f.records.Stats().SetGapTime(1, 5.0f);  // the solo best plays no part
    f.RunToLightsOut();
    f.Frames(50);
    f.Enter(*f.splits[1]);
    RaceTimeBehaviour* split = f.times->Panel(2);
    EXPECT_EQ(TimeText(split), c.text) << c.roomSplit;
    EXPECT_TRUE(SameRgb(Background(split), (*f.palette).*c.colour)) << c.roomSplit;
    rooms = {};
  }
}

TEST(TimePanels, SplitPanelHidesAfterItsSecondsOfGameTime) {
  RaceFixture f;
  f.RunToLightsOut();
  f.Frames(10);
  f.Enter(*f.splits[1]);
  f.engine.time().timeScale = 0;
  f.Frames(500);  // paused: stays up
  EXPECT_TRUE(f.times->Panel(2)->gameObject().ActiveSelf());
  f.engine.time().timeScale = 1;
  // 249 frames are 4.98 s of running time and the two further down make 5.02 s, so the panel's
  // five seconds end in between. The 500 paused frames must not count towards them.
  f.Frames(249);
  EXPECT_TRUE(f.times->Panel(2)->gameObject().ActiveSelf());
  f.Frames(2);
  EXPECT_FALSE(f.times->Panel(2)->gameObject().ActiveSelf());
}

TEST(TimePanels, CountdownDigit) {
  RaceFixture f(1.0f, 0.8f, 5);
  engine::GameObject& o = f.engine.ActiveScene().CreateObject("Digit");
  auto& text = o.AddComponent<engine::Text>();
  auto& digit = o.AddComponent<DrawCountDown>(&text);
  // The digit is the remaining time rounded up, so a started second still counts: 2.3 shows 3 and
  // 0.4 shows 1.
  digit.DrawTime(2.3f);
  EXPECT_EQ(text.text, "3");
  digit.DrawTime(0.4f);
  EXPECT_EQ(text.text, "1");
  f.RunToLightsOut();
  EXPECT_EQ(text.text, "");
}

// The car's dashboard goes at the finish, and only while its hider is enabled.
TEST(Dashboard, TheCarsDashboardGoesAtTheFinish) {
  engine::Engine engine;
  engine::GameObject& car = engine.ActiveScene().CreateObject("Redirar");
  engine::GameObject& board = engine.ActiveScene().CreateObject("DashBoard", &car);
  auto& hider = car.AddComponent<DashboardAtFinish>();
  hider.SetEnabled(false);
  FinishLineController::onFinished.Invoke(LapResult{});
  EXPECT_TRUE(board.ActiveSelf());
  hider.SetEnabled(true);
  FinishLineController::onFinished.Invoke(LapResult{});
  EXPECT_FALSE(board.ActiveSelf());
}

}  // namespace
