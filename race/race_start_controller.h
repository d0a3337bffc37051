#pragma once
// The start lights. Lamps come on one by one, then all go out after a random hold: that
// instant starts the race. Moving the car before it is a false start; the time from
// lights out to the car's first movement is the reaction time.
#include <random>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/math.h"

class DrawCountDown;
class RaceRecords;

inline constexpr const char* kStartLightTag = "StartLight";

class StartLight : public engine::BaseBehaviour {
 public:
  explicit StartLight(int position, std::string lightOn = "LightOn", std::string lightOff = "LightOff")
      : position(position), lightOn(std::move(lightOn)), lightOff(std::move(lightOff)) {}

  void LightOn() { material_ = lightOn; }
  void LightOff() { material_ = lightOff; }
  bool IsOn() const { return material_ == lightOn; }
  // The material the lamp's renderer shows.
  const std::string& Material() const { return material_; }
  engine::GameObject* NextStartLight = nullptr;

  int position;
  std::string lightOn;
  std::string lightOff;

 protected:
  void OnCreate() override;

 private:
  std::string material_ = lightOff;
};

struct StartLightComparer {
  int Compare(const engine::GameObject& a, const engine::GameObject& b) const;
  bool operator()(const engine::GameObject* a, const engine::GameObject* b) const { return Compare(*a, *b) < 0; }
};

class RaceStartController : public engine::BaseBehaviour {
 public:
  static inline engine::Event<> onRaceStart;
  static inline engine::Event<> onFalseStart;

  // `hold` draws the random wait after the last lamp; the game seeds it from the clock.
  RaceStartController(RaceRecords& records, std::uint32_t seed) : records_(records), random_(seed) {}

  bool FalseStart() const { return isFalseStart; }
  bool IsRaceStarted() const { return isRaceStarted; }
  bool StartReactionCaptured() const { return startReactionCaptured; }
  float CountDownTime() const { return countDownTime; }
  float LightOffPeriod() const { return lightOffPeriod; }
  // Scene data. A negative forcedHold keeps the random hold (tests fix it).
  float allowedStartDiff = 0.01f;
  float lightOnPeriod = 0.1f;
  float forcedHold = -1;

 protected:
  void OnStart() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override { return {{"carCollider (\"Redirar\")", carCollider != nullptr}}; }

 private:
  bool CarMoving() const;
  void LoadStartLights();

  RaceRecords& records_;
  std::mt19937 random_;
  float countDownTime = 0;
  DrawCountDown* countDown = nullptr;
  bool isRaceStarted = false;
  bool isFalseStart = false;
  engine::GameObject* carCollider = nullptr;
  engine::Vector3 startPosition;
  std::vector<engine::GameObject*> startLights;
  engine::GameObject* actualStartLight = nullptr;
  float lightOffPeriod = 0;
  float startTime = 0;
  float nextLightOn = 0;
  bool startReactionCaptured = false;
};
