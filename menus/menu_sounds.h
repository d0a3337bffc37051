#pragma once
// The menus' small sounds: a click for every control pressed and a soft tick when the
// keyboard or gamepad focus moves onto one, over whatever the scene shows (popups too,
// and tiles made after the scene was built), except a race's driving controls. On the
// effects bus, so the volume option sets them like the race's sounds.
#include "engine/base_behaviour.h"
#include "engine/event.h"

namespace engine {
class AudioSource;
class Scene;
}  // namespace engine

namespace Redirar {

class MenuSoundsBehaviour : public engine::BaseBehaviour {
 public:
  explicit MenuSoundsBehaviour(engine::AudioSource* speaker) : speaker(speaker) {}
  engine::AudioSource* speaker;
  static constexpr const char* kClick = "UI/click";
  static constexpr const char* kFocus = "UI/focus";

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }
  std::vector<Dependency> Dependencies() const override { return {{"speaker", speaker != nullptr}}; }

 private:
  engine::Subscriptions subscriptions_;
};

MenuSoundsBehaviour& AddMenuSounds(engine::Scene& scene);

}  // namespace Redirar
