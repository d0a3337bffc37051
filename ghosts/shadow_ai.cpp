#include "ghosts/shadow_ai.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "race/checkpoint_controller.h"
#include "race/race_time_controller.h"

void ShadowAI::OnEnable() {
  subscriptions_.Add(FinishLineController::onFinished, [this](const LapResult&) { Remove(); });
}

void ShadowAI::OnStart() {
  if (engine::GameObject* manager = scene().Find("RaceTimeManager"))
    raceTime = manager->GetComponent<RaceTimeController>();
  if (data.GetLength() < 2) {
    Remove();
    return;
  }
  data.ResetIndex();
  const CarData& start = data.StartPosition();
  transform().SetPosition(start.GetPostion());
  transform().SetRotation(start.GetRotation());
  prev = start;
  // The first sample is the start pose again; the second is the first to head for.
  next = data.GetNextData();
}

void ShadowAI::OnFrame() {
  if (removed_ || !raceTime || !raceTime->IsTimeRunning()) return;
  now = raceTime->ActualTime();
  while (next.raceTime < now && data.NextDataExists()) {
    prev = next;
    next = data.GetNextData();
  }
  const float span = next.raceTime - prev.raceTime;
  // Two keys of one frame share a time (the start pose and the first sample both carry
  // 0): the later one is where the car is.
  t = span > 0 ? engine::Clamp01((now - prev.raceTime) / span) : 1.0f;
  transform().SetPosition(engine::Vector3::Lerp(prev.GetPostion(), next.GetPostion(), t));
  transform().SetRotation(engine::Quaternion::Lerp(prev.GetRotation(), next.GetRotation(), t));
  if (next.raceTime < now && !data.NextDataExists()) Remove();
}

void ShadowAI::Remove() {
  if (removed_) return;
  removed_ = true;
  engine().Destroy(gameObject());
}
