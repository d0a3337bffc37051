/*
 * Tests of ghost playback from stored recording to shadow car: which shadows a race gets, how they
 * follow the clock, when they hide, fade and leave, how downloaded ghosts are decoded, how the car
 * brakes itself after the finish, and how the ghost popup edits its flags. Most tests build a
 * Race, fill its store and shipped content, and then let the shadow manager start on a frame of
 * length zero. From there they move the clock, the objects or the finish event by hand and advance
 * the engine frame by frame before looking at the result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/test_support.h"
#include "engine/ui/toggle.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "ghosts/car_data_collector.h"
#include "ghosts/ghost_decoder.h"
#include "ghosts/ghost_look.h"
#include "ghosts/ghosts_popup.h"
#include "ghosts/shadow_ai.h"
#include "ghosts/shadow_cars_manager.h"
#include "ghosts/shadows_visibility.h"
#include "ghosts/stop_ai.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"
#include "progress/trophy_ghosts.h"
#include "race/checkpoint_controller.h"
#include "race/race_time_controller.h"
#include "saves/base64.h"
#include "saves/format_errors.h"
#include "saves/ghost_file.h"
#include "saves/object_record.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using engine::test_support::ScopedEnv;
using engine::test_support::TempDir;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr const char* kRound = "track-fixture";

CarData Sample(float time, Vector3 position, float yaw = 0) {
  CarData sample;
  sample.raceTime = time;
  sample.SetPosition(position);
  sample.SetRotation(Quaternion::Euler(0, yaw, 0));
  return sample;
}

// A straight run along z ending at `end` seconds; the first sample is the start pose.
CarDataCollection Ghost(float end, float lane = 0) {
  // Ghost(50) gives eleven samples 5 s and 8 units apart, the last at 50 s and z 80. A different
  // lane shifts the whole run along x, which keeps two ghosts apart in one scene.
  CarDataCollection ghost;
  for (int i = 0; i <= 10; ++i) ghost.AddData(Sample(end * i / 10, {lane, 0, 8.0f * i}));
  ghost.StartPosition(ghost.list.front());
  return ghost;
}

// A track list that knows one scene and throws for the others. Its trophy times fall from bronze
// at 60 s to platinum at 44 s, so a best of 50 s has beaten silver's 52 and has gold's 48 next.
class OneTrack : public TracksList {
 public:
  TrackData getTrackByScene(const std::string& scene) const override {
    if (scene != kRound) throw UnknownTrackScene(scene);
    TrackData track;
    track.scene = kRound;
    track.trophyTimes = TrackTrophyTimes(60, 52, 48, 44);
    return track;
  }
};

// A track scene of a process: the store in a scratch directory, shipped content in
// another, the race clock and the recorder, and a shadow manager not yet started.
struct Race {
  // The settings are a single shared instance, so each Race points them at its own scratch
  // directory, player and round before it creates anything that reads them. The recorder gets a
  // save callback that does nothing, because these tests put ghosts in the store themselves.
  Race() {
    settings().SetDataDirectory(data.path());
    settings().SetProfileId("player-1");
    settings().SetRound(Round(kRound));
    engine::Scene& scene = engine.ActiveScene();
    engine::GameObject& manager = scene.CreateObject("RaceTimeManager");
    clock = &manager.AddComponent<RaceTimeController>(settings());
    car = &scene.CreateObject("Redirar");
    collector = &manager.AddComponent<CarDataCollector>(*clock, car, kRound, [](const CarDataCollection&) {});
  }
  GameSettings& settings() { return GameSettings::GetInstance(); }

  // The ghost comes by value, so naming it for its round and shadow type leaves the caller's copy
  // unnamed. The same recording can therefore be stored under several types.
  void Store(ShadowType type, CarDataCollection ghost) {
    ghost.SetCollectionId(kRound, ShadowTypeTranslation::Translate(type));
    settings().save(ghost);
  }
  // Writes the ghost as an object record at the trophy's resource path inside the scratch content
  // directory. The lambda is called on the spot to turn the record's bytes into the string that
  // WriteFile takes.
  void Ship(ShadowType type, const CarDataCollection& ghost) {
    engine::test_support::WriteFile(content.path() / TrophyGhostResource(kRound, type), [&] {
      const auto bytes = Kestrix::Saves::WriteObjectRecord(ghost);
      return std::string(bytes.begin(), bytes.end());
    }());
  }
  void Best(float seconds) {
    Statistic best(kRound);
    best.RoundTime = seconds;
    settings().Stats(best);
  }
  // Call this after Store, Ship and Best: the flags are set first, then the frame makes the
  // manager start and choose its shadows from what is there by then. It also sets the pointer that
  // Labels reads, so Labels needs this call or a manual assignment before it.
  ShadowCarsManager& Shadows(std::uint8_t ghosts) {
    settings().Gameplay(GameplayOptions(CameraPosition::firstPerson, ghosts));
    shadows =
        &engine.ActiveScene().CreateObject("Shadows").AddComponent<ShadowCarsManager>(collector, &tracks, &settings());
    engine.Frame(0);  // the manager starts and spawns
    return *shadows;
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (ShadowCar* car : shadows->ShadowCars()) labels.push_back(car->label);
    return labels;
  }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }

  // The order of these members matters. The environment variable takes its value from the content
  // directory, which must already exist, and since members are destroyed in reverse, the engine
  // and its objects go before the variable and both directories do.
  TempDir data;
  TempDir content;
  ScopedEnv contentDir{"REDIRAR_CONTENT_DIR", content.path().string()};
  engine::Engine engine;
  OneTrack tracks;
  RaceTimeController* clock;
  engine::GameObject* car;
  CarDataCollector* collector;
  ShadowCarsManager* shadows = nullptr;
};

// Runs the table below, one Race per row, and compares the labels in order, so a row checks both
// which shadows appear and the sequence in which the manager lists them.
TEST(ShadowCarsManager, ChoosesTheShadowsTheGhostSettingAsksFor) {
  struct Case {
    const char* name;
    std::uint8_t ghosts;
    float player, world, national;  // stored ghosts' end times; 0: not stored
    float best;                     // the stored best time
    std::vector<std::string> labels;
  };
  // A stored record ghost is dropped when its end time equals one that is already shown: a player
  // at 45 s with a world record of 45 s sees no world shadow, and a national record of 45 s gives
  // way to the world's. The trophy follows the best time: 50 s leads to gold at 48, 45 s leads to
  // platinum at 44, and 43 s has none left to chase.
  const std::vector<Case> cases = {
      {"all, best between silver and gold",
       GhostSetting::initial,
       50,
       45,
       47,
       50,
       {"Your best", "World record", "National record", "Gold"}},
      {"personal best only", GhostSetting::personalBest, 50, 45, 47, 50, {"Your best"}},
      {"next trophy only", GhostSetting::nextTrophy, 50, 45, 47, 50, {"Gold"}},
      {"off", GhostSetting::off, 50, 45, 47, 50, {}},
      {"player holds the world record",
       GhostSetting::initial,
       45,
       45,
       47,
       45,
       {"Your best", "National record", "Platinum"}},
      {"player holds both records",
       GhostSetting::personalBest | GhostSetting::worldRank | GhostSetting::nationalRank,
       45,
       45,
       45,
       45,
       {"Your best"}},
      {"national equals world", GhostSetting::worldRank | GhostSetting::nationalRank, 50, 45, 45, 50, {"World record"}},
      {"every trophy won", GhostSetting::nextTrophy, 43, 0, 0, 43, {}},
      {"nothing stored, next is bronze and not shipped", GhostSetting::initial, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Race for each row gives it an empty store, so ghosts and best times from the row
    // before cannot add shadows to this one.
    Race race;
    if (c.player > 0) race.Store(ShadowType::PlayerBest, Ghost(c.player));
    if (c.world > 0) race.Store(ShadowType::WorldBest, Ghost(c.world));
    if (c.national > 0) race.Store(ShadowType::NationalBest, Ghost(c.national));
    // Bronze is left out on purpose. With no best time the next trophy is bronze, and the last row
    // expects no shadow when its ghost is not there.
    for (ShadowType trophy : {ShadowType::Silver, ShadowType::Gold, ShadowType::Platinum}) race.Ship(trophy, Ghost(50));
    race.Best(c.best);
    race.Shadows(c.ghosts);
    EXPECT_THAT(race.Labels(), ElementsAreArray(c.labels));
  }
}

// The callback notes which decal each shadow was given, keyed by label. The two decals differ, so
// swapped looks would fail the comparison, and since the whole map is compared, a call for the
// player's own shadow would fail it too.
TEST(ShadowCarsManager, TheRecordsShadowsWearTheirOwnersLooksAndThePlayersOwnDoesNot) {
  Race race;
  race.Store(ShadowType::PlayerBest, Ghost(50));
  race.Store(ShadowType::WorldBest, Ghost(45));
  race.Store(ShadowType::NationalBest, Ghost(47));
  race.Best(50);
  Redirar::SkinsRequestData world, national;
  world.car_body = {8, {5}, 1};
  national.car_body = {9, {13, 14, 14}, 1};
  Redirar::SaveGhostLook(kRound, ShadowType::WorldBest, world);
  Redirar::SaveGhostLook(kRound, ShadowType::NationalBest, national);
  std::map<std::string, std::uint32_t> worn;  // shadow label -> body decal
  ShadowCarsManager::Models models;
  models.wearLook = [&](engine::GameObject& car, const Redirar::SkinsRequestData& look) {
    worn[car.GetComponent<ShadowCar>()->label] = look.car_body.decal;
  };
  // The manager is built here by hand because the models, with their callback, have to be handed
  // over at construction, and the Shadows helper passes none. The looks must be stored before the
  // frame that spawns the cars.
  race.settings().Gameplay(GameplayOptions(CameraPosition::firstPerson, GhostSetting::initial));
  race.engine.ActiveScene().CreateObject("Shadows").AddComponent<ShadowCarsManager>(race.collector, &race.tracks,
                                                                                   &race.settings(), std::move(models));
  race.engine.Frame(0);
  EXPECT_EQ(worn, (std::map<std::string, std::uint32_t>{{"World record", 8}, {"National record", 9}}));
}

// With a best of 50 s the manager tries gold by itself at the start and finds four bytes that are
// no record. The test then asks for the same shadow directly, so both the automatic and the
// explicit way have to end without a car and without an exception.
TEST(ShadowCarsManager, AShippedTrophyGhostThatCannotBeReadGivesNoShadow) {
  Race race;
  engine::test_support::WriteFile(race.content.path() / TrophyGhostResource(kRound, ShadowType::Gold), "KXT?");
  race.Best(50);
  // The call to Shadows is evaluated before the arguments of AddShadowToRace, a rule since C++17.
  // That is why race.shadows, null until then, can be used inside the argument list.
  EXPECT_EQ(race.Shadows(GhostSetting::nextTrophy).AddShadowToRace(ShadowType::Gold, race.shadows->models.gold),
            nullptr);
  EXPECT_THAT(race.Labels(), ElementsAre());
}

// The samples are unevenly spaced in time and distance, so a shadow that moved at a constant speed
// or counted samples instead of reading the clock would miss the expected positions.
TEST(ShadowAI, FollowsTheClockBetweenSamplesAndJumpsWithAPenalty) {
  Race race;
  CarDataCollection ghost;
  ghost.AddData(Sample(0, {0, 0, 0}));
  ghost.AddData(Sample(0.5f, {0, 0, 5}));
  ghost.AddData(Sample(1.5f, {0, 0, 25}, 90));
  ghost.AddData(Sample(2.0f, {0, 0, 30}, 90));
  ghost.AddData(Sample(3.0f, {0, 0, 40}, 90));
  ghost.StartPosition(Sample(0, {0, 0, 0}));
  race.Store(ShadowType::PlayerBest, ghost);
  race.Shadows(GhostSetting::personalBest);
  ShadowCar* car = race.shadows->ShadowCars().at(0);
  auto z = [&] { return car->transform().Position().z; };

  // Two and a half seconds of engine time pass here, longer than most of the recording, yet
  // nothing moves because only the race clock drives the shadow.
  race.Frames(10, 0.25f);  // lights not out yet: it waits on the start pose
  EXPECT_EQ(z(), 0);
  race.clock->StartTime();
  race.engine.Frame(0.25f);  // 0.25 s: halfway from the start pose to the 0.5 s sample
  EXPECT_FLOAT_EQ(z(), 2.5f);
  // The clock reaches 0.75 s, and (0.75 - 0.5) / (1.5 - 0.5) = 0.25 of the interval. Position is 5
  // + 0.25 * 20 = 10, and the turn is a quarter of 90 degrees, 22.5.
  race.engine.Frame(0.25f);
  race.engine.Frame(0.25f);  // 0.75 s: a quarter of the way to the 1.5 s sample, turning
  EXPECT_FLOAT_EQ(z(), 10.0f);
  EXPECT_NEAR(car->transform().EulerAngles().y, 22.5f, 1.0f);  // a normalised blend turns a little unevenly

  // The clock goes from 0.75 s to 1.75 s with the penalty and to 2.0 s with the frame. The shadow
  // has to skip the sample at 1.5 s in one go, not step to the next one.
  race.clock->OnPenalty();   // the player's second moves the shadow a second on
  race.engine.Frame(0.25f);  // 2.0 s: exactly on a sample
  EXPECT_FLOAT_EQ(z(), 30.0f);
  EXPECT_NEAR(car->transform().EulerAngles().y, 90.0f, 0.01f);

  race.clock->StopTime();  // paused or stopped: it stays
  race.Frames(4, 0.25f);
  EXPECT_FLOAT_EQ(z(), 30.0f);
  race.clock->StartTime();
  // Time resumes from the 2.0 s at which it was stopped: 2.5 s lies halfway between z 30 and z 40.
  race.engine.Frame(0.5f);  // 2.5 s
  EXPECT_FLOAT_EQ(z(), 35.0f);
  race.engine.Frame(0.5f);  // 3.0 s: on the last sample, still racing
  ASSERT_EQ(race.shadows->ShadowCars().size(), 1u);
  race.engine.Frame(0.02f);  // past its last sample: the shadow is gone
  EXPECT_THAT(race.shadows->ShadowCars(), ElementsAre());
}

// Covers two recordings that leave nothing to interpolate at the start: two keys with the same
// time, where the interval has length zero, and a ghost with a single sample, which has no
// interval at all.
TEST(ShadowAI, KeysOfOneFrameAndShortGhostsAreHandledAtTheStart) {
  Race race;
  CarDataCollection sameFrame;  // the start pose and the first sample share race time 0
  sameFrame.AddData(Sample(0, {0, 0, 0}));
  sameFrame.AddData(Sample(0, {0, 0, 0.1f}));
  sameFrame.AddData(Sample(1, {0, 0, 10}));
  sameFrame.StartPosition(sameFrame.list.front());
  race.Store(ShadowType::PlayerBest, sameFrame);
  CarDataCollection single;
  single.AddData(Sample(0, {3, 0, 0}));
  race.Store(ShadowType::WorldBest, single);
  race.Shadows(GhostSetting::personalBest | GhostSetting::worldRank);
  race.clock->StartTime();
  race.engine.Frame(0);  // the clock reads 0
  // The one-sample ghost removed itself; the other stands on its first sample.
  ASSERT_EQ(race.shadows->ShadowCars().size(), 1u);
  const Vector3 p = race.shadows->ShadowCars()[0]->transform().Position();
  // Of the two keys at time 0 the later one counts, so the blend factor is a full 1 and z is 0.1
  // instead of a division by zero.
  EXPECT_FLOAT_EQ(p.z, 0.1f);
  EXPECT_FLOAT_EQ(race.shadows->ShadowCars()[0]->gameObject().GetComponent<ShadowAI>()->T(), 1.0f);
}

// The camera stands 2.5 units down the track. After 0.02 s the player's ghost is still almost at
// the origin and so within the hiding distance of 3, while the world ghost, 10 units to the side,
// is well outside it. Moving the camera to z -5 puts the first one beyond 3 as well.
TEST(ShadowAI, EveryShadowLeavesAtTheFinishAndTheCloseOnesAreHidden) {
  Race race;
  race.Store(ShadowType::PlayerBest, Ghost(50, 0));
  race.Store(ShadowType::WorldBest, Ghost(45, 10));
  race.Shadows(GhostSetting::personalBest | GhostSetting::worldRank);
  auto& camera = race.engine.ActiveScene().CreateObject("Camera");
  camera.transform().SetPosition({0, 0, 2.5f});
  camera.AddComponent<ShadowsVisibilityBehaviour>(race.shadows);
  race.clock->StartTime();
  race.engine.Frame(0.02f);
  std::vector<ShadowCar*> cars = race.shadows->ShadowCars();
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_FALSE(cars[0]->Rendered());  // 2.5 units from the camera
  EXPECT_TRUE(cars[1]->Rendered());
  camera.transform().SetPosition({0, 0, -5});
  race.engine.Frame(0.02f);
  EXPECT_TRUE(cars[0]->Rendered());

  // The finish event is invoked directly, without a car crossing a line. A frame follows before
  // the check, and the manager's object must then have no children left, so the cars are gone from
  // the scene as well as from the list.
  FinishLineController::onFinished.Invoke(LapResult{});
  race.engine.Frame(0.02f);
  EXPECT_THAT(race.shadows->ShadowCars(), ElementsAre());
  EXPECT_EQ(race.engine.ActiveScene().Find("Shadows")->ChildCount(), 0u);
}

// The clock is never started, so the shadow stays on its start pose and only the distances change.
// The car begins 100 units away, which leaves the camera alone to decide the three cases.
TEST(ShadowsVisibility, ShadowsFadeInBeyondTheHidingDistanceFromTheCarOrTheCamera) {
  Race race;
  race.Store(ShadowType::PlayerBest, Ghost(50, 0));
  race.Shadows(GhostSetting::personalBest);
  auto& car = race.engine.ActiveScene().CreateObject("Car");
  auto& camera = race.engine.ActiveScene().CreateObject("Camera");
  car.transform().SetPosition({0, 0, 100});
  auto& visibility = car.AddComponent<ShadowsVisibilityBehaviour>(race.shadows);
  visibility.camera = &camera;
  struct Case {
    float cameraZ;
    bool rendered;
    float fade;
  };
  // The shadow waits at the origin; hidden within 3 units, whole from 8 on.
  for (const Case& c : {Case{-2, false, 0}, Case{-5.5f, true, 0.5f}, Case{-20, true, 1}}) {
    // At 5.5 units the fade is (5.5 - 3) / (8 - 3) = 0.5. At 2 units the shadow is not drawn at
    // all, and at 20 it is held at 1.
    camera.transform().SetPosition({0, 0, c.cameraZ});
    race.engine.Frame(0.02f);
    ShadowCar* shadow = race.shadows->ShadowCars().at(0);
    EXPECT_EQ(shadow->Rendered(), c.rendered) << c.cameraZ;
    EXPECT_NEAR(shadow->fade, c.fade, 1e-4f) << c.cameraZ;
  }
  // The car counts as much as the camera: a shadow on the grid inside the player's car.
  car.transform().SetPosition({0, 0, 1});
  race.engine.Frame(0.02f);
  EXPECT_FALSE(race.shadows->ShadowCars().at(0)->Rendered());
}

// Player 7 is the local one and gets no shadow despite having a ghost, and Bo has no ghost to
// drive one, which leaves Ana.
TEST(ShadowCarsManager, MultiplayerShadowsAreTheOtherPlayersWithAGhost) {
  Race race;
  ShadowCarsManager& shadows = race.engine.ActiveScene().CreateObject("Shadows").AddComponent<ShadowCarsManager>(
      race.collector, &race.tracks, &race.settings(), ShadowCarsManager::Models{}, true);
  shadows.SpawnMultiplayerGhosts(
      {{7, "me", "Flags/pt", Ghost(40)}, {8, "Ana", "Flags/es", Ghost(41)}, {9, "Bo", "Flags/se", std::nullopt}}, 7);
  race.engine.Frame(0);
  race.shadows = &shadows;
  EXPECT_THAT(race.Labels(), ElementsAre("Ana"));
  auto* ana = dynamic_cast<MultiplayerShadowCar*>(shadows.ShadowCars().at(0));
  ASSERT_NE(ana, nullptr);
  EXPECT_EQ(ana->flag, "Flags/es");
  ana->Toggle(false);
  EXPECT_FALSE(ana->NicknameShown());
  shadows.DespawnMultiplayerGhosts();
  // Despawning switches the object off at once, with no frame in between, and the pointer taken
  // earlier is still used to see it.
  EXPECT_FALSE(ana->gameObject().ActiveSelf());
}

// The same ghost is sent through both encodings. The file form is compared with a tolerance
// because its deltas are rounded, the plain form for exact equality. LastBytes must hold the
// decoded Base64 of the latest call.
TEST(GhostDecoder, ReadsAGhostFileAndFallsBackToThePlainEncoding) {
  engine::Engine engine;
  auto& decoder = engine.ActiveScene().CreateObject("Loader").AddComponent<GhostDecoderBehaviour>();
  CarDataCollection ghost = Ghost(42);
  Kestrix::Saves::GhostFile file(ghost, Kestrix::Saves::GhostFileCompression::LZ4);
  const std::string asFile =
      Kestrix::Saves::EncodeBase64(Kestrix::Saves::GhostFileSerializer::Default().serialize(file));
  const CarDataCollection fromFile = decoder.Decode(asFile);
  ASSERT_EQ(fromFile.GetLength(), ghost.GetLength());
  EXPECT_NEAR(fromFile.list.back().position.z, 80.0f, 1e-5f);  // delta encoding rounds to micro-units

  const std::string asPlain =
      Kestrix::Saves::EncodeBase64(Kestrix::Saves::CarDataCollectionSerializer().serialize(ghost));
  EXPECT_EQ(decoder.Decode(asPlain).list, ghost.list);  // exact floats
  EXPECT_EQ(decoder.LastBytes(), Kestrix::Saves::DecodeBase64(asPlain));

  // A damaged file is not a plain ghost either: the plain reading's error reaches the caller.
  Kestrix::Saves::Bytes damaged = Kestrix::Saves::DecodeBase64(asFile);
  // Inverting one byte spoils the file without touching the Base64 layer, so the failure comes
  // from reading the contents. The second text fails earlier, in the Base64 decoding, with the
  // same error type.
  damaged[30] ^= 0xff;
  EXPECT_THROW(decoder.Decode(Kestrix::Saves::EncodeBase64(damaged)), Kestrix::Saves::ReadError);
  EXPECT_THROW(decoder.Decode("not base64!"), Kestrix::Saves::ReadError);
}

TEST(StopAI, TakesTheCarOverAtTheFinishAndBrakes) {
  engine::Engine engine;
  engine::Scene& scene = engine.ActiveScene();
  scene.SetPhysics(std::make_unique<engine::PhysicsWorld>());
  // Four corners and two triangles make a flat square of 2000 units a side, ample for a car that
  // drives for eight seconds.
  scene.CreateObject("Ground").AddComponent<engine::Collider>(engine::ColliderShape::Mesh(
      {{-1000, 0, -1000}, {1000, 0, -1000}, {1000, 0, 1000}, {-1000, 0, 1000}}, {0, 2, 1, 0, 3, 2}));
  engine::GameObject& car = scene.CreateObject("Redirar");
  car.transform().SetPosition({0, 0.36f, 0});
  auto& dynamics = Kestrix::Car::AssembleCar(car);
  // A driver that holds full throttle and never steers or brakes. It hands back the current gear,
  // so it asks for no shift, and it reports the mode "axis" under which SetController picks it
  // below.
  struct Flat : Kestrix::Car::CarController {
    std::string Mode() const override { return "axis"; }
    void GetInput(float& throttle, float& brake, float& steer, float& handbrake, float& clutch, bool& start,
                  int& gear) override {
      throttle = 1;
      brake = steer = handbrake = clutch = 0;
      start = false;
      gear = CurrentGear();
    }
  };
  car.AddComponent<Flat>();
  auto& stop = car.AddComponent<StopAI>();
  dynamics.SetController("axis");
  // Two seconds of full throttle. The speed check guards the rest of the test: a car that never
  // moved would pass the standstill check at the end for the wrong reason.
  for (int i = 0; i < 100; ++i) engine.Frame(0.02f);
  ASSERT_GT(dynamics.Speed(), 5.0f);

  FinishLineController::onFinished.Invoke(LapResult{});
  EXPECT_EQ(dynamics.ControllerMode(), "ai");
  EXPECT_EQ(car.GetComponent<Kestrix::Car::AICarController>()->Driver(), &stop);
  // With automatic reverse left on, a brake still held at standstill could become a drive
  // backwards, so the takeover has to switch it off.
  EXPECT_FALSE(dynamics.drivetrain().automaticReverse);
  // Six seconds of braking, after which the brake is still fully applied and the throttle closed.
  for (int i = 0; i < 300; ++i) engine.Frame(0.02f);
  EXPECT_EQ(dynamics.RawBrake(), 1);
  EXPECT_EQ(dynamics.RawThrottle(), 0);
  EXPECT_NEAR(dynamics.Speed(), 0.0f, 0.05f);  // and it never backs away
}

TEST(GhostsPopup, EditsACopyOfTheFlagsAndStoresThemOnClose) {
  Race race;
  race.settings().Gameplay(GameplayOptions(CameraPosition::behindVehicle, GhostSetting::initial));
  engine::GameObject& canvas = race.engine.ActiveScene().CreateObject("Canvas");
  GhostsPopupBehaviour& popup = GhostsPopupTemplate(race.engine.ActiveScene(), canvas, &race.settings());
  EXPECT_FALSE(popup.gameObject().ActiveSelf());

  ASSERT_TRUE(GhostSetting(GhostSetting::initial).IsSet(GhostSetting::personalBest));
  popup.Open(TrackTime::createEmpty());
  EXPECT_TRUE(popup.gameObject().ActiveInHierarchy());
  EXPECT_TRUE(popup.overlay->ActiveSelf()) << "the popup dims what is behind it";
  // No best, no own ghost to race: unticked, greyed and refused, though its flag stays.
  EXPECT_FALSE(popup.personalBest->Interactable());
  EXPECT_FALSE(popup.personalBest->IsOn());
  EXPECT_EQ(popup.personalBest->State(), engine::SelectionState::Disabled);
  EXPECT_TRUE(popup.personalBestNote->ActiveSelf());
  EXPECT_FALSE(popup.personalBest->Press());
  EXPECT_TRUE(popup.worldRecord->IsOn());
  // Pressing a ticked box unticks it, so these two presses clear the world record and next trophy
  // flags in the popup's copy.
  EXPECT_TRUE(popup.worldRecord->Press());
  EXPECT_TRUE(popup.nextTrophy->Press());
  EXPECT_EQ(race.settings().Gameplay().ghosts, GhostSetting::initial);  // only the copy changed so far
  popup.Close();

  // The personal best flag survives although its box was shown empty: opening sets the tick
  // without notifying, and a disabled box refuses the press, so nothing ever cleared it.
  const std::uint8_t chosen = GhostSetting::personalBest | GhostSetting::nationalRank;
  EXPECT_FALSE(popup.gameObject().ActiveSelf());
  EXPECT_FALSE(popup.overlay->ActiveSelf());
  EXPECT_EQ(race.settings().Gameplay().ghosts, chosen);
  EXPECT_EQ(race.settings().Gameplay().camera, CameraPosition::behindVehicle);
  // Loads the options by their key as well, since the getter alone would not show that closing had
  // saved them.
  const auto stored = race.settings().load<GameplayOptions>("gameplayOptions");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->ghosts, chosen);

  popup.Open(TrackTime(50));  // reopened: the stored flags, and the own ghost can be picked
  EXPECT_TRUE(popup.personalBest->Interactable());
  EXPECT_TRUE(popup.personalBest->IsOn());
  EXPECT_FALSE(popup.personalBestNote->ActiveSelf());
  EXPECT_FALSE(popup.worldRecord->IsOn());
  EXPECT_TRUE(popup.nationalRecord->IsOn());
}

}  // namespace
