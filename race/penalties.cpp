/*
 * Turns contacts with the track's materials into penalty calls on the race controller and shows a
 * message for penalty zones. A material name passes the filter in NoticeWatcher, then the
 * watcher's rate limit, and reaches the controller through the watcher's event, which is
 * subscribed to from race start until the finish or disabling. Zones use a separate event and do
 * not touch the watcher.
 */
#include "race/penalties.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "race/checkpoint_controller.h"
#include "race/race_start_controller.h"
#include "race/race_time_controller.h"

namespace Penalty {

void PenaltyWatcher::notice(float timestamp) {
  const Milliseconds t = Milliseconds::fromFloat(timestamp);
  // Unsigned arithmetic on purpose: the game clock never runs backwards within a race.
  if (lastPenalty && t.count() - lastPenalty->count() < repeatRate.count()) return;
  if (penaltyHandler.HasHandlers()) penaltyHandler.Invoke();
  lastPenalty = t;
}

}  // namespace Penalty

void TrackCollisionPenaltiesBehaviour::OnEnable() {
  raceEvents_.Add(RaceStartController::onRaceStart, [this] { startWatching(); });
  raceEvents_.Add(FinishLineController::onFinished, [this](const LapResult&) { stopWatching(); });
}

void TrackCollisionPenaltiesBehaviour::OnDisable() {
  raceEvents_.Clear();
  // The handler captures this object, so it must not stay subscribed when the race is left before
  // the finish.
  stopWatching();
}

void TrackCollisionPenaltiesBehaviour::startWatching() {
  // A second subscription would charge one contact twice.
  if (!handler_) handler_ = watcher.penaltyHandler.Subscribe([this] { PenaltyHandler(); });
}

void TrackCollisionPenaltiesBehaviour::stopWatching() {
  if (handler_) watcher.penaltyHandler.Unsubscribe(*handler_);
  handler_.reset();
}

void TrackCollisionPenaltiesBehaviour::PenaltyHandler() {
  if (controller) controller->OnPenalty();
}

void TrackCollisionPenaltiesBehaviour::NoticeWatcher(const std::string& materialName) {
  // Other materials stop here, before they can start or use up the repeat interval.
  if (materialName != kTrackMaterial && materialName != kBarrierMaterial) return;
  watcher.notice(static_cast<float>(engine().time().time));
}

void PenaltyZoneController::OnTriggerEnter(const engine::TriggerContact& contact) {
  if (contact.tag == kCarColliderTag) onPenaltyZoneTriggered.Invoke();
}

void PenaltyZoneMessage::OnEnable() {
  subscriptions_.Add(PenaltyZoneController::onPenaltyZoneTriggered, [this] { ShowMessage(); });
}

void PenaltyZoneMessage::OnDisable() { subscriptions_.Clear(); }

void PenaltyZoneMessage::ShowMessage() { StartRoutine(DrawMessage()); }

engine::Routine PenaltyZoneMessage::DrawMessage() {
  if (warningMessage) warningMessage->SetActive(true);
  co_await engine::WaitSeconds(messageDuration);
  if (warningMessage) warningMessage->SetActive(false);
  co_await engine::NextFrame();
}
