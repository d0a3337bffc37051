#pragma once
// Two rules punish the driver. Touching a tyre barrier or the track material costs a
// second per second of contact (the watcher accepts at most one notice a second);
// entering a penalty zone makes the race time invalid.
#include <optional>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "model/track_time.h"

class RaceTimeController;

namespace Penalty {

using PenaltyHandler = std::function<void()>;

class PenaltyWatcher {
 public:
  explicit PenaltyWatcher(float repeatRateSeconds) : repeatRate(Milliseconds::fromFloat(repeatRateSeconds)) {}

  // A notice at `timestamp` seconds of game time calls the handlers unless the last
  // accepted one is less than the repeat rate ago. The timestamp moves even with no handler.
  void notice(float timestamp);
  bool isPenaltyTriggered() const { return lastPenalty.has_value(); }
  void OnPenalty() { penaltyHandler.Invoke(); }

  engine::Event<> penaltyHandler;

 private:
  std::optional<Milliseconds> lastPenalty;
  Milliseconds repeatRate;
};

}  // namespace Penalty

// The materials that cost time, as the engine names a collider's material copy.
inline constexpr const char* kTrackMaterial = "Track (Instance)";
inline constexpr const char* kBarrierMaterial = "Pneu_barrier (Instance)";

// On the player's car: turns contacts with the costly materials into penalties while the
// race runs (from lights out to the finish).
class TrackCollisionPenaltiesBehaviour : public engine::BaseBehaviour {
 public:
  explicit TrackCollisionPenaltiesBehaviour(RaceTimeController* controller)
      : controller(controller), watcher(1.0f) {}

  void startWatching();
  void stopWatching();
  void PenaltyHandler();
  void NoticeWatcher(const std::string& materialName);
  const Penalty::PenaltyWatcher& Watcher() const { return watcher; }

  void OnCollisionEnter(const engine::Collision& collision) override { NoticeWatcher(collision.materialName); }
  void OnCollisionStay(const engine::Collision& collision) override { NoticeWatcher(collision.materialName); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  std::vector<Dependency> Dependencies() const override { return {{"controller", controller != nullptr}}; }

 private:
  RaceTimeController* controller;
  Penalty::PenaltyWatcher watcher;
  engine::Subscriptions raceEvents_;
  std::optional<engine::EventToken> handler_;
};

class PenaltyZoneController : public engine::BaseBehaviour {
 public:
  static inline engine::Event<> onPenaltyZoneTriggered;
  void OnTriggerEnter(const engine::TriggerContact& contact) override;
};

// The HUD's warning after a penalty zone: shown for messageDuration seconds of game time.
// Several entries run side by side and the first to end hides the message.
class PenaltyZoneMessage : public engine::BaseBehaviour {
 public:
  explicit PenaltyZoneMessage(engine::GameObject* warningMessage) : warningMessage(warningMessage) {}
  void ShowMessage();
  float messageDuration = 5;
  engine::GameObject* warningMessage;  // set by the HUD when it places its warning

 protected:
  void OnEnable() override;
  void OnDisable() override;
  std::vector<Dependency> Dependencies() const override { return {{"warningMessage", warningMessage != nullptr}}; }

 private:
  engine::Routine DrawMessage();
  engine::Subscriptions subscriptions_;
};
