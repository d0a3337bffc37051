#pragma once
// The options screen. It edits a copy of the current options (each change applies the
// engine-wide values at once, as the player expects to hear the volume change) and makes
// the copy current and stored only on Save; leaving without saving keeps the stored
// options, and coming back shows them again. The ghosts shown in races and the race
// camera (the gameplay options) are edited and saved the same way.
#include "engine/base_behaviour.h"
#include "menus/option_controls.h"
#include "options/game_options.h"

namespace engine {
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace Redirar {

struct OptionsControls {
  HorizontalSelectBehaviour* antialiasing = nullptr;
  HorizontalSelectBehaviour* textures = nullptr;
  HorizontalSelectBehaviour* shadows = nullptr;
  HorizontalSelectBehaviour* details = nullptr;
  engine::Slider* sound = nullptr;
  engine::Text* soundValue = nullptr;  // "80%"
  IncrementalSelectBehaviour* sensitivity = nullptr;
  ControlsSchemeSelectBehaviour* controlsScheme = nullptr;
  HorizontalSelectBehaviour* cameraTilt = nullptr;
  HorizontalSelectBehaviour* speedUnit = nullptr;
  HorizontalSelectBehaviour* camera = nullptr;
  engine::Toggle* ghosts[4] = {};  // personal best, national, world, next trophy
};

class OptionsBehaviour : public engine::BaseBehaviour {
 public:
  explicit OptionsBehaviour(OptionsControls controls) : controls(controls) {}

  void Save();
  const GameOptions& Working() const { return *options_; }
  const GameplayOptions& WorkingGameplay() const { return *gameplay_; }

  void AntialisingUpdated(float value) { options_->UpdateAntialiasing(static_cast<std::int32_t>(value)); }
  void TextureQualityUpdated(float value) { options_->UpdateTextureQuality(static_cast<std::int32_t>(value)); }
  void ShadowsUpdated(float value) { options_->UpdateShadows(static_cast<std::int32_t>(value)); }
  void DetailsUpdated(float value) { options_->UpdateDetails(static_cast<std::int32_t>(value)); }
  void SoundLevelUpdated(float value);
  void SensitivityUpdated(float value) { options_->UpdateSensitivity(value); }
  void ControlsSchemeUpdated(ControlsScheme value) { options_->UpdateControlsScheme(value); }
  void CameraTiltUpdated(float value) { options_->UpdateCameraTilt(static_cast<std::int32_t>(value)); }
  void SpeedUnityUpdate(float value) { options_->UpdateSpeedUnity(static_cast<std::int32_t>(value)); }

  OptionsControls controls;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;

 private:
  void ShowValues();
  std::optional<GameOptions> options_;
  std::optional<GameplayOptions> gameplay_;
  bool started_ = false;
};

}  // namespace Redirar
