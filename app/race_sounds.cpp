/*
 * Turns the car's state and the race's events into mixer calls. OnFrame sends the lasting values
 * (volume, engine tone, tyre slip), while beeps and thuds are single shots from the race-start
 * event, a rise in the count of lit lamps, and collisions. The dynamics found in OnStart feed the
 * engine and tyre sounds; a car without them still beeps and thuds.
 */
#include "app/race_sounds.h"

#include <algorithm>
#include <cmath>

#include "app/sound_mixer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "options/engine_options.h"
#include "race/race_start_controller.h"

namespace app {

void RaceSounds::OnStart() {
  dynamics_ = gameObject().GetComponent<Kestrix::Car::CarDynamics>();
  subscriptions_.Add(RaceStartController::onRaceStart, [this] { mixer_.Beep(1320, 0.6f); });
}

void RaceSounds::OnFrame() {
  mixer_.SetVolume(EngineOptions::Current().masterVolume * engine::AudioListener::Heard());
  if (!dynamics_ || engine().time().timeScale <= 0) {
    mixer_.StopEngine();
    mixer_.SetTyreSlip(0);
  } else {
    const Kestrix::Car::Drivetrain& drivetrain = dynamics_->drivetrain();
    mixer_.SetEngine(drivetrain.Rpm(), dynamics_->RawThrottle());
    // Sliding sideways, or wheels spinning faster than the car goes.
    const engine::Vector3 v = dynamics_->Velocity();
    const float sideways = std::abs(v.Dot(transform().Right()));
    const float spin = std::abs(dynamics_->DrivenWheelSpeed() - dynamics_->Speed());
    // The stronger of the two slips counts, each with a silent margin: 4.5 m/s sideways gives (4.5
    // - 1.5) / 6 = 0.5, as does 8 m/s of wheelspin.
    mixer_.SetTyreSlip(std::clamp(std::max((sideways - 1.5f) / 6.0f, (spin - 3.0f) / 10.0f), 0.0f, 1.0f));
  }
  int lit = 0;
  for (const StartLight* light : scene().FindComponents<StartLight>())
    if (light->IsOn()) ++lit;
  // Lamps going out only lower the stored count, so the next light sequence beeps again.
  if (lit > lightsOn_) mixer_.Beep(660, 0.2f);
  lightsOn_ = lit;
}

void RaceSounds::OnCollisionEnter(const engine::Collision& collision) {
  // Only the speed along the contact normal counts, so scraping along a wall stays quiet; 7.5 m/s
  // gives strength 0.5.
  const float speed = std::abs(collision.relativeVelocity.Dot(collision.normal));
  if (speed > 1.0f) mixer_.Hit(std::min(speed / 15.0f, 1.0f));
}

void RaceSounds::OnDisable() {
  mixer_.StopEngine();
  mixer_.SetTyreSlip(0);
}

void RaceSounds::OnDestroy() { subscriptions_.Clear(); }

}  // namespace app
