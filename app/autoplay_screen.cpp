// What the scripted player reads off the screen, as a person looking at it would: the
// menu screen shown, a button's caption, the buttons that a tap would reach now, the
// popups open, and the explanations it answers to get on.
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "startup/intro_scene.h"
#include "startup/scene_loader.h"
#include "widgets/popups.h"

namespace app {

std::string Autoplay::MenuScreen() const {
  if (engine_.ActiveScene().Name() != Redirar::kMainMenuScene) return "";
  engine::GameObject* canvas = engine_.ActiveScene().Find("MainMenuCanvas");
  const auto* machine = canvas ? canvas->GetComponent<engine::StateMachine>() : nullptr;
  if (!machine || engine_.time().frameCount < 2) return "";
  return machine->CurrentStateName();
}

std::string Autoplay::Caption(const engine::Button& button) {
  std::string caption;
  for (const engine::Text* t : button.gameObject().GetComponentsInChildren<engine::Text>())
    if (!t->text.empty()) caption += (caption.empty() ? "" : " ") + t->text;
  return caption;
}

std::string Autoplay::CaptionOf(const std::string& name) const {
  for (engine::Scene* scene : {&engine_.ProcessScene(), &engine_.ActiveScene()})
    for (engine::Button* b : scene->FindComponents<engine::Button>())
      if (b->gameObject().Name() == name && b->gameObject().ActiveInHierarchy()) return Caption(*b);
  return "";
}

std::vector<engine::Button*> Autoplay::PressableButtons() const {
  std::vector<engine::Button*> out;
  for (engine::Scene* scene : {&engine_.ProcessScene(), &engine_.ActiveScene()})
    for (engine::Button* b : scene->FindComponents<engine::Button>()) {
      const auto* rect = b->gameObject().GetComponent<engine::RectTransform>();
      if (!rect || !b->IsInteractable()) continue;
      if (engine::UiRaycast(engine_, rect->ScreenRect().Center()).selectable != b) continue;
      out.push_back(b);
    }
  return out;
}

engine::GameObject* Autoplay::OpenPopup(const std::string& name) const {
  for (engine::Scene* scene : {&engine_.ActiveScene(), &engine_.ProcessScene()})
    for (const auto* popup : scene->FindComponents<Redirar::BasePopupBehaviour>())
      if (popup->gameObject().Name() == name && popup->IsOpened()) return &popup->gameObject();
  return nullptr;
}

engine::Button* Autoplay::FindButtonIn(const std::string& ancestor, const std::string& nameOrText) const {
  for (engine::Button* b : PressableButtons()) {
    bool under = false;
    for (const engine::GameObject* o = b->gameObject().Parent(); o && !under; o = o->Parent()) under = o->Name() == ancestor;
    if (under && (b->gameObject().Name() == nameOrText || Caption(*b) == nameOrText)) return b;
  }
  return nullptr;
}

engine::Button* Autoplay::FindButton(const std::string& nameOrText) const {
  for (engine::Button* b : PressableButtons())
    if (b->gameObject().Name() == nameOrText) return b;
  for (engine::Button* b : PressableButtons()) {
    const std::string caption = Caption(*b);
    if (caption == nameOrText || caption.starts_with(nameOrText + " ")) return b;
  }
  return nullptr;
}

bool Autoplay::Press(engine::Button& button) { return button.Press(); }

bool Autoplay::AnswerExplanations() {
  // The start-up's questions are answered by its own step, not waved away.
  if (engine_.ActiveScene().Name() == Redirar::kIntroScene) return false;
  // An interstitial is closed as soon as it offers its close button.
  if (engine::Button* close = FindButtonIn("Interstitial", "CloseAdvert")) {
    out_ << "answered: interstitial\n";
    return close->Press();
  }
  // An offer over the menu is turned down; buying is its own step.
  for (const char* offer : {"SalePopup", "SpecialOfferPopup"})
    if (OpenPopup(offer))
      if (engine::Button* later = FindButtonIn(offer, "Later")) {
        out_ << "declined: " << offer << "\n";
        return later->Press();
      }
  for (const char* text : {"next", "ok, race!", "Got it", "OK", "Later"})
    if (engine::Button* b = FindButton(text)) {
      out_ << "answered: " << text << "\n";
      return b->Press();
    }
  return false;
}

}  // namespace app
