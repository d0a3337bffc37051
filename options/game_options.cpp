/*
 * Builds the two options records, pushes part of one to the engine-wide values, and turns both
 * into JSON and back. Each updater of the game options stores its field and calls ApplyOptions,
 * which copies three fields into the process's one EngineOptions and then raises Changed for its
 * readers. None of this raises OnOptionsApply, so a caller that wants those subscribers told must
 * invoke it. The record specializations at the end pair each Write with a Read that expects the
 * same keys.
 */
#include "options/game_options.h"

#include "engine/device.h"
#include "options/engine_options.h"

GameOptions::GameOptions(std::int32_t antialiasing, std::int32_t textureQuality, std::int32_t shadows,
                         std::int32_t details, float volume, float sensitivity, ControlsScheme controlsScheme,
                         std::int32_t cameraTilt, std::int32_t speedUnit)
    : antialiasing(antialiasing),
      textureQuality(textureQuality),
      shadows(shadows),
      details(details),
      volume(volume),
      sensitivity(sensitivity),
      cameraTilt(cameraTilt),
      speedUnit(speedUnit),
      controlsScheme(controlsScheme) {}

GameOptions GameOptions::Defaults() {
  // Tilting steers only a device that can feel it.
  const ControlsScheme scheme = engine::HasAccelerometer() ? ControlsScheme::Tilt : ControlsScheme::Keyboard;
  return GameOptions(Antialiasing::Off, TextureQuality::FullSize, ShadowsSetting::Off, LevelOfDetails::High,
                     Volume::Full, Sensitivity::Half, scheme, CameraTiltSetting::On, SpeedUnit::Kmh);
}

// Starts from Defaults, so volume, sensitivity, camera tilt, speed unit and scheme are the default
// ones too; a preset does not carry over the player's own choices.
GameOptions GameOptions::LowSettings() {
  GameOptions options = Defaults();
  options.antialiasing = Antialiasing::Off;
  options.textureQuality = TextureQuality::HalfSize;
  options.shadows = ShadowsSetting::Off;
  options.details = LevelOfDetails::Low;
  return options;
}

GameOptions GameOptions::HighSettings() {
  GameOptions options = Defaults();
  options.antialiasing = Antialiasing::Medium;
  options.textureQuality = TextureQuality::FullSize;
  options.shadows = ShadowsSetting::Off;
  options.details = LevelOfDetails::High;
  return options;
}

void GameOptions::ApplyOptions() const {
  EngineOptions& engine = EngineOptions::Current();
  engine.antialiasing = antialiasing;
  engine.textureLimit = textureQuality;
  engine.masterVolume = volume;
  // Raised after all three are written, so a listener that reads Current() never sees a mix of old
  // and new values.
  EngineOptions::Changed().Invoke();
}

void GameOptions::UpdateAntialiasing(std::int32_t value) {
  antialiasing = value;
  ApplyOptions();
}
void GameOptions::UpdateTextureQuality(std::int32_t value) {
  textureQuality = value;
  ApplyOptions();
}
void GameOptions::UpdateShadows(std::int32_t value) {
  shadows = value;
  ApplyOptions();
}
void GameOptions::UpdateDetails(std::int32_t value) {
  details = value;
  ApplyOptions();
}
void GameOptions::UpdateVolume(float value) {
  volume = value;
  ApplyOptions();
}
// EngineOptions holds no sensitivity, yet this still writes its three values again and raises
// Changed, so a listener must accept a change that alters nothing for it.
void GameOptions::UpdateSensitivity(float value) {
  sensitivity = value;
  ApplyOptions();
}
void GameOptions::UpdateControlsScheme(ControlsScheme value) {
  controlsScheme = value;
  ApplyOptions();
}
void GameOptions::UpdateCameraTilt(std::int32_t value) {
  cameraTilt = value;
  ApplyOptions();
}
void GameOptions::UpdateSpeedUnity(std::int32_t value) {
  speedUnit = value;
  ApplyOptions();
}

engine::Event<std::int32_t>& GameplayOptions::CameraApply() {
  static engine::Event<std::int32_t> event;
  return event;
}

// Built on the first call, so code that runs during static initialization in another source file
// can use it too; each later call returns the same object.
EngineOptions& EngineOptions::Current() {
  static EngineOptions current;
  return current;
}

engine::Event<>& EngineOptions::Changed() {
  static engine::Event<> event;
  return event;
}

namespace Kestrix::Saves {

nlohmann::json ObjectRecord<GameOptions>::Write(const GameOptions& o) {
  return {{"antialiasing", o.antialiasing},
          {"textureQuality", o.textureQuality},
          {"shadows", o.shadows},
          {"details", o.details},
          {"volume", o.volume},
          {"sensitivity", o.sensitivity},
          {"cameraTilt", o.cameraTilt},
          {"speedUnit", o.speedUnit},
          {"controlsScheme", static_cast<std::uint8_t>(o.controlsScheme)}};
}

GameOptions ObjectRecord<GameOptions>::Read(const nlohmann::json& f) {
  const auto scheme = f.at("controlsScheme").get<std::uint8_t>();
  // Checked before the cast, as the enum has no name for a larger number: 2 is Keyboard and
  // passes, 3 throws. Keyboard must stay the highest scheme, or this bound has to move.
  if (scheme > static_cast<std::uint8_t>(ControlsScheme::Keyboard)) throw DamagedObjectRecord("unknown controls scheme");
  return GameOptions(f.at("antialiasing").get<std::int32_t>(), f.at("textureQuality").get<std::int32_t>(),
                     f.at("shadows").get<std::int32_t>(), f.at("details").get<std::int32_t>(),
                     f.at("volume").get<float>(), f.at("sensitivity").get<float>(), static_cast<ControlsScheme>(scheme),
                     f.at("cameraTilt").get<std::int32_t>(), f.at("speedUnit").get<std::int32_t>());
}

nlohmann::json ObjectRecord<GameplayOptions>::Write(const GameplayOptions& o) {
  return {{"camera", o.camera}, {"ghosts", o.ghosts}};
}

GameplayOptions ObjectRecord<GameplayOptions>::Read(const nlohmann::json& f) {
  return GameplayOptions(f.at("camera").get<std::int32_t>(), f.at("ghosts").get<std::uint8_t>());
}

}  // namespace Kestrix::Saves
