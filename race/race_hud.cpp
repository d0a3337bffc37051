/*
 * Builds the race HUD: template functions make the time panels and warning signs, and
 * RaceTimesBehaviour::OnCreate stacks four copies of one panel and links them to the displays that
 * write to them. QuickInfoBehaviour points at texts inside those panels, so it can only be added
 * once they exist. DashboardAtFinish works apart from the panels, driven by the finish event.
 */
#include "race/race_hud.h"

#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/game_object.h"
#include "race/checkpoint_controller.h"
#include "race/colors.h"
#include "race/draw_time.h"
#include "widgets/ui_builders.h"

namespace {

using Race::AddLabel;
using Race::PlaceRect;

// The caption box is 8 units narrower and 4 lower than the panel: a 560 x 44 sign leaves 552 x 40
// for its text.
engine::GameObject& Sign(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                         engine::Vector2 size, engine::Color color, const std::string& caption) {
  engine::GameObject& o = Race::AddPanel(scene, &parent, name, {0.5f, 0.5f}, {0, 0}, size, color);
  AddLabel(scene, o, "Text", {0.5f, 0.5f}, {0, 0}, {size.x - 8, size.y - 4}, 18, caption);
  return o;
}

}  // namespace

// Each copy is placed at zero offset; RaceTimesBehaviour::OnCreate then gives it its own row.
RaceTimeBehaviour& TimePanelTemplate(engine::Scene& scene, engine::GameObject& parent) {
  engine::GameObject& o = scene.CreateObject("TimePanel", &parent);
  PlaceRect(o, {0, 1}, {0, 0}, {200, 34});
  auto& background = o.AddComponent<engine::Image>();
  background.SetColor(Redirar::Palette().background);
  auto& title = AddLabel(scene, o, "Title", {0, 0.5f}, {4, 0}, {60, 30}, 14);
  title.alignment = engine::TextAnchor::MiddleLeft;
  auto& time = AddLabel(scene, o, "Time", {1, 0.5f}, {-4, 0}, {136, 30}, 22);
  time.alignment = engine::TextAnchor::MiddleRight;
  return o.AddComponent<RaceTimeBehaviour>(&background, &title, &time, nullptr);
}

engine::GameObject& CollisionWarningTemplate(engine::Scene& scene, engine::GameObject& parent) {
  return Sign(scene, parent, "CollisionWarning", {34, 34}, Redirar::Palette().penalty, "!");
}

engine::GameObject& PenaltyZoneWarningTemplate(engine::Scene& scene, engine::GameObject& parent) {
  return Sign(scene, parent, "PenaltyZoneWarning", {560, 44}, Redirar::Palette().error,
              "Penalty zone: this time will not count");
}

engine::GameObject& FalseStartWarningTemplate(engine::Scene& scene, engine::GameObject& parent) {
  return Sign(scene, parent, "FalseStartWarning", {360, 44}, Redirar::Palette().error, "False start!");
}

engine::Canvas& CreateHudCanvas(engine::Scene& scene, const std::string& name) {
  engine::GameObject& root = scene.CreateObject(name);
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.scaler = engine::CanvasScaler::Fitting({1280, 720});
  root.AddComponent<engine::RectTransform>().Stretch();
  return canvas;
}

// The handler captures `this`, so OnDisable has to clear the subscription. The child is looked up
// when the race finishes, and a car without one is left as it is.
void DashboardAtFinish::OnEnable() {
  subscriptions_.Add(FinishLineController::onFinished, [this](const LapResult&) {
    if (engine::GameObject* board = gameObject().FindChild("DashBoard")) board->SetActive(false);
  });
}

// This component sits on the parent of the panels and the collision sign, so one flag covers them
// all.
void QuickInfoBehaviour::Activate() { gameObject().SetActive(true); }

void QuickInfoBehaviour::Deactivate() { gameObject().SetActive(false); }

// Climbs from the title text to the panel that owns it. A text with no panel above it takes the
// string directly, and a null raceInfo makes the call do nothing.
void QuickInfoBehaviour::SetRaceInfoTitle(const std::string& text) {
  // The same upper case the panels give their own titles.
  if (auto* panel = raceInfo ? raceInfo->gameObject().GetComponentInParent<RaceTimeBehaviour>() : nullptr)
    panel->SetTitle(text);
  else if (raceInfo)
    raceInfo->text = text;
}

void RaceTimesBehaviour::OnCreate() {
  const RaceTimesData& d = data_;
  // Without a template nothing is built, the collision sign included, and Panel() and QuickInfo()
  // keep returning null.
  if (!d.raceTime) return;
  struct Layout {
    const char* title;
    float y;
    bool active;
  };
  // Rows are 36 units apart: 34 for the panel and 2 for the gap. The last two share row -72, so
  // only one of them should be visible at a time.
  const Layout layout[4] = {{"Best", 0, true}, {"Time", -36, true}, {"Split", -72, true}, {"Split", -72, false}};
  for (int i = 0; i < 4; ++i) {
    RaceTimeBehaviour& panel = d.raceTime(scene(), gameObject());
    panel.gameObject().SetName(std::string("Panel") + layout[i].title + (i == 3 ? "Finish" : ""));
    if (auto* rect = panel.gameObject().GetComponent<engine::RectTransform>()) rect->anchoredPosition = {0, layout[i].y};
    panel.SetTitle(layout[i].title);
    panel.SetTime(TrackTime::createEmpty());
    panel.gameObject().SetActive(layout[i].active);
    panels_[i] = &panel;
  }
  // The displays may be created before their panels; this is where they receive them. Each one is
  // optional.
  if (d.bestTimeDrawer) d.bestTimeDrawer->raceTime = panels_[0];
  if (d.raceTimeDrawer) d.raceTimeDrawer->raceTime = panels_[1];
  if (d.splitTimeDrawer) d.splitTimeDrawer->raceTime = panels_[2];
  if (d.diffTimeDrawer) d.diffTimeDrawer(*panels_[3]);
  quickInfo_ = &gameObject().AddComponent<QuickInfoBehaviour>(panels_[1]->title, panels_[0]->time, panels_[1]->time,
                                                              panels_[3]->time);
  if (d.collisionWarning) {
    engine::GameObject& warning = d.collisionWarning(scene(), gameObject());
    if (auto* rect = warning.GetComponent<engine::RectTransform>()) {
      // The template builds the sign around its parent's centre, so anchors and pivot move to the
      // top left, where the panels' offsets are measured. The -36 below is the TIME panel's row.
      rect->anchorMin = rect->anchorMax = rect->pivot = {0, 1};
      // Just past the right edge of the 200-unit TIME panel; nearer its left edge the
      // sign would cover the panel's title.
      rect->anchoredPosition = {202, -36};
    }
    warning.SetActive(false);
    panels_[1]->warning = &warning;
  }
}
