/*
 * Assembles the HUD from optional templates and projects the track onto the mini map. The map's
 * constructor derives one offset and one scale from the outline, and MapPoint applies the same
 * pair to the car, so both share a frame. OnCreate skips a part whose template is empty and wires
 * the pause button last, once it exists.
 */
#include "scenes/race_interface_behaviour.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "race/penalties.h"
#include "scenes/race_state_machine_behaviour.h"
#include "widgets/ui_builders.h"

namespace Race {

MiniMap::MiniMap(std::vector<engine::Vector2> outline, engine::GameObject* car) : car_(car) {
  // Starting from reversed extremes makes the first point set both corners.
  engine::Vector2 lo{1e30f, 1e30f};
  engine::Vector2 hi{-1e30f, -1e30f};
  for (const auto& p : outline) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  min_ = lo;
  // The longer side sets the scale for both axes. A 200 by 100 outline gives an extent of 200 and
  // offsets of 0 and 50, so its height fills 0.25 to 0.75. The floor of 1 avoids dividing by zero
  // when all points coincide.
  extent_ = std::max({hi.x - lo.x, hi.y - lo.y, 1.0f});
  // Centre the shorter side so the track keeps its proportions.
  scale_ = {(extent_ - (hi.x - lo.x)) / 2, (extent_ - (hi.y - lo.y)) / 2};
  for (const auto& p : outline) outline_.push_back({(p.x - min_.x + scale_.x) / extent_, (p.y - min_.y + scale_.y) / extent_});
}

engine::Vector2 MiniMap::MapPoint(engine::Vector3 world) const {
  // The world's z becomes the map's y. Nothing is clamped, so a car outside the outline's square
  // lands outside 0..1.
  return {(world.x - min_.x + scale_.x) / extent_, (world.z - min_.y + scale_.y) / extent_};
}

void MiniMap::OnLateFrame() {
  if (car_) carPoint_ = MapPoint(car_->transform().Position());
}

engine::GameObject& PauseButtonTemplate(engine::Scene& scene, engine::GameObject& parent) {
  return AddButton(scene, parent, "PauseButton", "II", {1, 1}, {-20, -20}, {64, 64}).gameObject();
}

void RaceInterfaceBehaviour::OnCreate() {
  RaceInterfaceData& d = data_;
  engine::Scene& s = scene();
  if (d.setupCarControls) d.setupCarControls(gameObject());
  if (d.pauseButton) {
    pauseButton_ = &d.pauseButton(s, gameObject());
    pauseButton_->SetActive(true);
  }
  if (d.penaltyZoneWarning && d.penalty) {
    engine::GameObject& warning = d.penaltyZoneWarning(s, gameObject());
    // Hidden before it is handed over, so it does not show from the start.
    warning.SetActive(false);
    d.penalty->warningMessage = &warning;
  }
  if (d.miniMap) {
    miniMap_ = &d.miniMap(s, gameObject());
    miniMap_->SetActive(true);
  }
  // The button goes through the machine's Trigger, so pausing by tap may show an advert.
  if (pauseButton_)
    if (auto* button = pauseButton_->GetComponent<engine::Button>()) {
      // Copied now: a machine put into Data() after creation does not reach the button.
      RaceStateMachineBehaviour* machine = d.raceStateMachine;
      // Replaces the handlers the template brought, so a click does nothing but this trigger.
      button->onClick.ReplaceAll([machine] {
        if (machine) machine->Trigger("PauseRace");
      });
    }
  if (d.multiplayer && d.multiplayerInterface) d.multiplayerInterface(s, gameObject()).SetActive(true);
}

}  // namespace Race
