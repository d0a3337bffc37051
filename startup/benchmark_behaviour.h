#pragma once
// The frame-rate measurements and the graphics preset chosen from them.
//
// At the first launch the start-up scene draws a heavy sky behind its screen for
// `length` seconds and counts the frames (BenchmarkBehaviour); the start-up leaves for the
// main menu only once it is done. The main menu turns the result into a preset once
// (PerformanceSettingsBehaviour): high options for a fast device, the defaults for a
// middling one, low options with a popup saying so for a slow one. The first race is
// measured from lights out (RaceBenchmarkBehaviour) and reported with the preset and
// whether it reached the finish; a game quit before the finish still reports it.
//
// Frames count only while game time passes, so a paused race does not look fast. The
// first frames of the launch measurement are not counted: the renderer builds its
// shaders for the new sky in them, which a race never waits for.
//
// A slow frame gives the game only a capped slice of time, so on a device (or machine)
// under heavy load `length` seconds of game time could take minutes of the player's
// time behind the start-up screen. The launch measurement therefore also ends after
// `realTimeLimit` seconds of real time, and is then judged by the frames it counted in
// the real time they took.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "options/benchmarks.h"
#include "saves/object_store.h"

namespace Tracking {
class Analytics;
}

// What the renderer draws as the launch measurement's load: its sky, then the textured,
// shadowed ground `layers` times over, about what a race frame at the high preset costs.
struct BenchmarkSky {
  int layers = 1;
};

class BenchmarkBehaviour : public engine::BaseBehaviour {
 public:
  explicit BenchmarkBehaviour(Tracking::Analytics* analytics) : analytics_(analytics) {}

  // Frames per second of the measurement so far; 0 before any time passed.
  std::int32_t fps() const;
  bool IsRunning() const { return skyMaterial_ != nullptr; }
  // The sky being drawn while measuring, else nullptr.
  const BenchmarkSky* SkyMaterial() const { return skyMaterial_; }

  float length = 2;          // seconds of game time
  float realTimeLimit = 6;   // real seconds from the start, warm-up frames included
  BenchmarkSky skybox;
  int frames = 0;
  float passedTime = 0;
  Benchmarks results;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Routine Measure();
  Tracking::Analytics* analytics_;
  // The store as the launch found it, before the sign-in chose the player's profile:
  // the next launch looks there again to see whether it still has to measure.
  std::optional<Kestrix::Saves::ObjectStore> launchStore_;
  const BenchmarkSky* skyMaterial_ = nullptr;
  int warmUp_ = 0;
  double countingSince_ = 0;  // real time at the end of the last frame not counted
};

class RaceBenchmarkBehaviour : public engine::BaseBehaviour {
 public:
  explicit RaceBenchmarkBehaviour(Tracking::Analytics* analytics) : analytics_(analytics) {}

  std::int32_t fps() const;
  // On lights out: measures this race when no first race was measured yet.
  void StartMeasure();
  // On the finish of the measured race: records and reports that it was finished.
  void FinishedRace();

  float length = 5;
  int frames = 0;
  float passedTime = 0;
  bool isRunning = false;
  Benchmarks results;

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  engine::Routine Measure();
  Tracking::Analytics* analytics_;
  bool measured_ = false;  // this race is the measured one
  engine::Subscriptions raceEvents_;
};

class InitializedSettingsPopup;

class PerformanceSettingsBehaviour : public engine::BaseBehaviour {
 public:
  explicit PerformanceSettingsBehaviour(InitializedSettingsPopup* popup) : popup(popup) {}

  // A launch measurement of this run waits to become a preset.
  bool IsReady() const;
  void ShowPopup() { InitializeSettings(); }
  // Replaces the options with the preset the measurement calls for, saves them and the
  // record, and clears the waiting measurement. OnClose follows at once, or when the
  // low-settings popup is closed.
  void InitializeSettings();

  std::int32_t defaultSettingsFps = 30;
  std::int32_t highSettingsFps = 50;
  InitializedSettingsPopup* popup;
  Benchmarks results;
  engine::Event<> OnClose;

 protected:
  std::vector<Dependency> Dependencies() const override { return {{"popup", popup != nullptr}}; }
};

// The main menu's popups at its start: the preset choice first, when one is waiting;
// the daily bonus at once when none is, else half a second after the preset's popup closes.
class PopupQueue : public engine::BaseBehaviour {
 public:
  explicit PopupQueue(PerformanceSettingsBehaviour* performance) : performance(performance) {}
  PerformanceSettingsBehaviour* performance;
  // Unset: no daily bonus in this scene.
  std::function<bool()> dailyBonusReady;
  std::function<void()> showDailyBonus;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;

 private:
  void ShowDailyBonusIfReady();
  engine::EventToken closeToken_ = 0;
};

// On quitting: a first race measured but not yet reported (the game quit before its
// finish) is reported with the stored values.
void LogFirstRaceBenchmarkOnQuit(Tracking::Analytics& analytics);
