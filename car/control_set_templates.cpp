/*
 * Builds the two on-screen control sets out of scene objects. Each template captures its key
 * bindings and, when called, creates a root stretched over the parent, hangs the pads on it and
 * adds the CarControls component that is given the pads' buttons. The tilt root also carries
 * PadsShownOnTouch, which keeps its pads out of sight until the input has seen a touch.
 */
#include "car/control_set_templates.h"

#include "car/car_controls.h"
#include "car/ui_item_controller.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Race {

namespace {

using engine::Vector2;

engine::GameObject& SetRoot(engine::Scene& scene, engine::GameObject& parent, const std::string& name) {
  engine::GameObject& root = scene.CreateObject(name, &parent);
  root.AddComponent<engine::RectTransform>().Stretch();
  return root;
}

// One pad of the set, translucent so the track shows through.
engine::Button* Pad(engine::Scene& scene, engine::GameObject& set, const DesktopControlsSettings& keys,
                    const std::string& name, const std::string& caption, Vector2 anchor, Vector2 position, float size) {
  engine::GameObject& o = scene.CreateObject(name, &set);
  auto& rect = o.AddComponent<engine::RectTransform>();
  // Anchor and pivot are the same corner, so the position is the gap between the pad's corner and
  // the parent's. BRAKE at {0, 0} with {40, 40} sits 40 units in from the bottom left; pads at {1,
  // 0} need a negative x to stay inside.
  rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
  rect.anchoredPosition = position;
  rect.sizeDelta = {size, size};
  o.AddComponent<engine::Image>().SetColor({1, 1, 1, 0.35f});
  auto& button = o.AddComponent<engine::Button>();
  o.AddComponent<UIItemController>();
  // The object name is the lookup key: a pad renamed here loses its keys without an error, and one
  // with no entry gets no binding.
  if (auto bound = keys.buttons.find(name); bound != keys.buttons.end())
    o.AddComponent<ButtonKeyBinding>(bound->second);

  engine::GameObject& label = scene.CreateObject("Text", &o);
  label.AddComponent<engine::RectTransform>().Stretch();
  auto& text = label.AddComponent<engine::Text>();
  text.text = caption;
  text.fontSize = 22;
  text.alignment = engine::TextAnchor::MiddleCenter;
  return &button;
}

}  // namespace

ControlsTemplate TiltControlsTemplate(DesktopControlsSettings keys) {
  // The closure owns its keys and only reads them, so one template can build a set again after
  // each change of scheme.
  return [keys = std::move(keys)](engine::Scene& scene, engine::GameObject& parent) -> engine::GameObject& {
    engine::GameObject& set = SetRoot(scene, parent, "TiltControls");
    engine::Button* brake = Pad(scene, set, keys, "Brake", "BRAKE", {0, 0}, {40, 40}, 180);
    engine::Button* throttle = Pad(scene, set, keys, "Throttle", "GAS", {1, 0}, {-40, 40}, 180);
    // Centred over the throttle: that spans -220 to -40 from the right edge and KERS -190 to -70,
    // both centred on -130. The throttle ends at 40 + 180 = 220, which leaves a gap of 30.
    engine::Button* kers = Pad(scene, set, keys, "Kers", "KERS", {1, 0}, {-70, 250}, 120);
    set.AddComponent<TiltCarControls>(kers, brake, throttle);
    // Added after the pads, so that Show finds their images.
    set.AddComponent<PadsShownOnTouch>();
    return set;
  };
}

ControlsTemplate TouchControlsTemplate(DesktopControlsSettings keys) {
  return [keys = std::move(keys)](engine::Scene& scene, engine::GameObject& parent) -> engine::GameObject& {
    engine::GameObject& set = SetRoot(scene, parent, "TouchControls");
    engine::Button* left = Pad(scene, set, keys, "SteerLeft", "<", {0, 0}, {30, 40}, 160);
    engine::Button* right = Pad(scene, set, keys, "SteerRight", ">", {0, 0}, {220, 40}, 160);
    engine::Button* brake = Pad(scene, set, keys, "Brake", "BRAKE", {1, 0}, {-220, 40}, 160);
    engine::Button* throttle = Pad(scene, set, keys, "Throttle", "GAS", {1, 0}, {-30, 40}, 160);
    // Centred on the throttle again, here at -110, and 30 above its top edge at 200.
    engine::Button* kers = Pad(scene, set, keys, "Kers", "KERS", {1, 0}, {-50, 230}, 120);
    set.AddComponent<TouchCarControls>(kers, brake, throttle, left, right);
    return set;
  };
}

namespace {
// Without a current input there is no touch, so the pads stay hidden.
bool TouchArrived() {
  const engine::Input* input = engine::Input::Current();
  return input && input->TouchArrived();
}
}  // namespace

// Show must run for either answer, since shown_ starts out true. A set built after a touch is
// visible at once.
void PadsShownOnTouch::OnCreate() { Show(TouchArrived()); }

void PadsShownOnTouch::OnFrame() {
  // Goes one way only: pads once shown are not hidden again when the finger lifts.
  if (!shown_ && TouchArrived()) Show(true);
}

// The group's alpha only stops the drawing, so catching the pointer is switched separately on each
// image. The objects stay active, because a deactivated button would read as released.
void PadsShownOnTouch::Show(bool shown) {
  shown_ = shown;
  auto* group = gameObject().GetComponent<engine::CanvasGroup>();
  if (!group) group = &gameObject().AddComponent<engine::CanvasGroup>();
  group->alpha = shown ? 1.0f : 0.0f;
  // Unseen pads let the pointer through to the road; their keys press them directly.
  for (engine::Image* pad : gameObject().GetComponentsInChildren<engine::Image>(true)) pad->raycastTarget = shown;
}

}  // namespace Race
