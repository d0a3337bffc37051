#pragma once
// Tells the player which graphics settings the game chose for the device; the main menu
// opens it when the launch measurement fell back to low settings.
#include <string>

#include "engine/event.h"
#include "widgets/popups.h"

namespace engine {
class Scene;
class GameObject;
}  // namespace engine

class InitializedSettingsPopup : public Redirar::BasePopupBehaviour {
 public:
  explicit InitializedSettingsPopup(engine::Text* message) : message(message) {}
  // The message becomes `format` with `type` ("low") in place of its "{0}".
  void SetMessage(const std::string& type);
  void Close() override;

  engine::Text* message;
  std::string format =
      "The game chose {0} graphics settings\nso that races run smoothly on this device.\nYou can change them in Options.";
  engine::Event<> OnClose;

 protected:
  std::vector<Dependency> Dependencies() const override { return {{"message", message != nullptr}}; }
};

// The popup, closed, with its message and an "OK" (Enter and Escape both).
InitializedSettingsPopup& BuildInitializedSettingsPopup(engine::Scene& scene, engine::GameObject& parent);
