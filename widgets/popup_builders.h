#pragma once
// Builds the shared popups into a scene: a canvas above the screen's own, a darkening
// overlay that takes every tap outside the panel, and the panel with its texts and
// buttons. Layout units are canvas units at 1280 x 720. Each popup starts closed.
#include <string>

#include "engine/math.h"
#include "engine/scene.h"

namespace engine {
class Button;
class Canvas;
class Text;
}  // namespace engine

namespace Redirar {

class ConfirmPopupBehaviour;
class ErrorPopupBehaviour;
class PopupsBehaviour;
class Fade;

// A canvas for popups; higher sorting orders draw on top.
engine::Canvas& AddPopupCanvas(engine::Scene& scene, const std::string& name, int sortingOrder = 50);

struct PopupFrame {
  engine::GameObject* overlay;
  engine::GameObject* panel;
  engine::Text* title;
};
// An overlay under `parent` with a centred panel of `size`; the title is empty when not given.
PopupFrame AddPopupFrame(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                         engine::Vector2 size, const std::string& title = "");
// A button along the panel's bottom edge, `x` from its centre.
engine::Button& AddPopupButton(engine::Scene& scene, engine::GameObject& panel, const std::string& name,
                               const std::string& caption, float x, float width = 240);

// Yes and no, and a close cross; Enter is yes, Escape no.
ConfirmPopupBehaviour& BuildConfirmPopup(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                                         const std::string& yes = "Yes", const std::string& no = "No");
// A message and an "OK" that closes it (Enter and Escape both).
ErrorPopupBehaviour& BuildErrorPopup(engine::Scene& scene, engine::GameObject& parent, const std::string& name);
// The holder with a confirmation and a game-update popup.
PopupsBehaviour& BuildPopups(engine::Scene& scene, engine::GameObject& parent);
// A full-screen fade with a "Loading..." indicator, transparent and hidden at first.
Fade& BuildFade(engine::Scene& scene, engine::GameObject& parent);

}  // namespace Redirar
