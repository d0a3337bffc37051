#pragma once
// The debug control panel of development track scenes: buttons to restart the track,
// jump to another scene and step through the race cameras.
#include <optional>
#include <string>

#include "engine/base_behaviour.h"
#include "options/game_options.h"

class GameSettings;

namespace Race {

class controls : public engine::BaseBehaviour {
 public:
  explicit controls(GameSettings* settings) : settings(settings) {}

  void RestartLevel();
  // An unknown scene name is logged and changes nothing.
  void ChangeToScene(const std::string& sceneToChangeTo);
  // The next camera position: applied, made current and stored.
  void ChangeCamera();
  bool OnMessage(const std::string& method) override;

  GameSettings* settings;

 protected:
  void OnStart() override;
  std::vector<Dependency> Dependencies() const override { return {{"settings", settings != nullptr}}; }

 private:
  std::optional<GameplayOptions> gameplay_;
};

// A placeholder for a throttle button on the debug panel; pressing it does nothing.
class controlsCar : public engine::Component {
 public:
  void throttleButton() {}
};

}  // namespace Race
