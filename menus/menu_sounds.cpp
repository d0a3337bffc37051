#include "menus/menu_sounds.h"

#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"

namespace Redirar {

namespace {
// A race's HUD (its canvas takes no keyboard focus) holds the driving controls, held and
// let go all race long: they are not menus and do not click.
bool OnAMenu(const engine::Selectable& control) {
  const auto* canvas = control.gameObject().GetComponentInParent<engine::Canvas>();
  return !canvas || canvas->navigation;
}
}  // namespace

void MenuSoundsBehaviour::OnEnable() {
  if (!speaker) return;
  subscriptions_.Add(engine::Selectable::AnyClicked(), [this](engine::Selectable& control) {
    if (OnAMenu(control)) speaker->PlayOneShot(kClick);
  });
  subscriptions_.Add(engine::Selectable::AnyFocused(), [this](engine::Selectable& control) {
    if (OnAMenu(control)) speaker->PlayOneShot(kFocus);
  });
}

MenuSoundsBehaviour& AddMenuSounds(engine::Scene& scene) {
  engine::GameObject& o = scene.CreateObject("MenuSounds");
  auto& speaker = o.AddComponent<engine::AudioSource>();
  return o.AddComponent<MenuSoundsBehaviour>(&speaker);
}

}  // namespace Redirar
