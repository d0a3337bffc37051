/*
 * Keeps working copies of the graphics and gameplay options in step with the controls of the
 * options screen. A control's event writes into the copy, ShowValues sends the copy's values back
 * to the controls, and Save hands fresh clones to GameSettings and stores them. The copies are
 * taken again on each enable, which drops edits that were not saved.
 */
#include "menus/options_behaviour.h"

#include "engine/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "options/ghost_setting.h"
#include "progress/game_settings.h"

namespace Redirar {

namespace {
// In the order of OptionsControls::ghosts; index i ties a toggle to its flag.
constexpr std::uint8_t kGhostFlags[4] = {GhostSetting::personalBest, GhostSetting::nationalRank, GhostSetting::worldRank,
                                         GhostSetting::nextTrophy};
}

void OptionsBehaviour::SoundLevelUpdated(float value) {
  options_->UpdateVolume(value);
  // The added 0.5 rounds to the nearest percent, as the cast cuts off decimals: 0.796 gives 80.1
  // and shows "80%".
  if (controls.soundValue) controls.soundValue->text = std::to_string(static_cast<int>(value * 100 + 0.5f)) + "%";
}

void OptionsBehaviour::OnCreate() {
  options_ = GameSettings::GetInstance().Options().Clone();
  gameplay_ = GameSettings::GetInstance().Gameplay().Clone();
}

void OptionsBehaviour::OnStart() {
  auto bind = [](HorizontalSelectBehaviour* control, auto handler) {
    if (control) control->onValueChanged.Subscribe(handler);
  };
  bind(controls.antialiasing, [this](float v) { AntialisingUpdated(v); });
  bind(controls.textures, [this](float v) { TextureQualityUpdated(v); });
  bind(controls.shadows, [this](float v) { ShadowsUpdated(v); });
  bind(controls.details, [this](float v) { DetailsUpdated(v); });
  bind(controls.cameraTilt, [this](float v) { CameraTiltUpdated(v); });
  bind(controls.speedUnit, [this](float v) { SpeedUnityUpdate(v); });
  bind(controls.camera, [this](float v) { gameplay_->camera = static_cast<std::int32_t>(v); });
  if (controls.sound) controls.sound->onValueChanged.Subscribe([this](float v) { SoundLevelUpdated(v); });
  if (controls.sensitivity) controls.sensitivity->onValueChanged.Subscribe([this](float v) { SensitivityUpdated(v); });
  if (controls.controlsScheme)
    controls.controlsScheme->onValueChanged.Subscribe([this](ControlsScheme s) { ControlsSchemeUpdated(s); });
  for (int i = 0; i < 4; ++i)
    if (engine::Toggle* t = controls.ghosts[i])
      t->onValueChanged.Subscribe([this, flag = kGhostFlags[i]](bool on) {
        // Sets or clears this toggle's bit and leaves the other ghosts' bits as they were.
        gameplay_->ghosts = static_cast<std::uint8_t>(on ? gameplay_->ghosts | flag : gameplay_->ghosts & ~flag);
      });
  // Comes after the subscriptions, so the events raised while showing the values already reach the
  // working copies. Only then may OnEnable show values itself, which is what started_ records.
  ShowValues();
  started_ = true;
}

void OptionsBehaviour::OnEnable() {
  options_ = GameSettings::GetInstance().Options().Clone();
  gameplay_ = GameSettings::GetInstance().Gameplay().Clone();
  if (started_) ShowValues();
}

void OptionsBehaviour::ShowValues() {
  // Copies: each control's event writes back into the working record as it is set.
  const GameOptions o = options_->Clone();
  const GameplayOptions g = gameplay_->Clone();
  auto show = [](HorizontalSelectBehaviour* control, float value) {
    if (control) control->SetValue(value);
  };
  show(controls.antialiasing, static_cast<float>(o.antialiasing));
  show(controls.textures, static_cast<float>(o.textureQuality));
  show(controls.shadows, static_cast<float>(o.shadows));
  show(controls.details, static_cast<float>(o.details));
  show(controls.cameraTilt, static_cast<float>(o.cameraTilt));
  show(controls.speedUnit, static_cast<float>(o.speedUnit));
  show(controls.camera, static_cast<float>(g.camera));
  if (controls.sound) {
    // The slider is set silently and the handler called directly, so the volume and the percent
    // text are updated even if the slider already stood at this value.
    controls.sound->SetValueWithoutNotify(o.volume);
    SoundLevelUpdated(o.volume);
  }
  if (controls.sensitivity) controls.sensitivity->SetValue(o.sensitivity);
  if (controls.controlsScheme) controls.controlsScheme->SetValue(o.controlsScheme);
  for (int i = 0; i < 4; ++i)
    if (engine::Toggle* t = controls.ghosts[i]) t->SetIsOnWithoutNotify((g.ghosts & kGhostFlags[i]) != 0);
  gameplay_->ghosts = g.ghosts;
}

void OptionsBehaviour::Save() {
  GameSettings& settings = GameSettings::GetInstance();
  // Clones again, so edits made after saving do not reach the current options until the next Save.
  settings.Options(options_->Clone());
  settings.save(settings.Options());
  settings.Gameplay(gameplay_->Clone());
  settings.save(settings.Gameplay());
  // In the pause menu the race camera takes the saved view at once.
  settings.Gameplay().ApplyOptions();
  if (settings.Options().OnOptionsApply().HasHandlers()) settings.Options().OnOptionsApply().Invoke();
}

}  // namespace Redirar
