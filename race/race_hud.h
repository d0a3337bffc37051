#pragma once
// The race's time panels. RaceTimesBehaviour copies one panel template four times when
// the scene is created (BEST, TIME, SPLIT and a hidden second SPLIT for the gap at the
// finish), hands each to its display and hangs the collision warning on the TIME panel.
#include <functional>

#include "engine/base_behaviour.h"
#include "engine/event.h"

namespace engine {
class Canvas;
class Scene;
class Text;
}  // namespace engine
class RaceTimeBehaviour;
class DrawBestTime;
class DrawRaceTime;
class DrawGapTime;

// Templates build an object under `parent`.
using PanelTemplate = std::function<RaceTimeBehaviour&(engine::Scene&, engine::GameObject& parent)>;
using ObjectTemplate = std::function<engine::GameObject&(engine::Scene&, engine::GameObject& parent)>;

struct RaceTimesData {
  PanelTemplate raceTime;
  DrawBestTime* bestTimeDrawer = nullptr;
  DrawRaceTime* raceTimeDrawer = nullptr;
  DrawGapTime* splitTimeDrawer = nullptr;
  std::function<void(RaceTimeBehaviour&)> diffTimeDrawer;  // the end of the race takes the fourth panel
  ObjectTemplate collisionWarning;
};

class QuickInfoBehaviour;

class RaceTimesBehaviour : public engine::BaseBehaviour {
 public:
  explicit RaceTimesBehaviour(RaceTimesData data) : data_(std::move(data)) {}
  RaceTimeBehaviour* Panel(int index) const { return panels_[index]; }
  // Made with the panels, over their own texts.
  QuickInfoBehaviour* QuickInfo() const { return quickInfo_; }

 protected:
  void OnCreate() override;

 private:
  RaceTimesData data_;
  RaceTimeBehaviour* panels_[4] = {};
  QuickInfoBehaviour* quickInfo_ = nullptr;
};

// The time panels seen as one: the texts are the panels' own (the TIME panel's title is
// the race's heading), so what it shows is always what the clock displays wrote, and
// showing or hiding it takes the panels and the collision sign together.
class QuickInfoBehaviour : public engine::BaseBehaviour {
 public:
  QuickInfoBehaviour(engine::Text* raceInfo, engine::Text* bestTime, engine::Text* raceTime,
                     engine::Text* timeDifference)
      : raceInfo(raceInfo), bestTime(bestTime), raceTime(raceTime), timeDifference(timeDifference) {}

  void Activate();
  void Deactivate();
  void SetRaceInfoTitle(const std::string& text);

  engine::Text* raceInfo;
  engine::Text* bestTime;
  engine::Text* raceTime;
  engine::Text* timeDifference;
};

// On the car: at the finish its "DashBoard" child goes, so the race's top speed stops
// with the race while the brakes bring the car to a stop.
class DashboardAtFinish : public engine::BaseBehaviour {
 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  engine::Subscriptions subscriptions_;
};

// The game's own templates: a dark time panel and the amber collision sign.
RaceTimeBehaviour& TimePanelTemplate(engine::Scene& scene, engine::GameObject& parent);
engine::GameObject& CollisionWarningTemplate(engine::Scene& scene, engine::GameObject& parent);
engine::GameObject& PenaltyZoneWarningTemplate(engine::Scene& scene, engine::GameObject& parent);
engine::GameObject& FalseStartWarningTemplate(engine::Scene& scene, engine::GameObject& parent);

// The HUD canvas of a track scene: 1280 x 720 reference, scaled to the screen.
engine::Canvas& CreateHudCanvas(engine::Scene& scene, const std::string& name);
