// The race's rules on a hand-driven fixture: lights, false starts, reaction, splits,
// finish, penalties, pause and ghost recording.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "engine/ui/graphic.h"
#include "scenes/false_start.h"
#include "race/race_fixture.h"
#include "race/stuck_hint.h"

namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::Pair;

int LampsOn(const RaceFixture& f) {
  int on = 0;
  for (auto* lamp : f.lamps) on += lamp->IsOn() ? 1 : 0;
  return on;
}

TEST(StartLights, LampsComeOnEachPeriodAndGoOutAfterTheHold) {
  RaceFixture f(1.0f, 0.8f, 5);
  std::vector<double> lampTimes;
  double raceStart = -1;
  engine::EventToken token = RaceStartController::onRaceStart.Subscribe([&] { raceStart = f.engine.time().time; });
  f.Frames(1);
  const double first = f.engine.time().time;
  EXPECT_FLOAT_EQ(f.start->CountDownTime() + f.dt, 6.8f);
  int lit = 0;
  while (raceStart < 0) {
    f.Frames(1);
    if (LampsOn(f) > lit) {
      lit = LampsOn(f);
      lampTimes.push_back(f.engine.time().time - first);
    }
  }
  RaceStartController::onRaceStart.Unsubscribe(token);
  ASSERT_EQ(lampTimes.size(), 5u);
  // To the frame: float countdown arithmetic may land an instant one frame late.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(lampTimes[i], i + 1.0, f.dt + 1e-4) << "lamp " << i + 1;
  EXPECT_NEAR(raceStart - first, 5.8, f.dt + 1e-4);
  EXPECT_EQ(LampsOn(f), 0);
  EXPECT_FALSE(f.start->FalseStart());
}

TEST(StartLights, DefaultsAndNoLamps) {
  for (int seed = 0; seed < 20; ++seed) {
    InMemoryRaceRecords records("track-x");
    engine::Engine engine;
    engine.ActiveScene().CreateObject("Redirar");
    for (int i = 1; i <= 5; ++i) engine.ActiveScene().CreateObject("Lamp").AddComponent<StartLight>(i);
    auto& start = engine.ActiveScene().CreateObject("m").AddComponent<RaceStartController>(records, seed);
    engine.Frame(0.02f);
    const float total = start.CountDownTime() + 0.02f;
    EXPECT_GE(total, 1.1f - 1e-5f);
    EXPECT_LE(total, 2.1f + 1e-5f);
  }
  RaceFixture none(0.1f, 0.5f, 0);
  none.Frames(1);
  EXPECT_FLOAT_EQ(none.start->CountDownTime() + none.dt, 0.6f);
  none.RunToLightsOut();
}

TEST(FalseStart, OnlyMovementAlongXOrZCounts) {
  struct Case {
    engine::Vector3 offset;
    bool falseStart;
  };
  for (const Case& c : {Case{{0.005f, 0, 0}, false}, Case{{0, 1.0f, 0}, false}, Case{{0, 0, 0.02f}, true},
                        Case{{-0.02f, 0, 0}, true}}) {
    RaceFixture f;
    int raised = 0;
    engine::EventToken token = RaceStartController::onFalseStart.Subscribe([&] { ++raised; });
    f.Frames(10);
    f.car->transform().SetPosition(f.car->transform().Position() + c.offset);
    f.Frames(10);
    RaceStartController::onFalseStart.Unsubscribe(token);
    EXPECT_EQ(f.start->FalseStart(), c.falseStart) << c.offset.x << "," << c.offset.y << "," << c.offset.z;
    // Raised in every countdown frame while the car is away from its start.
    EXPECT_EQ(raised, c.falseStart ? 10 : 0);
  }
}

TEST(Reaction, TakenAtTheFirstMovementAfterLightsOut) {
  RaceFixture f;
  f.RunToLightsOut();
  f.Frames(10);  // 0.2 s of standing still
  EXPECT_FALSE(f.start->StartReactionCaptured());
  f.car->transform().SetPosition({0, 0, 0.5f});
  f.Frames(1);
  EXPECT_TRUE(f.start->StartReactionCaptured());
  // The frame that sees the movement counts too.
  EXPECT_NEAR(f.records.ActualStats().StartReaction, 0.22f, 1e-4f);
  f.car->transform().SetPosition({0, 0, 5});
  f.Frames(5);
  EXPECT_NEAR(f.records.ActualStats().StartReaction, 0.22f, 1e-4f);
}

TEST(Checkpoints, SplitsCountOnlyInOrderAndTheFinishStopsTheClock) {
  RaceFixture f;
  f.RunToLightsOut();
  f.Frames(50);
  f.Enter(*f.splits[2]);  // skipped the first: nothing
  f.Enter(*f.finish);
  EXPECT_TRUE(f.records.ActualStats().GapTimes().empty());
  EXPECT_FALSE(f.finish->IsPassed());
  f.Enter(*f.splits[1], "Untagged");  // not the car
  EXPECT_FALSE(f.splits[1]->IsPassed());

  std::vector<float> expected;
  for (int position : {1, 2, 3}) {
    f.Frames(50);
    expected.push_back(f.clock->ActualTime());
    f.Enter(*f.splits[position]);
    f.Enter(*f.splits[position]);  // a second entry changes nothing
  }
  std::vector<std::pair<std::int32_t, float>> splits(f.records.ActualStats().GapTimes().begin(),
                                                     f.records.ActualStats().GapTimes().end());
  ASSERT_EQ(splits.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(splits[i].first, i + 1);
    EXPECT_FLOAT_EQ(splits[i].second, expected[i]);
  }
  f.Frames(10);
  f.Enter(*f.finish);
  const float atFinish = f.clock->ActualTime();
  EXPECT_FALSE(f.clock->IsTimeRunning());
  EXPECT_FLOAT_EQ(f.records.ActualStats().RoundTime, atFinish);
  EXPECT_NEAR(atFinish, 4.2f, 0.03f);  // 210 frames of 0.02 s
  f.Frames(20);
  EXPECT_FLOAT_EQ(f.clock->ActualTime(), atFinish);
}

// The listener subscribes before the race manager, its clock and the checkpoints exist,
// and still hears the lap the clock stopped on: time, splits, penalties and validity.
TEST(Finish, EveryListenerHearsTheLapTheClockStoppedOnWhenEverItSubscribed) {
  struct Case {
    int barrierHits;  // on the way to the second split, a little over a second apart
    bool zone;        // through the penalty zone before the third split
  };
  for (const Case& c : {Case{0, false}, Case{2, false}, Case{1, true}}) {
    RaceFixture* race = nullptr;
    std::optional<LapResult> heard;
    bool clockRunning = true;
    float recorded = -1;
    engine::Subscriptions early;
    early.Add(FinishLineController::onFinished, [&](const LapResult& lap) {
      heard = lap;
      clockRunning = race->clock->IsTimeRunning();
      recorded = race->records.ActualStats().RoundTime;
    });
    RaceFixture f;
    race = &f;
    f.RunToLightsOut();
    std::vector<float> taken;
    for (int position : {1, 2, 3}) {
      f.Frames(50);
      for (int hit = 0; position == 2 && hit < c.barrierHits; ++hit) {
        f.Touch(kBarrierMaterial);
        f.Frames(60);
      }
      if (position == 3 && c.zone) f.zone->OnTriggerEnter({f.car, kCarColliderTag});
      taken.push_back(f.clock->ActualTime());
      f.Enter(*f.splits[position]);
    }
    f.Frames(10);
    f.Enter(*f.finish);

    ASSERT_TRUE(heard.has_value());
    EXPECT_FALSE(clockRunning);  // stopped before anyone heard of the finish
    EXPECT_FLOAT_EQ(recorded, heard->raceTime);
    EXPECT_FLOAT_EQ(heard->raceTime, f.clock->ActualTime());
    EXPECT_NEAR(heard->raceTime, (160 + 60 * c.barrierHits) * f.dt + c.barrierHits, 0.03f);
    EXPECT_THAT(heard->splits, ElementsAre(Pair(1, FloatEq(taken[0])), Pair(2, FloatEq(taken[1])),
                                           Pair(3, FloatEq(taken[2]))));
    EXPECT_FLOAT_EQ(heard->penalties, static_cast<float>(c.barrierHits));
    EXPECT_EQ(heard->isValidTime, !c.zone);
  }
}

TEST(Checkpoints, BestRecordIsReplacedOnlyByAFasterTime) {
  RaceFixture f;
  f.records.Stats().RoundTime = 2.0f;
  f.clock->StartTime();
  f.engine.Frame(2.5f);  // the clock reads 2.5 s
  f.clock->SaveActualTime();
  EXPECT_EQ(f.records.saves, 0);
  f.clock->ResetTime();
  f.engine.Frame(1.5f);
  f.clock->SaveActualTime();
  EXPECT_EQ(f.records.saves, 1);
  EXPECT_FLOAT_EQ(f.records.Stats().RoundTime, 1.5f);
}

TEST(Penalties, ScrapingCostsASecondPerSecondOfContactDuringTheRaceOnly) {
  RaceFixture f;
  // 0.5 s before lights out: free, but it moves the watcher's clock.
  f.Frames(1);
  while (f.start->CountDownTime() > 1.0f + 0.5f) f.Frames(1);
  f.Touch(kBarrierMaterial);
  f.RunToLightsOut();
  f.Frames(15);  // 0.3 s into the race: within a second of the free notice
  f.Touch(kBarrierMaterial);
  EXPECT_FLOAT_EQ(f.clock->Penalties(), 0);
  f.Frames(50);

  // 2.5 s of contact, reported every physics step: penalties at 0, 1.0 and 2.0 s.
  for (int step = 0; step < 125; ++step) {
    f.Touch(step % 2 ? kBarrierMaterial : kTrackMaterial);
    f.Touch("Grass (Instance)");
    f.Frames(1);
  }
  EXPECT_FLOAT_EQ(f.clock->Penalties(), 3);
  EXPECT_TRUE(f.clock->PenaltyTime());
  f.Frames(51);
  EXPECT_FALSE(f.clock->PenaltyTime());  // a second after the last one
  // The penalty seconds are on the clock: 3.6 s driven + 3 s.
  EXPECT_NEAR(f.clock->ActualTime(), 0.3f + 1.0f + 2.5f + 1.02f + 3.0f, 0.03f);
}

// The hint for a car stopped against a barrier, on the hand-driven car: each frame
// (one physics step) the car moves `speed` m/s and, when `touching`, scrapes a barrier.
struct StuckFixture : RaceFixture {
  StuckFixture() {
    hintObject = &engine.ActiveScene().CreateObject("StuckHint");
    text = &hintObject->AddComponent<engine::Text>();
    hintObject->SetActive(false);
    hint = &car->AddComponent<StuckHint>(hintObject, text, [this] { return "hint " + std::to_string(++shown); });
  }
  // Seconds of frames; the hint's state at the end.
  bool Drive(float seconds, float speed, bool touching) {
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) {
      car->transform().SetPosition(car->transform().Position() + engine::Vector3{speed * dt, 0, 0});
      if (touching) {
        engine::Collision c;
        c.materialName = kBarrierMaterial;
        hint->OnCollisionStay(c);
      }
      Frames(1);
    }
    return hint->Shown();
  }
  engine::GameObject* hintObject;
  engine::Text* text;
  StuckHint* hint;
  int shown = 0;
};

TEST(StuckHint, ShownAfterThreeSecondsStoppedAgainstABarrierAndGoneOnceTheCarMoves) {
  StuckFixture f;
  EXPECT_FALSE(f.Drive(5, 0, true)) << "on the grid, before the lights: no race to be stuck in";
  f.RunToLightsOut();
  EXPECT_FALSE(f.Drive(4, 20, true)) << "scraping along a barrier at speed is driving";
  EXPECT_FALSE(f.Drive(1, 10, false));
  EXPECT_FALSE(f.Drive(4, 0, false)) << "stopped in the open";
  EXPECT_FALSE(f.Drive(0.3f, 8, false));
  EXPECT_FALSE(f.Drive(2.9f, 0.1f, true)) << "not yet three seconds against it";
  EXPECT_TRUE(f.Drive(0.2f, 0, true));
  EXPECT_EQ(f.text->text, "hint 1") << "the text is asked for when the hint shows";
  EXPECT_TRUE(f.hintObject->ActiveSelf());
  EXPECT_TRUE(f.Drive(1, 1.0f, true)) << "creeping is still stuck";
  EXPECT_FALSE(f.Drive(0.1f, 3, false)) << "backed away";

  // A car that hit the barrier and settled a hair away from it, out of contact.
  EXPECT_FALSE(f.Drive(0.1f, 6, true));
  EXPECT_TRUE(f.Drive(3.1f, 0, false));
  EXPECT_EQ(f.text->text, "hint 2");

  // A paused race adds nothing, and the finish takes the hint away.
  EXPECT_FALSE(f.Drive(0.1f, 3, false));
  f.Drive(2, 0, true);
  f.engine.time().timeScale = 0;
  EXPECT_FALSE(f.Drive(5, 0, true));
  f.engine.time().timeScale = 1;
  EXPECT_TRUE(f.Drive(1.1f, 0, true));
  FinishLineController::onFinished.Invoke(LapResult{});
  EXPECT_FALSE(f.hint->Shown());
  EXPECT_FALSE(f.Drive(4, 0, true));
}

TEST(Penalties, WatcherRateTable) {
  struct Case {
    std::vector<float> notices;
    int accepted;
  };
  for (const Case& c : {Case{{10.0f, 10.4f}, 1}, Case{{10.0f, 11.0f}, 2}, Case{{10.0f, 10.999f, 12.0f}, 2},
                        Case{{0.0f, 0.5f, 1.0f, 1.5f, 2.0f}, 3}}) {
    Penalty::PenaltyWatcher watcher(1.0f);
    int accepted = 0;
    watcher.penaltyHandler += [&] { ++accepted; };
    for (float t : c.notices) watcher.notice(t);
    EXPECT_EQ(accepted, c.accepted);
  }
}

TEST(Penalties, AZoneBeforeOrDuringTheRaceMakesTheTimeInvalid) {
  for (bool beforeStart : {true, false}) {
    RaceFixture f;
    f.Frames(5);
    if (!beforeStart) f.RunToLightsOut();
    f.zone->OnTriggerEnter({f.car, "Untagged"});
    EXPECT_FALSE(f.clock->FalseTime());
    f.zone->OnTriggerEnter({f.car, kCarColliderTag});
    EXPECT_TRUE(f.clock->FalseTime());
    f.RunToLightsOut();
    f.Frames(10);
    EXPECT_TRUE(f.clock->FalseTime());
    EXPECT_TRUE(f.clock->IsTimeRunning());  // the race goes on
  }
}

TEST(Clock, PauseFreezesIt) {
  RaceFixture f;
  f.RunToLightsOut();
  f.Frames(25);
  const float before = f.clock->ActualTime();
  f.engine.time().timeScale = 0;
  f.Frames(100);
  EXPECT_FLOAT_EQ(f.clock->ActualTime(), before);
  EXPECT_TRUE(f.clock->IsTimeRunning());
  f.engine.time().timeScale = 1;
  f.Frames(25);
  EXPECT_NEAR(f.clock->ActualTime(), before + 0.5f, 1e-4f);
}

TEST(GhostRecording, OneSamplePerPhysicsStepFromLightsOutToTheFinish) {
  RaceFixture f;
  f.dt = 0.04f;  // two physics steps a frame
  f.Frames(10);
  f.car->transform().SetPosition({0, 0, 1});  // a false start is not recorded
  f.Frames(5);
  EXPECT_EQ(f.collector->Collection().GetLength(), 0);
  f.car->transform().SetPosition({0, 0, 0});
  f.RunToLightsOut();
  const CarData start = f.collector->Collection().StartPosition();
  EXPECT_EQ(start.raceTime, 0);
  EXPECT_EQ(start.GetPostion(), (engine::Vector3{0, 0, 0}));
  for (int i = 0; i < 50; ++i) {
    f.car->transform().SetPosition({0, 0, i * 0.5f});
    f.Frames(1);
  }
  for (int p : {1, 2, 3}) f.Enter(*f.splits[p]);
  f.Touch(kBarrierMaterial);  // a penalty makes the sample times jump by a second
  f.Frames(1);
  f.EnterInPhysicsStep(*f.finish);  // after the first step's sample of that frame
  f.Frames(10);
  const auto& samples = f.collector->Collection().list;
  // Lights go out after that frame's physics steps; then 51 frames of two steps each
  // and the first step of the finishing frame.
  ASSERT_EQ(samples.size(), 2u * 51u + 1u);
  EXPECT_EQ(samples[0].raceTime, samples[1].raceTime);  // two steps, one frame
  EXPECT_NEAR(samples[samples.size() - 2].raceTime - samples[samples.size() - 4].raceTime, 1.04f, 1e-4f);
  EXPECT_FLOAT_EQ(f.collector->Collection().GetRaceTime().seconds(), f.records.ActualStats().RoundTime);
  f.collector->SetCollectionId("playerBest");
  f.collector->SaveCollection();
  ASSERT_EQ(f.saved.size(), 1u);
  EXPECT_EQ(f.saved[0].GetObjectId(), "track-fixture-playerBest");
}

}  // namespace

namespace {

TEST(FalseStart, WarningOnceAndRestartAfterTheDelay) {
  RaceFixture f;
  int reloads = 0;
  int warnings = 0;
  engine::GameObject& hud = f.engine.ActiveScene().CreateObject("RaceInterface");
  auto& warning = hud.AddComponent<FalseStartWarning>(&hud, [&](engine::Scene& s, engine::GameObject& parent) -> engine::GameObject& {
    ++warnings;
    return s.CreateObject("FalseStartWarning", &parent);
  });
  auto& restart = hud.AddComponent<FalseStartRestart>([&] { ++reloads; });
  f.Frames(5);
  f.car->transform().SetPosition({0.5f, 0, 0});
  f.Frames(10);  // reported in every frame, acted on once
  EXPECT_EQ(warnings, 1);
  ASSERT_NE(warning.Warning(), nullptr);
  EXPECT_EQ(warning.Warning()->Parent(), &hud);
  EXPECT_TRUE(restart.IsRestartCalled());
  f.Frames(135);  // 2.9 s after the false start
  EXPECT_EQ(reloads, 0);
  f.Frames(10);
  EXPECT_EQ(reloads, 1);
}

}  // namespace
