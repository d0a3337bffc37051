/*
 * Fills in and closes the popup about the chosen graphics settings, and builds it with its label
 * and its one button.
 */
#include "startup/initialized_settings_popup.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "widgets/popup_builders.h"
#include "widgets/ui_builders.h"

void InitializedSettingsPopup::SetMessage(const std::string& type) {
  // Works on a copy, so `format` keeps its placeholder and a later call can put in another type.
  std::string text = format;
  // Only the first "{0}" is replaced, 3 being its length; a format without one is shown as it is.
  if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, type);
  if (message) message->text = text;
}

void InitializedSettingsPopup::Close() {
  BasePopupBehaviour::Close();
  OnClose.Invoke();
}

InitializedSettingsPopup& BuildInitializedSettingsPopup(engine::Scene& scene, engine::GameObject& parent) {
  Redirar::PopupFrame f = Redirar::AddPopupFrame(scene, parent, "InitializedSettingsPopup", {640, 320}, "Graphics");
  engine::Text& message = Race::AddLabel(scene, *f.panel, "Message", {0.5f, 0.5f}, {0, 5}, {580, 130}, 24);
  engine::Button& ok = Redirar::AddPopupButton(scene, *f.panel, "Ok", "OK", 0);
  auto& popup = f.panel->AddComponent<InitializedSettingsPopup>(&message);
  ok.onClick.Subscribe([&popup] { popup.Close(); });
  popup.defaultButton = popup.cancelButton = &ok;
  return popup;
}
