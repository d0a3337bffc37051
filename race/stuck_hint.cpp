/*
 * Shows a hint when the car has stood still against a barrier for `delay` seconds of a race.
 * OnPhysicsStep derives speed from the change in position, while Noticed records when a contact
 * last happened.
 */
#include "race/stuck_hint.h"

#include "engine/contact.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "race/checkpoint_controller.h"
#include "race/penalties.h"
#include "race/race_start_controller.h"

void StuckHint::OnEnable() {
  raceEvents_.Add(RaceStartController::onRaceStart, [this] {
    Reset();
    racing_ = true;
  });
  raceEvents_.Add(FinishLineController::onFinished, [this](const LapResult&) {
    racing_ = false;
    Show(false);
  });
}

void StuckHint::OnDisable() {
  raceEvents_.Clear();
  racing_ = false;
  Show(false);
}

void StuckHint::Reset() {
  havePosition_ = stopped_ = againstBarrier_ = false;
  // A time this far back keeps the contact checks false until a real contact arrives.
  lastContact_ = -1e9;
  Show(false);
}

bool StuckHint::Shown() const { return hint && hint->ActiveSelf(); }

void StuckHint::Show(bool shown) {
  // Only a change gets past here, so the message is fetched once per showing.
  if (!hint || Shown() == shown) return;
  if (shown && text && message) text->text = message();
  hint->SetActive(shown);
}

void StuckHint::Noticed(const engine::Collision& collision) {
  // The materials that cost time are the ones a car gets stuck on.
  if (collision.materialName == kBarrierMaterial || collision.materialName == kTrackMaterial) lastContact_ = clock_;
}

void StuckHint::OnPhysicsStep() {
  if (!racing_) return;
  const float step = engine().time().fixedDeltaTime;
  clock_ += step;
  const engine::Vector3 at = transform().Position();
  const float speed = havePosition_ ? engine::Vector3::Distance(at, last_) / step : 0;
  last_ = at;
  if (!havePosition_) {
    havePosition_ = true;
    return;
  }
  // Contacts of the last step arrive after this call, so "now" reaches back one step.
  const bool touching = clock_ - lastContact_ <= step * 1.5;
  // Speeds between stoppedSpeed and movingSpeed change nothing, so a slight creep does not restart
  // the wait.
  if (speed < stoppedSpeed) {
    if (!stopped_) {
      stopped_ = true;
      stoppedSince_ = clock_;
      againstBarrier_ = clock_ - lastContact_ <= contactMemory;
    }
    againstBarrier_ = againstBarrier_ || touching;
    if (againstBarrier_ && clock_ - stoppedSince_ >= delay) Show(true);
  } else if (speed > movingSpeed) {
    stopped_ = againstBarrier_ = false;
    Show(false);
  }
}
