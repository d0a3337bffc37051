#pragma once
// The lap analysis page: where a lap lost its time against a faster one, drawn with the
// UI model's own rectangles and texts so the game's renderer and the tool's picture
// writer show the same page.
//
//   top left     the time difference over the lap (red above the line: time lost,
//                green below: time gained) with the split checkpoints marked;
//   bottom left  both speed traces, and under them where each car braked;
//   top right    the track map coloured by where time was gained or lost, the three
//                costliest corners numbered on it;
//   bottom right the three corners by distance and the time each cost, and Continue.
//
// The page sits on its own canvas above the race's. Continue closes it: the button,
// the back key, Return or Space, or the gamepad's A (and Start, which is the back key).
// The results screen hosts it after its statistics and goes on when it closes.
#include <functional>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "model/car_data.h"
#include "ghosts/lap_comparison.h"

namespace engine {
class Button;
class Canvas;
class Scene;
}  // namespace engine

namespace Redirar {

struct LapAnalysisLabels {
  std::string lap = "This lap";
  std::string reference = "Your best";
};

class LapAnalysisPage : public engine::BaseBehaviour {
 public:
  explicit LapAnalysisPage(engine::Button* continueButton) : continueButton(continueButton) {}

  // Hides the page and runs onContinue; pressing again while hidden does nothing.
  void Continue();
  std::function<void()> onContinue;
  engine::Button* continueButton;

 protected:
  void OnCreate() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override { return {{"continueButton", continueButton != nullptr}}; }

 private:
  bool handbrakeHeld_ = true;  // a held A from the race does not skip the page
};

// Builds the page, shown, as a new root canvas of `scene` laid out for 1280 x 720.
LapAnalysisPage& BuildLapAnalysisPage(engine::Scene& scene, const LapComparison& comparison, const Track& track,
                                      const LapAnalysisLabels& labels = {});
// Compares the laps first; throws std::invalid_argument for a lap that cannot be compared.
LapAnalysisPage& BuildLapAnalysisPage(engine::Scene& scene, const CarDataCollection& lap,
                                      const CarDataCollection& reference, const Track& track,
                                      const LapAnalysisLabels& labels = {});

// The speed trace as the page draws it: each sample the mean of those up to `reach` either
// side (fewer at the ends). The comparison itself, and the tool's CSV, keep the raw samples.
inline constexpr std::size_t kSmoothing = 3;
std::vector<float> SmoothSpeeds(const std::vector<float>& speed, std::size_t reach);

}  // namespace Redirar
