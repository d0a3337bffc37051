/*
 * Adds the race to a built track in one pass: first the manager with the clock and time displays,
 * then the HUD that gives those displays their panels, then race components on the marked objects.
 * Components on the manager find one another with GetComponent when they start, so they must share
 * that object. The result is a set of plain pointers into the scene.
 */
#include "race/race_scene.h"

#include <stdexcept>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "race/checkpoint_controller.h"
#include "race/colors.h"
#include "race/draw_time.h"
#include "race/false_start.h"
#include "race/penalties.h"
#include "race/race_hud.h"
#include "race/race_records.h"
#include "race/race_start_controller.h"
#include "race/race_time_controller.h"
#include "scenes/track_markers.h"

namespace {

// Every object of the scene (active or not), depth first.
void ForEachObject(engine::GameObject& o, const std::function<void(engine::GameObject&)>& visit) {
  // The parent's children are being walked while a visit runs, so a visit should add components,
  // not siblings.
  visit(o);
  for (engine::GameObject* child : o.Children()) ForEachObject(*child, visit);
}

engine::Text& CountdownText(engine::Scene& scene, engine::GameObject& hud) {
  engine::GameObject& o = scene.CreateObject("CountDown", &hud);
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.anchoredPosition = {0, 120};
  rect.sizeDelta = {200, 120};
  auto& text = o.AddComponent<engine::Text>();
  text.fontSize = 96;
  text.alignment = engine::TextAnchor::MiddleCenter;
  return text;
}

}  // namespace

// The clock and the start controller keep `records` by reference, so it must outlive the scene. A
// missing car throws before anything is added; a missing finish line throws only after the manager
// and HUD are in the scene.
RaceScene AddRaceToTrackScene(engine::Scene& scene, RaceRecords& records, const RaceSceneOptions& options) {
  RaceScene race;
  race.car = scene.Find("Redirar");
  if (!race.car) throw std::runtime_error("Scene \"" + scene.Name() + "\" has no car \"Redirar\"");

  scene.CreateObject("Palette").AddComponent<Redirar::Colors>();

  engine::GameObject& manager = scene.CreateObject("RaceTimeManager");
  manager.SetTag("TimeManager");
  race.clock = &manager.AddComponent<RaceTimeController>(records);
  // The displays start without a panel; RaceTimesBehaviour fills it in. They belong on the manager
  // because RaceTimeController::OnStart looks for them on its own object.
  auto& drawRace = manager.AddComponent<DrawRaceTime>(nullptr);
  auto& drawBest = manager.AddComponent<DrawBestTime>(nullptr);
  auto& drawGap = manager.AddComponent<DrawGapTime>(nullptr, records);

  race.hud = &CreateHudCanvas(scene, "RaceInterface");
  engine::GameObject& hudRoot = race.hud->gameObject();
  engine::GameObject& panels = scene.CreateObject("RaceTimes", &hudRoot);
  auto& panelsRect = panels.AddComponent<engine::RectTransform>();
  panelsRect.anchorMin = panelsRect.anchorMax = panelsRect.pivot = {0, 1};
  panelsRect.anchoredPosition = {24, -24};
  // The lowest row starts at 72 and is 34 high, so the stack ends at 106, within the 110.
  panelsRect.sizeDelta = {240, 110};
  // The null is diffTimeDrawer: nobody is handed the fourth panel here, but it stays reachable
  // through Panel(3).
  race.times = &panels.AddComponent<RaceTimesBehaviour>(
      RaceTimesData{TimePanelTemplate, &drawBest, &drawRace, &drawGap, nullptr, CollisionWarningTemplate});
  engine::GameObject& zoneWarning = PenaltyZoneWarningTemplate(scene, hudRoot);
  zoneWarning.SetActive(false);
  race.zoneMessage = &hudRoot.AddComponent<PenaltyZoneMessage>(&zoneWarning);
  hudRoot.AddComponent<FalseStartWarning>(&hudRoot, FalseStartWarningTemplate);

  // RaceStartController::OnStart looks for this component on its own object; placed elsewhere, the
  // countdown would not be drawn.
  manager.AddComponent<DrawCountDown>(&CountdownText(scene, hudRoot));
  race.start = &manager.AddComponent<RaceStartController>(records, options.seed);
  race.collector = &manager.AddComponent<CarDataCollector>(race.car, scene.Name(), options.saveGhost);
  race.falseStartRestart = &manager.AddComponent<FalseStartRestart>(options.reload);
  race.checkpoints = &scene.CreateObject("Checkpoints").AddComponent<CheckpointManager>();

  bool finish = false;
  for (engine::GameObject* root : scene.Roots()) {
    ForEachObject(*root, [&](engine::GameObject& o) {
      if (auto* marker = o.GetComponent<Redirar::CheckpointMarker>()) {
        if (marker->finish) {
          finish = true;
          o.AddComponent<FinishLineController>(marker->position);
        } else {
          o.AddComponent<GapController>(marker->position, records);
        }
      }
      // The marker's position becomes the lamp's place in the lighting order, which
      // StartLightComparer sorts by.
      if (auto* lamp = o.GetComponent<Redirar::StartLightMarker>()) o.AddComponent<StartLight>(lamp->position);
      if (o.GetComponent<Redirar::PenaltyZoneMarker>()) o.AddComponent<PenaltyZoneController>();
    });
  }
  if (!finish) throw std::runtime_error("Scene \"" + scene.Name() + "\" has no finish line");
  // Contacts arrive at the object that owns the car's body.
  race.car->AddComponent<TrackCollisionPenaltiesBehaviour>(race.clock);
  return race;
}
