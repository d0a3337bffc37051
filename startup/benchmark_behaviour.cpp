/*
 * Measures frame rates at launch and in the first race, and picks graphics options from the launch
 * figure. The stages share the stored "benchmarks" record and two GameSettings fields:
 * performanceFps carries a fresh launch result to the preset choice, and firstRaceFinishedLogged
 * tells the quit handler whether a race report is still owed. In both measurements a routine waits
 * while OnFrame does the counting. The popup queue holds the daily bonus back until the preset
 * choice has closed.
 */
#include "startup/benchmark_behaviour.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "startup/initialized_settings_popup.h"
#include "progress/game_settings.h"
#include "race/checkpoint_controller.h"
#include "race/race_start_controller.h"
#include "services/analytics.h"

namespace {

std::int32_t FramesPerSecond(int frames, float passedTime) {
  // Rounded to nearest: 119 frames in 2 seconds is 59.5 and gives 60. No time passed gives 0
  // instead of a division by zero.
  return passedTime > 0 ? static_cast<std::int32_t>(std::lround(static_cast<float>(frames) / passedTime)) : 0;
}

Benchmarks LoadBenchmarks() {
  return GameSettings::GetInstance().loadFromJson<Benchmarks>("benchmarks").value_or(Benchmarks{});
}

// Frames that pass no game time (a paused race) are not counted.
void Count(const engine::Time& time, int& frames, float& passedTime) {
  if (time.deltaTime <= 0) return;
  ++frames;
  passedTime += time.deltaTime;
}

}  // namespace

std::int32_t BenchmarkBehaviour::fps() const { return FramesPerSecond(frames, passedTime); }

void BenchmarkBehaviour::OnStart() {
  launchStore_ = GameSettings::GetInstance().Store();
  results = LoadBenchmarks();
  // A stored result above zero means an earlier launch has measured already.
  if (results.performance <= 0) StartRoutine(Measure());
}

void BenchmarkBehaviour::OnFrame() {
  // The sky pointer doubles as the running flag: Measure sets it to start the counting and clears
  // it to stop.
  if (!skyMaterial_) return;
  if (warmUp_ > 0) {
    --warmUp_;
    // Moved on with each warm-up frame, so the real-time rate leaves out the time those frames
    // took.
    countingSince_ = engine().time().realtimeSinceStartup;
    return;
  }
  Count(engine().time(), frames, passedTime);
}

engine::Routine BenchmarkBehaviour::Measure() {
  frames = 0;
  passedTime = 0;
  warmUp_ = 2;
  const double startedAt = engine().time().realtimeSinceStartup;
  countingSince_ = startedAt;
  // Counting starts here, so the counters and the warm-up must be set before it.
  skyMaterial_ = &skybox;
  auto realTime = [this] { return engine().time().realtimeSinceStartup; };
  while (passedTime < length && realTime() - startedAt < realTimeLimit) co_await engine::NextFrame();
  if (passedTime < length) {
    // Out of real time: the frames counted so far in the real time they took. A device
    // that drew none at all after its warm-up is as slow as can be measured.
    const double counted = realTime() - countingSince_;
    // For example, 12 frames counted in 5 real seconds give 2.4, stored as 2.
    const double rate = counted > 0 ? frames / counted : 0;
    // At least 1, because 0 reads as not measured: the next launch would measure again and no
    // preset would be chosen from this one.
    results.performance = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(rate)));
    spdlog::info("Frame-rate measurement ended after {:.1f} s of real time: {} frames, {} per second",
                 realTime() - startedAt, frames, results.performance);
  } else {
    results.performance = fps();
  }
  GameSettings& settings = GameSettings::GetInstance();
  settings.saveAsJson(results);
  // Signed in meanwhile, the record went to the player's profile; without a copy where
  // the launch began, every launch would measure again, two seconds behind the screen.
  try {
    // With equal profile ids the save above already reached the launch store. A failure here is
    // only logged, so the steps below still run.
    if (launchStore_ && launchStore_->ProfileId() != settings.Store().ProfileId()) launchStore_->saveAsJson(results);
  } catch (const std::exception& e) {
    spdlog::warn("Could not keep the frame-rate measurement for the next launch: {}", e.what());
  }
  // From here PerformanceSettingsBehaviour::IsReady is true, until a preset has been chosen.
  settings.performanceFps = results.performance;
  if (analytics_) analytics_->LogBenchmark("Performance", results.performance);
  // Cleared last, so IsRunning turns false only after the result is saved and handed on.
  skyMaterial_ = nullptr;
}

std::int32_t RaceBenchmarkBehaviour::fps() const { return FramesPerSecond(frames, passedTime); }

void RaceBenchmarkBehaviour::OnStart() { results = LoadBenchmarks(); }

void RaceBenchmarkBehaviour::OnEnable() {
  raceEvents_.Add(RaceStartController::onRaceStart, [this] { StartMeasure(); });
  raceEvents_.Add(FinishLineController::onFinished, [this](const LapResult&) { FinishedRace(); });
}

void RaceBenchmarkBehaviour::OnDisable() { raceEvents_.Clear(); }

void RaceBenchmarkBehaviour::OnFrame() {
  if (isRunning) Count(engine().time(), frames, passedTime);
}

void RaceBenchmarkBehaviour::StartMeasure() {
  // A second start signal during the measurement would otherwise reset the counters under the
  // running routine.
  if (results.IsFirstRaceMeasured() || isRunning) return;
  measured_ = true;
  StartRoutine(Measure());
}

engine::Routine RaceBenchmarkBehaviour::Measure() {
  frames = 0;
  passedTime = 0;
  // OnFrame counts only while this is set; the loop below ends by the passedTime it adds up.
  isRunning = true;
  while (passedTime < length) co_await engine::NextFrame();
  isRunning = false;
  results.firstRace = fps();
  GameSettings& settings = GameSettings::GetInstance();
  settings.saveAsJson(results);
  // Marks a report as owed: FinishedRace settles it at the finish, or LogFirstRaceBenchmarkOnQuit
  // does if the game quits first.
  settings.firstRaceFinishedLogged = false;
}

void RaceBenchmarkBehaviour::FinishedRace() {
  // Only the measured race is the first race; later finishes would report it again.
  if (!measured_ || !results.IsFirstRaceMeasured()) return;
  // Saved before it is reported, so the stored record also says that the race was finished.
  results.firstRaceFinished = true;
  GameSettings& settings = GameSettings::GetInstance();
  settings.saveAsJson(results);
  settings.firstRaceFinishedLogged = true;
  if (analytics_) analytics_->LogFirstRaceBenchmark(PresetName(results.preset), results.firstRace, true);
  measured_ = false;
}

bool PerformanceSettingsBehaviour::IsReady() const { return GameSettings::GetInstance().performanceFps > 0; }

void PerformanceSettingsBehaviour::InitializeSettings() {
  GameSettings& settings = GameSettings::GetInstance();
  // Read afresh, so that saving the preset below keeps the measurements already in the record.
  results = LoadBenchmarks();
  const std::int32_t f = settings.performanceFps;
  bool popupOpened = false;
  // With the limits at 30 and 50, 50 frames per second gets High, 49 and 30 get Medium, and 29
  // gets Low.
  if (f >= highSettingsFps) {
    results.preset = GraphicsPreset::High;
    settings.Options(GameOptions::HighSettings());
  } else if (f < defaultSettingsFps) {
    results.preset = GraphicsPreset::Low;
    settings.Options(GameOptions::LowSettings());
    popupOpened = popup != nullptr;
  } else {
    results.preset = GraphicsPreset::Medium;
    settings.Options(GameOptions::Defaults());
  }
  settings.ApplyOptions();
  try {
    settings.save(settings.Options());
  } catch (const std::exception& e) {
    // The chosen options still hold for this run.
    spdlog::warn("Could not store the graphics preset's options: {}", e.what());
  }
  settings.saveAsJson(results);
  // Cleared before OnClose is raised, so IsReady is already false for its handlers and the result
  // is used once.
  settings.performanceFps = 0;
  if (popupOpened) {
    // Its closing raises OnClose.
    popup->SetMessage("low");
    // Connected before the popup opens, so its closing cannot be missed.
    popup->OnClose.ReplaceAll([this] { OnClose.Invoke(); });
    popup->Open();
  } else {
    OnClose.Invoke();
  }
}

void PopupQueue::OnEnable() {
  if (!performance) return;
  // Subscribed on enable, ahead of OnStart, because ShowPopup may raise OnClose before it returns.
  closeToken_ = performance->OnClose.Subscribe([this] {
    // The routine takes the queue as a parameter because parameters are copied into the coroutine,
    // while a capture would live in this temporary lambda, which is gone when the wait ends.
    StartRoutine([](PopupQueue* self) -> engine::Routine {
      co_await engine::WaitSeconds(0.5);
      self->ShowDailyBonusIfReady();
    }(this));
  });
}

void PopupQueue::OnDisable() {
  if (performance) performance->OnClose.Unsubscribe(closeToken_);
}

void PopupQueue::OnStart() {
  // The daily bonus is not lost by returning here: the OnClose subscription shows it later.
  if (performance && performance->IsReady()) return performance->ShowPopup();
  ShowDailyBonusIfReady();
}

void PopupQueue::ShowDailyBonusIfReady() {
  if (dailyBonusReady && showDailyBonus && dailyBonusReady()) showDailyBonus();
}

void LogFirstRaceBenchmarkOnQuit(Tracking::Analytics& analytics) {
  GameSettings& settings = GameSettings::GetInstance();
  if (settings.firstRaceFinishedLogged) return;
  // A race quit before its finish is reported with firstRaceFinished still false.
  const Benchmarks results = LoadBenchmarks();
  if (results.IsFirstRaceMeasured())
    analytics.LogFirstRaceBenchmark(PresetName(results.preset), results.firstRace, results.firstRaceFinished);
  // Set even when there was nothing to report, so a second call returns early.
  settings.firstRaceFinishedLogged = true;
}
