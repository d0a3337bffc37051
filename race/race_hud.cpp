#include "race/race_hud.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "race/colors.h"
#include "race/draw_time.h"

namespace {

engine::RectTransform& Place(engine::GameObject& o, engine::Vector2 anchor, engine::Vector2 position,
                             engine::Vector2 size) {
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return rect;
}

engine::Text& Label(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Vector2 anchor,
                    engine::Vector2 position, engine::Vector2 size, int fontSize) {
  engine::GameObject& o = scene.CreateObject(name, &parent);
  Place(o, anchor, position, size);
  auto& text = o.AddComponent<engine::Text>();
  text.fontSize = fontSize;
  text.alignment = engine::TextAnchor::MiddleCenter;
  return text;
}

RaceTimeBehaviour& Panel(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                         const std::string& titleText, engine::Vector2 anchor, engine::Vector2 position,
                         bool withWarning) {
  engine::GameObject& o = scene.CreateObject(name, &parent);
  Place(o, anchor, position, {260, 64});
  auto& background = o.AddComponent<engine::Image>();
  background.SetColor(Redirar::Palette().background);
  auto& title = Label(scene, o, "Title", {0.5f, 1}, {0, -4}, {250, 18}, 14);
  auto& time = Label(scene, o, "Time", {0.5f, 0}, {0, 4}, {250, 40}, 30);
  engine::GameObject* warning = nullptr;
  if (withWarning) {
    warning = &scene.CreateObject("Warning", &o);
    Place(*warning, {1, 0.5f}, {28, 0}, {40, 40});
    warning->AddComponent<engine::Image>().sprite = "Hud/warning";
    warning->SetActive(false);
  }
  auto& panel = o.AddComponent<RaceTimeBehaviour>(&background, &title, &time, warning);
  panel.SetTitle(titleText);
  panel.SetTime(TrackTime::createEmpty());
  return panel;
}

}  // namespace

RaceTimePanels BuildRaceTimePanels(engine::Scene& scene) {
  RaceTimePanels hud;
  engine::GameObject& root = scene.CreateObject("RaceInterface");
  hud.canvas = &root.AddComponent<engine::Canvas>();
  hud.canvas->scaler.enabled = true;
  hud.canvas->scaler.referenceResolution = {1280, 720};
  hud.canvas->scaler.match = 0.5f;
  root.AddComponent<engine::RectTransform>().Stretch();

  hud.raceTime = &Panel(scene, root, "RaceTime", "Time", {0, 1}, {150, -50}, true);
  hud.bestTime = &Panel(scene, root, "BestTime", "Best", {0, 1}, {150, -122}, false);
  hud.gapTime = &Panel(scene, root, "GapTime", "Split", {0.5f, 1}, {0, -50}, false);
  hud.countDown = &Label(scene, root, "CountDown", {0.5f, 0.5f}, {0, 80}, {200, 120}, 96);

  hud.zoneWarning = &scene.CreateObject("PenaltyZoneWarning", &root);
  Place(*hud.zoneWarning, {0.5f, 0.5f}, {0, -40}, {640, 48});
  hud.zoneWarning->AddComponent<engine::Image>().SetColor(Redirar::Palette().error.WithAlpha(0.85f));
  Label(scene, *hud.zoneWarning, "Text", {0.5f, 0.5f}, {0, 0}, {620, 40}, 22).text =
      "Penalty zone: this time will not count";
  hud.zoneWarning->SetActive(false);
  return hud;
}
