/*
 * Opens, closes and answers the modal popups, and drives the fade and the hints. Opening stamps a
 * popup with a number from a shared counter and with the current frame; OnFrame checks both before
 * it lets Return or Escape press a button. A caller's answers are attached to the buttons, so keys
 * and clicks lead to the same actions. PopupsBehaviour switches its own object on before it opens
 * a popup under it. Fade and TooltipBehaviour work separately, each through the alpha of a canvas
 * group.
 */
#include "widgets/popups.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/input_field.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/graphic.h"

namespace Redirar {

namespace {
// Which popup opened last, across scenes: that one answers the keys.
std::uint64_t openings = 0;
}  // namespace

void BasePopupBehaviour::Open() {
  if (engine::GameObject* overlay = gameObject().Parent()) overlay->SetActive(true);
  gameObject().SetActive(true);
  // The first number is 1, above the 0 of a popup never opened. Opening a popup again takes a new
  // number, which moves it to the front for the keys.
  openedOrder_ = ++openings;
  openedFrame_ = engine().time().frameCount;
  // A keyboard or gamepad player finds the focus on the answer Enter gives.
  if (engine::FocusNavigator* focus = engine::FocusNavigator::Current(); focus && defaultButton)
    focus->Offer(defaultButton);
}

void BasePopupBehaviour::Close() {
  gameObject().SetActive(false);
  if (engine::GameObject* overlay = gameObject().Parent()) overlay->SetActive(false);
}

bool BasePopupBehaviour::IsOpened() const { return gameObject().ActiveInHierarchy(); }

bool BasePopupBehaviour::HearsKeys() const {
  if (!IsOpened() || engine().time().frameCount == openedFrame_) return false;
  // The counter is shared across scenes, so both have to be searched. If this popup has number 2
  // and another found here has 3, this one stays silent.
  for (engine::Scene* scene : {&engine().ActiveScene(), &engine().ProcessScene()})
    for (const BasePopupBehaviour* other : scene->FindComponents<BasePopupBehaviour>())
      if (other != this && other->openedOrder_ > openedOrder_) return false;
  return true;
}

// Walks up from the control's own object, so one on the panel itself counts, while one directly on
// the overlay does not.
bool BasePopupBehaviour::Contains(const engine::Component& control) const {
  for (const engine::GameObject* o = &control.gameObject(); o; o = o->Parent())
    if (o == &gameObject()) return true;
  return false;
}

bool BasePopupBehaviour::NavigatorTakesReturn() const {
  const engine::FocusNavigator* navigator = engine::FocusNavigator::Current();
  const engine::Selectable* focused = navigator ? navigator->Focused() : nullptr;
  // Focus left on a control outside this popup does not hold Return back from the default button.
  if (!focused || !Contains(*focused)) return false;
  // Return in a text field means "done": the popup's default answer.
  return dynamic_cast<const engine::InputField*>(focused) == nullptr;
}

// At most one button is pressed per frame, with Return checked first. When Return is left to the
// navigator, the back key is still checked.
void BasePopupBehaviour::OnFrame() {
  const engine::Input* input = engine::Input::Current();
  if (!input || !HearsKeys()) return;
  // A control the keyboard focus is on takes Return itself (the navigator presses it).
  if (input->GetKeyDown(engine::Key::Return) && defaultButton && !NavigatorTakesReturn()) defaultButton->Press();
  else if (input->BackKeyDown() && cancelButton) cancelButton->Press();
}

void ConfirmPopupBehaviour::Open(const std::string& text, std::function<void()> yes, std::function<void()> no) {
  if (question) question->text = text;
  // Calling an empty std::function throws, so an omitted answer becomes an action that does
  // nothing. It still displaces the previous caller's answer.
  auto answer = [](std::function<void()> action) {
    return [action = std::move(action)] {
      if (action) action();
    };
  };
  if (close) close->onClickAdded.ReplaceAll(answer(no));
  if (decline) decline->onClickAdded.ReplaceAll(answer(no));
  if (accept) accept->onClickAdded.ReplaceAll(answer(yes));
  BasePopupBehaviour::Open();
}

void ErrorPopupBehaviour::Open(const std::string& text) {
  if (message) message->text = text;
  BasePopupBehaviour::Open();
}

void PopupsBehaviour::OpenConfirm(const std::string& question, std::function<void()> yes, std::function<void()> no) {
  // CloseConfirm switches the holder off, and a popup under an inactive holder would not count as
  // opened, so the holder comes first.
  gameObject().SetActive(true);
  confirm->Open(question, std::move(yes), std::move(no));
}

void PopupsBehaviour::CloseConfirm() {
  // A button press closes only the popup; this call also takes down the holder with everything
  // under it.
  confirm->Close();
  gameObject().SetActive(false);
}

void PopupsBehaviour::OpenGameUpdate(const std::string& question, std::function<void()> yes,
                                     std::function<void()> no) {
  gameObject().SetActive(true);
  gameUpdate->Open(question, std::move(yes), std::move(no));
}

void PopupsBehaviour::CloseGameUpdate() {
  gameUpdate->Close();
  gameObject().SetActive(false);
}

void PopupsBehaviour::OpenInfo(const std::string& text) {
  if (!info) {
    spdlog::warn("No info popup for: {}", text);
    return;
  }
  gameObject().SetActive(true);
  info->Open(text);
}

void Fade::FadeIn() {
  // Starts from the present alpha, so turning a fade around midway causes no jump: from 0.4 it
  // rises to 1, over the full duration.
  from_ = group ? group->alpha : 0;
  to_ = 1;
  progress_ = 0;
  group->blocksRaycasts = true;
}

void Fade::FadeOut() {
  from_ = group ? group->alpha : 1;
  to_ = 0;
  // Taps stay blocked while the overlay fades; OnFrame releases them once it is fully out.
  progress_ = 0;
}

void Fade::Solid() {
  // Full progress ends a running fade, so OnFrame will not change the alpha set here.
  progress_ = 1;
  group->alpha = 1;
  group->blocksRaycasts = true;
}

void Fade::ShowLoading() {
  if (loadingIndicator) loadingIndicator->SetActive(true);
}

void Fade::HideLoading() {
  if (loadingIndicator) loadingIndicator->SetActive(false);
}

void Fade::OnFrame() {
  if (!group || progress_ >= 1) return;
  // Unscaled time keeps the fade running while the game is paused. A duration of zero or less
  // finishes in one frame instead of dividing by it.
  progress_ = duration > 0 ? std::min(1.0f, progress_ + engine().time().unscaledDeltaTime / duration) : 1;
  group->alpha = from_ + (to_ - from_) * progress_;
  // A faded-out overlay must not swallow the taps meant for the screen below.
  if (progress_ >= 1 && to_ == 0) group->blocksRaycasts = false;
}

void TooltipBehaviour::SetText(const std::string& value) {
  if (text) text->text = value;
}

void TooltipBehaviour::Show() {
  shown_ = true;
  if (text) text->gameObject().SetActive(true);
}

void TooltipBehaviour::OnLateFrame() {
  // Late, so a popup opened during this frame already counts.
  const engine::GameObject* control = gameObject().Parent();
  const auto* rect = control ? control->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  // Only the control's centre is probed. A hit on nothing, on the control or on one of its
  // descendants, this hint included, leaves it uncovered.
  const engine::UiHit hit = engine::UiRaycast(engine(), rect->ScreenRect().Center());
  covered_ = false;
  if (hit.graphic) {
    covered_ = true;
    for (const engine::GameObject* o = &hit.graphic->gameObject(); o; o = o->Parent())
      if (o == control) covered_ = false;
  }
  auto* group = gameObject().GetComponent<engine::CanvasGroup>();
  if (!group) group = &gameObject().AddComponent<engine::CanvasGroup>();
  // Hiding by alpha leaves shown_ and the active state as they are, so the hint returns by itself
  // once the cover is gone.
  group->alpha = covered_ ? 0 : 1;
}

void TooltipBehaviour::Hide() {
  shown_ = false;
  if (text) text->gameObject().SetActive(false);
}

}  // namespace Redirar
