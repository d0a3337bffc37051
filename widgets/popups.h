#pragma once
// The popups every screen shares: a modal panel over a darkening overlay, opened and
// closed as one, and pressable from the keyboard as well as the mouse. Enter presses the
// popup's default button and Escape its cancel button; only the popup opened last hears
// the keys, and not in the frame it opened (the key that opened it must not also answer it).
//
// With keyboard focus navigation on, Return presses the control the focus is on, so the
// popup leaves Return to it; in a text field Return still means the default button.
//
// Buttons keep two kinds of actions: those wired when the popup is built (closing it)
// stay, those a caller hands to Open replace the previous caller's, so a popup reused for
// another question never runs the old answer.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"

namespace engine {
class Button;
class CanvasGroup;
class Component;
class GameObject;
class Text;
}  // namespace engine

namespace Redirar {

// Lives on the popup's panel; the panel's parent is its overlay.
class BasePopupBehaviour : public engine::BaseBehaviour {
 public:
  virtual void Open();
  virtual void Close();
  bool IsOpened() const;
  // Whether `control` is part of this popup.
  bool Contains(const engine::Component& control) const;

  engine::Button* defaultButton = nullptr;  // Enter
  engine::Button* cancelButton = nullptr;   // Escape

 protected:
  void OnFrame() override;

 private:
  bool HearsKeys() const;
  bool NavigatorTakesReturn() const;
  std::uint64_t openedOrder_ = 0;
  std::uint64_t openedFrame_ = 0;
};

// A question with a yes and a no; the close button answers no.
class ConfirmPopupBehaviour : public BasePopupBehaviour {
 public:
  ConfirmPopupBehaviour(engine::Text* question, engine::Button* close, engine::Button* decline, engine::Button* accept)
      : question(question), close(close), decline(decline), accept(accept) {}
  void Open(const std::string& text, std::function<void()> yes, std::function<void()> no);
  using BasePopupBehaviour::Open;

  engine::Text* question;
  engine::Button* close;
  engine::Button* decline;
  engine::Button* accept;

 protected:
  std::vector<Dependency> Dependencies() const override {
    return {{"question", question != nullptr}, {"accept", accept != nullptr}, {"decline", decline != nullptr}};
  }
};

// A message with one button that closes it.
class ErrorPopupBehaviour : public BasePopupBehaviour {
 public:
  explicit ErrorPopupBehaviour(engine::Text* message) : message(message) {}
  void Open(const std::string& text);
  using BasePopupBehaviour::Open;

  engine::Text* message;
};

// The popup holder: the confirmation and game-update popups of a scene, opened with it.
class PopupsBehaviour : public engine::BaseBehaviour {
 public:
  PopupsBehaviour(ConfirmPopupBehaviour* confirm, ConfirmPopupBehaviour* gameUpdate)
      : confirm(confirm), gameUpdate(gameUpdate) {}
  void OpenConfirm(const std::string& question, std::function<void()> yes, std::function<void()> no);
  void CloseConfirm();
  void OpenGameUpdate(const std::string& question, std::function<void()> yes, std::function<void()> no);
  void CloseGameUpdate();
  // A message with an OK button; without an info popup in the scene it is only logged.
  void OpenInfo(const std::string& text);

  ConfirmPopupBehaviour* confirm;
  ConfirmPopupBehaviour* gameUpdate;
  ErrorPopupBehaviour* info = nullptr;  // optional

 protected:
  std::vector<Dependency> Dependencies() const override {
    return {{"confirm", confirm != nullptr}, {"gameUpdate", gameUpdate != nullptr}};
  }
};

// A full-screen overlay that fades in (to opaque) and out over `duration` seconds of real
// time, with a spinner for waits behind it.
class Fade : public engine::BaseBehaviour {
 public:
  Fade(engine::CanvasGroup* group, engine::GameObject* loadingIndicator)
      : group(group), loadingIndicator(loadingIndicator) {}
  void FadeIn();
  void FadeOut();
  void Solid();
  void ShowLoading();
  void HideLoading();
  bool FadeInProgress() const { return progress_ < 1; }

  float duration = 1;
  engine::CanvasGroup* group;
  engine::GameObject* loadingIndicator;

 protected:
  void OnFrame() override;

 private:
  float from_ = 0;
  float to_ = 0;
  float progress_ = 1;
};

// A hint next to a control; it shows itself whenever it is enabled. It sits on the
// control it points at (its parent). While something covers that
// control (a popup's overlay, a screen over it) the hint is not painted: it would stand
// on top of what covers it, pointing at a control the player cannot reach.
class TooltipBehaviour : public engine::BaseBehaviour {
 public:
  explicit TooltipBehaviour(engine::Text* text) : text(text) {}
  void SetText(const std::string& value);
  void Show();
  void Hide();
  bool Shown() const { return shown_; }
  // Its control is under something else now (as of the last frame's end).
  bool Covered() const { return covered_; }

  engine::Text* text;

 protected:
  void OnEnable() override { Show(); }
  void OnLateFrame() override;

 private:
  bool shown_ = false;
  bool covered_ = false;
};

}  // namespace Redirar
