#pragma once
// A race scene without a track: the race manager, a car the test moves by hand, three
// split checkpoints and a finish, five lamps and a penalty zone. Contacts are delivered
// by the test the way the physics world delivers them.
#include <memory>

#include "engine/engine.h"
#include "ghosts/car_data_collector.h"
#include "race/checkpoint_controller.h"
#include "race/colors.h"
#include "race/draw_time.h"
#include "engine/ui/canvas.h"
#include "race/race_hud.h"
#include "race/penalties.h"
#include "model/race_records.h"
#include "race/race_start_controller.h"
#include "race/race_time_controller.h"

// Runs queued actions in its next physics step, after everything else's step: the way
// the physics world reports a trigger after that step's samples were taken.
class PhysicsStepInjector : public engine::Component {
 public:
  std::vector<std::function<void()>> queued;

 protected:
  void OnPhysicsStep() override {
    auto run = std::move(queued);
    queued.clear();
    for (auto& action : run) action();
  }
};

struct RaceFixture {
  explicit RaceFixture(float lightOnPeriod = 1.0f, float hold = 0.8f, int lamps = 5, float storedBest = 0) {
    engine::Scene& scene = engine.ActiveScene();
    records.Stats().RoundTime = storedBest;
    palette = &scene.CreateObject("Palette").AddComponent<Redirar::Colors>();
    engine::GameObject& manager = scene.CreateObject("RaceTimeManager");
    manager.SetTag("TimeManager");
    clock = &manager.AddComponent<RaceTimeController>(records);
    drawRace = &manager.AddComponent<DrawRaceTime>(nullptr);
    drawBest = &manager.AddComponent<DrawBestTime>(nullptr);
    drawGap = &manager.AddComponent<DrawGapTime>(nullptr, records);
    auto& hud = CreateHudCanvas(scene, "RaceInterface");
    times = &hud.gameObject().AddComponent<RaceTimesBehaviour>(RaceTimesData{
        TimePanelTemplate, drawBest, drawRace, drawGap, [this](RaceTimeBehaviour& p) { finishPanel = &p; },
        CollisionWarningTemplate});
    car = &scene.CreateObject("Redirar");
    collider = &scene.CreateObject("Body", car);
    collider->SetTag(kCarColliderTag);
    watcher = &collider->AddComponent<TrackCollisionPenaltiesBehaviour>(clock);
    collector = &manager.AddComponent<CarDataCollector>(*clock, car, "track-fixture",
                                                        [this](const CarDataCollection& g) { saved.push_back(g); });
    for (int position : {3, 1, 2}) {  // scene order is not lap order
      engine::GameObject& cp = scene.CreateObject("Split" + std::to_string(position));
      cp.SetTag(kCheckpointTag);
      splits[position] = &cp.AddComponent<GapController>(position, *clock);
    }
    engine::GameObject& finishObject = scene.CreateObject("Finish");
    finishObject.SetTag(kCheckpointTag);
    finish = &finishObject.AddComponent<FinishLineController>(10, *clock);
    zone = &scene.CreateObject("Chicane cut").AddComponent<PenaltyZoneController>();
    for (int i = lamps; i >= 1; --i) this->lamps.push_back(&scene.CreateObject("Lamp").AddComponent<StartLight>(i));
    scene.CreateObject("Checkpoints").AddComponent<CheckpointManager>();
    start = &manager.AddComponent<RaceStartController>(records, 1234u);
    start->lightOnPeriod = lightOnPeriod;
    start->forcedHold = hold;
    injector = &scene.CreateObject("Physics").AddComponent<PhysicsStepInjector>();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  // Runs frames until the lights go out; returns the game time of that frame.
  double RunToLightsOut() {
    while (!start->IsRaceStarted()) engine.Frame(dt);
    return engine.time().time;
  }
  void Enter(CheckpointController& checkpoint, const std::string& tag = kCarColliderTag) {
    checkpoint.OnTriggerEnter({car, tag});
  }
  // Enters the checkpoint within the next physics step.
  void EnterInPhysicsStep(CheckpointController& checkpoint) {
    injector->queued.push_back([this, &checkpoint] { Enter(checkpoint); });
    Frames(1);
  }
  void Touch(const std::string& material) {
    engine::Collision c;
    c.materialName = material;
    watcher->OnCollisionStay(c);
  }

  float dt = 0.02f;
  InMemoryRaceRecords records{"track-fixture"};
  engine::Engine engine;
  RaceTimeController* clock;
  engine::GameObject* car;
  engine::GameObject* collider;
  TrackCollisionPenaltiesBehaviour* watcher;
  CarDataCollector* collector;
  std::map<int, GapController*> splits;
  FinishLineController* finish;
  PenaltyZoneController* zone;
  std::vector<StartLight*> lamps;
  RaceStartController* start;
  PhysicsStepInjector* injector;
  Redirar::Colors* palette;
  DrawRaceTime* drawRace;
  DrawBestTime* drawBest;
  DrawGapTime* drawGap;
  RaceTimesBehaviour* times;
  RaceTimeBehaviour* finishPanel = nullptr;
  std::vector<CarDataCollection> saved;
};
