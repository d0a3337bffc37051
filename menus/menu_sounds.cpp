#include "menus/menu_sounds.h"

#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/selectable.h"

namespace Redirar {

void MenuSoundsBehaviour::OnEnable() {
  if (!speaker) return;
  subscriptions_.Add(engine::Selectable::AnyClicked(), [this](engine::Selectable&) { speaker->PlayOneShot(kClick); });
  subscriptions_.Add(engine::Selectable::AnyFocused(), [this](engine::Selectable&) { speaker->PlayOneShot(kFocus); });
}

MenuSoundsBehaviour& AddMenuSounds(engine::Scene& scene) {
  engine::GameObject& o = scene.CreateObject("MenuSounds");
  auto& speaker = o.AddComponent<engine::AudioSource>();
  return o.AddComponent<MenuSoundsBehaviour>(&speaker);
}

}  // namespace Redirar
