#pragma once
// The race's time panels on the HUD canvas: running time (top left), best time below it,
// the split comparison (top centre, hidden until a split), the countdown digit and the
// penalty-zone warning (centre). Positions are canvas units at 1280 x 720.
#include "engine/scene.h"

namespace engine {
class Canvas;
class Text;
}  // namespace engine
class RaceTimeBehaviour;

struct RaceTimePanels {
  engine::Canvas* canvas = nullptr;  // "RaceInterface", the HUD's parent element
  RaceTimeBehaviour* raceTime = nullptr;
  RaceTimeBehaviour* bestTime = nullptr;
  RaceTimeBehaviour* gapTime = nullptr;
  engine::Text* countDown = nullptr;
  engine::GameObject* zoneWarning = nullptr;
};

RaceTimePanels BuildRaceTimePanels(engine::Scene& scene);
