/*
 * Moves achievement unlocks from the service's callback to the screen through one process-wide
 * deque. The callback pushes at the back; a behaviour built into a scene takes the front entry
 * when it is idle, then ages that note frame by frame until its time is up. An empty name in
 * showing_ is the only mark of being idle. A behaviour destroyed early in a note puts the note
 * back at the front, so the next one starts with it.
 */
#include "menus/achievement_toast.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "widgets/menu_style.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

std::deque<AchievementProgress>& AchievementToasts::Queue() {
  static std::deque<AchievementProgress> queue;
  return queue;
}

void AchievementToasts::Listen(GamesService& games) {
  // Captures nothing and reaches the queue through a static, so it stays usable when scenes come
  // and go.
  games.onUnlocked = [](const AchievementProgress& unlocked) { Push(unlocked); };
}

void AchievementToastBehaviour::OnStart() { panel->SetActive(false); }

void AchievementToastBehaviour::OnFrame() {
  auto& queue = AchievementToasts::Queue();
  if (showing_.name.empty()) {
    if (queue.empty()) return;
    showing_ = queue.front();
    queue.pop_front();
    name->text = showing_.name;
    shownFor_ = 0;
    panel->SetActive(true);
  }
  shownFor_ += engine().time().unscaledDeltaTime;
  // A quarter of a second in and out, so it does not pop.
  constexpr float kFade = 0.25f;
  // With a duration of 3.5, alpha is 0.4 at 0.1 s and again at 3.4 s, and the clamp holds it at 1
  // from 0.25 s to 3.25 s. Past the end the minimum is negative and clamps to 0.
  group->alpha = std::clamp(std::min(shownFor_, duration - shownFor_) / kFade, 0.0f, 1.0f);
  if (shownFor_ >= duration) {
    // Emptying the name lets the next OnFrame take another entry, so the panel is off for one
    // frame between notes.
    showing_ = {};
    panel->SetActive(false);
  }
}

void AchievementToastBehaviour::OnDestroy() {
  // Under the default duration the limit is 1.75 s; from there on the note counts as seen.
  if (!showing_.name.empty() && shownFor_ < duration / 2) AchievementToasts::Queue().push_front(showing_);
}

AchievementToastBehaviour& BuildAchievementToast(engine::Scene& scene, float top) {
  engine::GameObject& root = scene.CreateObject("AchievementToast");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.scaler = engine::CanvasScaler::Fitting({1280, 720});
  // Above the popups, and no stop for the focus: it holds nothing to press.
  canvas.sortingOrder = 90;
  canvas.navigation = false;
  root.AddComponent<engine::RectTransform>().Stretch();

  engine::Image& panel = Panel(scene, root, "Toast", {0.1f, 0.13f, 0.2f, 0.96f}, 14);
  panel.raycastTarget = false;
  Place(panel.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -top}, {460, 78});
  auto& group = panel.gameObject().AddComponent<engine::CanvasGroup>();
  group.interactable = false;
  group.blocksRaycasts = false;
  engine::Image& edge = Panel(scene, panel.gameObject(), "Edge", kGold, 14);
  edge.raycastTarget = false;
  Place(edge.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {8, 0});
  engine::Text& icon = Label(scene, panel.gameObject(), "Icon", "★", 38, kGold, TextAnchor::MiddleCenter);
  Place(icon.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {16, 0}, {56, 0});
  engine::Text& caption =
      Label(scene, panel.gameObject(), "Caption", "Achievement unlocked", 15, kMuted, TextAnchor::LowerLeft, true);
  Place(caption.gameObject(), {0, 0.5f}, {1, 1}, {0, 0}, {82, 2}, {-100, 0});
  engine::Text& name = Label(scene, panel.gameObject(), "Name", "", 24, kText, TextAnchor::UpperLeft, true);
  Place(name.gameObject(), {0, 0}, {1, 0.5f}, {0, 1}, {82, -2}, {-100, 0});
  return root.AddComponent<AchievementToastBehaviour>(&panel.gameObject(), &group, &name);
}

}  // namespace Redirar
