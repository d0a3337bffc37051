// The replay viewer on track 1 with two of its shipped trophy laps: where scrubbing puts
// a car, how long a lap takes at a speed, the live gap, and the free camera on its keys.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "ghosts/shadow_car.h"
#include "progress/trophy_ghosts.h"
#include "replay/ghost_pose.h"
#include "replay/replay_camera.h"
#include "replay/replay_scene.h"
#include "replay/replay_viewer.h"
#include "track/track.h"
#include "track/track_definition.h"

namespace Replay {
namespace {

using engine::Vector3;

CarDataCollection Shipped(ShadowType type) { return LoadShippedTrophyGhost("track-01", type).value(); }

// Sets up an engine with scripted keys and a viewer playing gold as the reference and silver
// against it. Members are initialised in the order they are declared, before the constructor's
// body runs, so the track and both laps are loaded by the time the viewer is made from them.
struct Viewer : ::testing::Test {
  Viewer() {
    auto& input = inputs.emplace(engine, std::make_unique<engine::ScriptedInput>());
    input.SetKeyBindings(engine::KeyBindings::Desktop());
    // A borrowed pointer to the source the input holds; the tests press keys through it.
    keys = static_cast<engine::ScriptedInput*>(&input.Source());
    viewer = &engine.ActiveScene().CreateObject("ReplayViewer").AddComponent<ReplayViewer>(
        track, std::vector<ReplayLap>{{"Gold", gold}, {"Silver", silver}});
    camera = &engine.ActiveScene().CreateObject("ReplayCamera").AddComponent<ReplayCamera>(viewer);
    // A frame of no length lets OnStart make the cars, which CarAt needs, while the clock stays at
    // 0.
    engine.Frame(0);
  }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  Vector3 CarAt(std::size_t i) const { return viewer->Cars().at(i)->transform().Position(); }

  engine::Engine engine;
  std::optional<engine::Input> inputs;
  engine::ScriptedInput* keys = nullptr;
  std::shared_ptr<const Redirar::Track> track = Redirar::LoadTrack(Redirar::DefaultTracksFolder() / "track-01.json");
  CarDataCollection gold = Shipped(ShadowType::Gold), silver = Shipped(ShadowType::Silver);
  ReplayViewer* viewer = nullptr;
  ReplayCamera* camera = nullptr;
};

void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

TEST_F(Viewer, ScrubbingPutsEachCarWhereItsSamplesSay) {
  viewer->Pause();
  // Guards the reads of samples 1500 and 1501 below; an ASSERT ends the test here if the lap is
  // too short.
  ASSERT_GT(gold.list.size(), 2000u);
  const CarData& a = gold.list[1500];
  const CarData& b = gold.list[1501];
  viewer->Scrub(a.raceTime);
  ExpectNear(CarAt(0), a.GetPostion(), "on a sample");
  // Midway in time must be midway in space, since the pose is blended linearly between
  // neighbouring samples.
  viewer->Scrub((a.raceTime + b.raceTime) / 2);
  ExpectNear(CarAt(0), (a.GetPostion() + b.GetPostion()) * 0.5f, "half way between two samples");
  ExpectNear(CarAt(1), GhostPose(silver, (a.raceTime + b.raceTime) / 2).position, "the other lap at the same moment");
  // Paused, the cars stay where the scrub left them.
  Frames(30, 1.0f / 30);
  ExpectNear(CarAt(0), (a.GetPostion() + b.GetPostion()) * 0.5f, "still there");
  // Past either end: the start and the finish pose.
  viewer->Scrub(-5);
  EXPECT_EQ(viewer->Time(), 0);
  // Far past the end, the clock is held to the longest lap's time, which here is silver's.
  viewer->Scrub(1e6f);
  EXPECT_FLOAT_EQ(viewer->Time(), silver.list.back().raceTime) << "the longer lap ends the timeline";
  ExpectNear(CarAt(0), gold.list.back().GetPostion(), "the faster lap waits at its finish");
  // J and L step back and on.
  viewer->Scrub(30);
  keys->TapKey(engine::Key::J);
  engine.Frame(1.0f / 30);
  // 30 less one step of 5 is 25. The viewer is still paused, so the frame itself adds nothing to
  // the clock.
  EXPECT_FLOAT_EQ(viewer->Time(), 25);
}

TEST_F(Viewer, AtTwiceTheSpeedTheLapTakesHalfTheRealTimeEvenWithTheGamePaused) {
  // With the game's time scale at 0, only a clock that runs on unscaled time can reach the end.
  engine.time().timeScale = 0;
  viewer->SetSpeed(2);
  viewer->Scrub(0);
  viewer->Play();
  int frames = 0;
  // The frame limit ends the loop if the viewer never stops by itself.
  while (viewer->Playing() && frames < 100000) {
    engine.Frame(1.0f / 60);
    ++frames;
  }
  // A 60 s lap at x2 would take 30 s, or 1800 frames. The count is of whole frames and the last
  // one may be cut short by the end of the lap, hence a tolerance of one frame.
  EXPECT_NEAR(frames / 60.0f, silver.list.back().raceTime / 2, 1.0f / 60);
  // E and Q go along the speeds, which end at x0.25 and x4.
  auto tap = [&](engine::Key key) {
    keys->TapKey(key);
    // Without the second frame the key would not be seen as released, and the next tap might not
    // count as a new press.
    Frames(2, 1.0f / 60);  // pressed, then let go
  };
  tap(engine::Key::E);
  EXPECT_EQ(viewer->Speed(), 4);
  tap(engine::Key::E);
  EXPECT_EQ(viewer->Speed(), 4);
  // Four presses lead from x4 down to x0.25; the other two check that the speed stays there.
  for (int i = 0; i < 6; ++i) tap(engine::Key::Q);
  EXPECT_EQ(viewer->Speed(), 0.25f);
}

TEST_F(Viewer, TheLiveGapIsTheComparisonsAndTheSplitsMarkTheTimeline) {
  // The same order of arguments as in the viewer's constructor, with the reference second;
  // swapped, the sign of the gap would turn round.
  const Redirar::LapComparison c = Redirar::CompareLaps(silver, gold, *track);
  viewer->Scrub(0);
  EXPECT_FALSE(viewer->Gap(0));
  // By silver's finish gold has reached every point of the track, so Gap reads the last
  // difference, which is the final one.
  viewer->Scrub(silver.list.back().raceTime);
  ASSERT_TRUE(viewer->Gap(1));
  EXPECT_NEAR(*viewer->Gap(1), c.finalDifference, 1e-3f);
  EXPECT_GT(*viewer->Gap(1), 0) << "silver is behind gold";
  ASSERT_EQ(viewer->SplitTimes().size(), c.splits.size());
  // Starts at 1 because each split is compared with the one before it; the reference lap must
  // cross them in order.
  for (std::size_t i = 1; i < viewer->SplitTimes().size(); ++i) EXPECT_GT(viewer->SplitTimes()[i], viewer->SplitTimes()[i - 1]);
}

TEST_F(Viewer, TheFreeCameraFliesOnItsKeysAndCIsTheNextView) {
  EXPECT_EQ(camera->View(), ViewCamera::Chase);
  keys->TapKey(engine::Key::C);
  engine.Frame(1.0f / 30);
  EXPECT_EQ(camera->View(), ViewCamera::Orbit);
  camera->SetView(ViewCamera::Free);
  // Gives the camera a frame in the free view before its start position and direction are noted.
  engine.Frame(1.0f / 30);
  const Vector3 start = camera->transform().Position();
  const Vector3 forward = camera->transform().Forward();
  keys->PressKey(engine::Key::W);
  // Thirty frames of 1/30 s make one second, so the distance flown equals the speed.
  Frames(30, 1.0f / 30);
  keys->ReleaseKey(engine::Key::W);
  const Vector3 flown = camera->transform().Position() - start;
  EXPECT_NEAR(flown.Magnitude(), camera->freeSpeed, 0.5f) << "a second at the free speed";
  // For unit vectors a dot product above 0.99 means within about 8 degrees of each other.
  EXPECT_GT(flown.Normalized().Dot(forward), 0.99f) << "straight on";
  const Vector3 before = camera->transform().Position();
  keys->PressKey(engine::Key::R);
  // Half a second this time, so half the free speed in height.
  Frames(15, 1.0f / 30);
  keys->ReleaseKey(engine::Key::R);
  EXPECT_NEAR(camera->transform().Position().y - before.y, camera->freeSpeed / 2, 0.5f) << "R rises";
}

TEST(ReplayFiles, ARecordNamesItsTrackAndBadLapsAreRefused) {
  const CarDataCollection gold = Shipped(ShadowType::Gold);
  EXPECT_EQ(TrackOfRecord(gold), "track-01");
  EXPECT_EQ(TrackOfRecord(CarDataCollection{}), "");
  auto track = Redirar::LoadTrack(Redirar::DefaultTracksFolder() / "track-01.json");
  // The constructor itself refuses bad laps, so these cases need no engine or scene: no laps, a
  // lap without samples, and five laps where four is the most.
  EXPECT_THROW(ReplayViewer(track, {}), std::invalid_argument);
  EXPECT_THROW(ReplayViewer(track, {{"Empty", CarDataCollection{}}}), std::invalid_argument);
  EXPECT_THROW(ReplayViewer(track, std::vector<ReplayLap>(5, {"Gold", gold})), std::invalid_argument);
  EXPECT_THROW(ReadReplayGhost("/nonexistent/lap.ghost"), std::exception);
}

}  // namespace
}  // namespace Replay
