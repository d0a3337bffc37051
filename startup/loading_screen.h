#pragma once
// The loading screen: a progress bar that follows the real load, its whole percentage,
// and one of the authored hints (content/hints.txt, one hint per line), drawn anew each
// time the screen shows.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace Redirar {

class HintProvider {
 public:
  explicit HintProvider(const std::string& hints);
  // Every line in order: LF, CR LF or CR ends a line; a break at the very end adds no
  // empty line, an empty line inside the text is a hint of its own.
  static std::vector<std::string> loadHints(const std::string& hints);
  // A line chosen uniformly at random; empty when there are none.
  std::string getHint();

  std::vector<std::string> messages;

 private:
  std::mt19937 rng;
};

class LoadingScreenBehaviour : public engine::BaseBehaviour {
 public:
  LoadingScreenBehaviour(engine::RectTransform* progressMeter, engine::Text* progressCounter, engine::Text* hint)
      : progressMeter(progressMeter), progressCounter(progressCounter), hint(hint) {}

  // 0 to 1: the bar's right edge, and the counter as the whole percent, truncated.
  void SetProgress(float progress);

  engine::RectTransform* progressMeter;
  engine::Text* progressCounter;
  engine::Text* hint;
  HintProvider provider{""};

 protected:
  void OnCreate() override;
  void OnStart() override { SetProgress(0); }
  void OnEnable() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"progressMeter", progressMeter != nullptr}, {"progressCounter", progressCounter != nullptr},
            {"hint", hint != nullptr}};
  }
};

// A full-screen loading screen under `parent` (a canvas), hidden.
LoadingScreenBehaviour& BuildLoadingScreen(engine::Scene& scene, engine::GameObject& parent);

}  // namespace Redirar
