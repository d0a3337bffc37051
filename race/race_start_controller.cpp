/*
 * Runs the start as a countdown: OnStart sorts the lamps and computes the total time, then OnFrame
 * lights them in turn, starts the race and finally measures the reaction time. The car's position
 * at OnStart is the reference for both the false start and the reaction.
 */
#include "race/race_start_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "race/draw_time.h"
#include "model/race_records.h"

namespace {
StartLight* LampOf(const engine::GameObject& o) { return o.GetComponent<StartLight>(); }
}  // namespace

// LoadStartLights searches by this tag, so it must be set before the controller's OnStart.
void StartLight::OnCreate() { gameObject().SetTag(kStartLightTag); }

int StartLightComparer::Compare(const engine::GameObject& a, const engine::GameObject& b) const {
  const auto* la = LampOf(a);
  const auto* lb = LampOf(b);
  return (la ? la->position : 0) - (lb ? lb->position : 0);
}

void RaceStartController::LoadStartLights() {
  startLights = scene().FindAllWithTag(kStartLightTag);
  std::stable_sort(startLights.begin(), startLights.end(), StartLightComparer{});
  actualStartLight = startLights.empty() ? nullptr : startLights.front();
  // Links each lamp to the next; the last keeps a null link, which tells OnFrame that no lamp is
  // left.
  for (std::size_t i = 0; i + 1 < startLights.size(); ++i)
    if (auto* lamp = LampOf(*startLights[i])) lamp->NextStartLight = startLights[i + 1];
}

void RaceStartController::OnStart() {
  countDown = gameObject().GetComponent<DrawCountDown>();
  carCollider = scene().Find("Redirar");
  if (carCollider) startPosition = carCollider->transform().Position();
  LoadStartLights();
  // A forced hold of 0 counts as fixed; only a negative one draws 0.5 to 1.5 seconds.
  lightOffPeriod = forcedHold >= 0 ? forcedHold : std::uniform_real_distribution<float>(0.5f, 1.5f)(random_);
  const float n = static_cast<float>(startLights.size());
  const float l = lightOnPeriod;
  // With five lamps, a 0.1 s period and a 1 s hold this gives 1.6. Lamps light at 1.5, 1.4, 1.3,
  // 1.2 and 1.1, and the race starts at 0.1, one hold after the last.
  countDownTime = l + (lightOffPeriod + l * n);
  nextLightOn = countDownTime - l;
}

bool RaceStartController::CarMoving() const {
  if (!carCollider) return false;
  const engine::Vector3 now = carCollider->transform().Position();
  // Height is ignored: the car settles on its suspension while it waits.
  return std::fabs(now.x - startPosition.x) > allowedStartDiff || std::fabs(now.z - startPosition.z) > allowedStartDiff;
}

void RaceStartController::OnFrame() {
  const float dt = engine().time().deltaTime;
  if (countDownTime > lightOnPeriod) {
    if (CarMoving()) {
      isFalseStart = true;
      onFalseStart.Invoke();
    }
    if (countDownTime <= nextLightOn && actualStartLight) {
      if (auto* lamp = LampOf(*actualStartLight)) {
        lamp->LightOn();
        if (lamp->NextStartLight) {
          actualStartLight = lamp->NextStartLight;
          nextLightOn -= lightOnPeriod;
        } else {
          nextLightOn = 0;
        }
      }
    }
    if (countDown) countDown->DrawTime(countDownTime);
    countDownTime -= dt;
    return;
  }
  if (!isRaceStarted) {
    for (auto* o : startLights)
      if (auto* lamp = LampOf(*o)) lamp->LightOff();
    onRaceStart.Invoke();
    isRaceStarted = true;
    // Returning here keeps this frame's time out of the reaction, which counts from the next
    // frame.
    return;
  }
  if (startReactionCaptured) return;
  startTime += dt;
  if (CarMoving()) {
    startReactionCaptured = true;
    records_.ActualStats().StartReaction = startTime;
  }
}
