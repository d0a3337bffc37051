/*
 * Builds the screen shown while a scene loads, and updates its bar, percentage and hint. The hints
 * are read once, when the behaviour is created, and each time the screen is enabled it picks one
 * at random. The builder hands over the screen inactive, so whoever loads a scene has to activate
 * it and report progress.
 */
#include "startup/loading_screen.h"

#include <chrono>

#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "widgets/ui_builders.h"

namespace Redirar {

HintProvider::HintProvider(const std::string& hints)
    : messages(loadHints(hints)),
      rng(static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count())) {}

// Accepts all three line endings: "a\r\nb" gives two hints, a and b. Blank lines in between stay
// as empty hints, while a final line break adds none.
std::vector<std::string> HintProvider::loadHints(const std::string& hints) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < hints.size(); ++i) {
    const char c = hints[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < hints.size() && hints[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      // A moved-from string has no guaranteed content, so it is cleared before reuse.
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string HintProvider::getHint() {
  // With no messages, size() - 1 would wrap round to a huge index.
  if (messages.empty()) return "";
  return messages[std::uniform_int_distribution<std::size_t>(0, messages.size() - 1)(rng)];
}

void LoadingScreenBehaviour::OnCreate() {
  // A missing hints file is no reason to stop a load: the screen just shows no hint.
  provider = HintProvider(engine::LoadResourceText("hints").value_or(""));
}

void LoadingScreenBehaviour::OnEnable() {
  if (hint) hint->text = provider.getHint();
}

void LoadingScreenBehaviour::SetProgress(float progress) {
  // Expects 0 to 1. At 0.25 the bar ends at a quarter of its panel; the counter cuts off decimals,
  // so 0.999 shows 99 %.
  if (progressMeter) progressMeter->anchorMax = {progress, progressMeter->anchorMax.y};
  if (progressCounter) progressCounter->text = std::to_string(static_cast<int>(progress * 100.0f)) + " %";
}

LoadingScreenBehaviour& BuildLoadingScreen(engine::Scene& scene, engine::GameObject& parent) {
  engine::GameObject& screen = scene.CreateObject("LoadingScreen", &parent);
  screen.AddComponent<engine::RectTransform>().Stretch();
  screen.AddComponent<engine::Image>().SetColor({0.05f, 0.06f, 0.08f, 1});
  Race::AddLabel(scene, screen, "Title", {0.5f, 0.5f}, {0, 140}, {800, 70}, 44, "Loading");
  engine::GameObject& bar =
      Race::AddPanel(scene, &screen, "ProgressBar", {0.5f, 0.5f}, {0, 30}, {800, 28}, {0.2f, 0.22f, 0.26f, 1});
  engine::GameObject& meter = scene.CreateObject("ProgressMeter", &bar);
  auto& meterRect = meter.AddComponent<engine::RectTransform>();
  meterRect.anchorMin = {0, 0};
  meterRect.anchorMax = {0, 1};
  // With no size of its own, the meter's width comes from its anchors alone and starts at nothing.
  meterRect.sizeDelta = {0, 0};
  meter.AddComponent<engine::Image>().SetColor({0.95f, 0.55f, 0.1f, 1});
  engine::Text& counter = Race::AddLabel(scene, screen, "ProgressCounter", {0.5f, 0.5f}, {0, -20}, {200, 40}, 26);
  engine::Text& hint = Race::AddLabel(scene, screen, "Hint", {0.5f, 0.5f}, {0, -140}, {1000, 90}, 26);
  auto& behaviour = screen.AddComponent<LoadingScreenBehaviour>(&meterRect, &counter, &hint);
  screen.SetActive(false);
  return behaviour;
}

}  // namespace Redirar
