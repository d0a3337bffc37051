#pragma once
// The player's two settings records, kept by GameSettings and stored in the object store.
// Game options: graphics, sound, controls, camera tilt and speed unit. Gameplay options:
// the race camera and which shadow cars are shown.
//
// A record's OnOptionsApply list is shared by its copies: the options screen edits a
// copy and makes it current on save, and the race's subscribers must still hear it.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/event.h"
#include "options/ghost_setting.h"
#include "options/option_values.h"
#include "saves/object_record.h"
#include "model/saveable.h"

class GameOptions : public ISaveable {
 public:
  GameOptions(std::int32_t antialiasing, std::int32_t textureQuality, std::int32_t shadows, std::int32_t details,
              float volume, float sensitivity, ControlsScheme controlsScheme, std::int32_t cameraTilt,
              std::int32_t speedUnit);

  // The scheme is tilt on a device with an accelerometer, else the keyboard and gamepad.
  static GameOptions Defaults();
  static GameOptions LowSettings();
  static GameOptions HighSettings();

  // Pushes anti-aliasing, texture limit and master volume to the engine, in that order.
  // The other fields reach their readers at race start and through OnOptionsApply.
  void ApplyOptions() const;

  // Each stores the value and applies at once, also on a copy not yet saved.
  void UpdateAntialiasing(std::int32_t value);
  void UpdateTextureQuality(std::int32_t value);
  void UpdateShadows(std::int32_t value);
  void UpdateDetails(std::int32_t value);
  void UpdateVolume(float value);
  void UpdateSensitivity(float value);
  void UpdateControlsScheme(ControlsScheme value);
  void UpdateCameraTilt(std::int32_t value);
  void UpdateSpeedUnity(std::int32_t value);

  std::string GetObjectId() const override { return "gameOptions"; }
  // Field by field; the copy shares this record's OnOptionsApply list.
  GameOptions Clone() const { return *this; }
  engine::Event<>& OnOptionsApply() const { return *onOptionsApply_; }

  std::int32_t antialiasing;
  std::int32_t textureQuality;
  std::int32_t shadows;
  std::int32_t details;
  float volume;
  float sensitivity;
  std::int32_t cameraTilt;
  std::int32_t speedUnit;
  ControlsScheme controlsScheme;

 private:
  std::shared_ptr<engine::Event<>> onOptionsApply_ = std::make_shared<engine::Event<>>();
};

class GameplayOptions : public ISaveable {
 public:
  GameplayOptions(std::int32_t camera, std::uint8_t ghosts) : camera(camera), ghosts(ghosts) {}

  static GameplayOptions Defaults() { return GameplayOptions(CameraPosition::firstPerson, GhostSetting::initial); }

  // Selects the race camera by `camera` in the scene's car camera controller, if any:
  // the controller listens to CameraApply while it is enabled.
  void ApplyOptions() const { CameraApply().Invoke(camera); }
  void UpdateCamera(std::int32_t value) {
    camera = value;
    ApplyOptions();
  }
  static engine::Event<std::int32_t>& CameraApply();

  std::string GetObjectId() const override { return "gameplayOptions"; }
  GameplayOptions Clone() const { return *this; }
  GhostSetting GetGhostSetting() const { return GhostSetting(ghosts); }

  std::int32_t camera;
  std::uint8_t ghosts;
};

template <>
struct Kestrix::Saves::ObjectRecord<GameOptions> {
  static constexpr std::string_view kClass = "GameOptions";
  static nlohmann::json Write(const GameOptions& options);
  static GameOptions Read(const nlohmann::json& fields);
};

template <>
struct Kestrix::Saves::ObjectRecord<GameplayOptions> {
  static constexpr std::string_view kClass = "GameplayOptions";
  static nlohmann::json Write(const GameplayOptions& options);
  static GameplayOptions Read(const nlohmann::json& fields);
};
