/*
 * Links a track's checkpoints into a chain and turns the car's contact with the active one into a
 * split or a finish. At start the manager sorts the tagged objects by position, activates the
 * first and gives each its successor; after that every accepted split hands activation on. Splits
 * and finish line share one gate, Accept.
 */
#include "race/checkpoint_controller.h"

#include <algorithm>

#include "engine/scene.h"
#include "race/draw_time.h"
#include "model/race_records.h"
#include "race/race_time_controller.h"

namespace {
CheckpointController* CheckpointOf(const engine::GameObject& object) {
  return object.GetComponent<CheckpointController>();
}
}  // namespace

void CheckpointController::ActivateNextCheckpoint() {
  // The last checkpoint in the chain has no successor.
  if (!next_) return;
  if (auto* next = CheckpointOf(*next_)) next->IsActive(true);
}

void CheckpointController::OnStart() {
  isActive_ = false;
  isPassed_ = false;
}

bool CheckpointController::Accept(const engine::TriggerContact& contact) {
  // Passing does not clear isActive_, so isPassed_ is what stops a second contact from counting
  // again.
  if (contact.tag != kCarColliderTag || !isActive_ || isPassed_) return false;
  isPassed_ = true;
  return true;
}

// The base start is not called, so an activation already made by the manager is kept.
void GapController::OnStart() { raceTimeManager_ = scene().FindWithTag("TimeManager"); }

void GapController::OnTriggerEnter(const engine::TriggerContact& contact) {
  if (!Accept(contact)) return;
  ActivateNextCheckpoint();
  // The clock moves per frame, so a split is the value of the last frame update.
  const float seconds = clock_.ActualTime();
  if (raceTimeManager_)
    if (auto* display = raceTimeManager_->GetComponent<DrawGapTime>()) display->DrawTime(seconds, position);
  clock_.Records().ActualStats().SetGapTime(position, seconds);
  if (OnTriggered.HasHandlers()) OnTriggered.Invoke();
}

void FinishLineController::OnTriggerEnter(const engine::TriggerContact& contact) {
  if (!Accept(contact)) return;
  const LapResult lap = clock_.Finish();
  if (onFinished.HasHandlers()) onFinished.Invoke(lap);
}

int CheckpointComparer::Compare(const engine::GameObject& a, const engine::GameObject& b) const {
  const auto* ca = CheckpointOf(a);
  const auto* cb = CheckpointOf(b);
  // An object without a controller counts as position 0. Positions 3 and 1 give 2, so the first
  // sorts after the second.
  return (ca ? ca->position : 0) - (cb ? cb->position : 0);
}

void CheckpointManager::OnStart() {
  checkpoints = scene().FindAllWithTag(kCheckpointTag);
  std::stable_sort(checkpoints.begin(), checkpoints.end(), CheckpointComparer{});
  if (checkpoints.empty()) return;
  // The checkpoints' own start (which clears their flags) may run after ours; they run
  // first because the track builder creates them before the manager.
  if (auto* first = CheckpointOf(*checkpoints.front())) first->IsActive(true);
  // With three checkpoints this links 0 to 1 and 1 to 2; the last keeps its null successor.
  for (std::size_t i = 0; i + 1 < checkpoints.size(); ++i)
    if (auto* c = CheckpointOf(*checkpoints[i])) c->NextCheckpoint(checkpoints[i + 1]);
}
