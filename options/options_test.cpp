/*
 * Tests the options records, their presets, the engine values and events they drive, their trip
 * through the object store, the sensitivity conversion and the ghost flags. The accelerometer
 * answer, EngineOptions and the two static events belong to the whole process, so a test that
 * alters or subscribes to them cleans up before it ends; otherwise the next test would start from
 * its leftovers.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/device.h"
#include "engine/test_support.h"
#include "options/engine_options.h"
#include "options/game_options.h"
#include "options/sensitivity_migration.h"
#include "options/steering_sensitivity.h"
#include "saves/object_store.h"

namespace {

// Compares the nine stored values one by one, floats exactly. The OnOptionsApply list is left out,
// since a record read back gets a list of its own. A field added to GameOptions needs a line here,
// or the store test would pass without it.
void ExpectSameOptions(const GameOptions& a, const GameOptions& b) {
  EXPECT_EQ(a.antialiasing, b.antialiasing);
  EXPECT_EQ(a.textureQuality, b.textureQuality);
  EXPECT_EQ(a.shadows, b.shadows);
  EXPECT_EQ(a.details, b.details);
  EXPECT_EQ(a.volume, b.volume);
  EXPECT_EQ(a.sensitivity, b.sensitivity);
  EXPECT_EQ(a.cameraTilt, b.cameraTilt);
  EXPECT_EQ(a.speedUnit, b.speedUnit);
  EXPECT_EQ(a.controlsScheme, b.controlsScheme);
}

// A device that can feel its tilt starts with the tilt scheme; a desktop, which cannot,
// with the keyboard and gamepad, and its presets keep that.
TEST(GameOptions, TheDefaultSchemeFollowsTheAccelerometer) {
  struct Case {
    bool accelerometer;
    ControlsScheme scheme;
  };
  // The false case has to come last: it leaves the process with the desktop's answer, which the
  // check after the loop expects.
  for (const Case c : {Case{true, ControlsScheme::Tilt}, Case{false, ControlsScheme::Keyboard}}) {
    engine::SetHasAccelerometer(c.accelerometer);
    EXPECT_EQ(GameOptions::Defaults().controlsScheme, c.scheme) << c.accelerometer;
    EXPECT_EQ(GameOptions::LowSettings().controlsScheme, c.scheme);
    EXPECT_EQ(GameOptions::HighSettings().controlsScheme, c.scheme);
  }
  EXPECT_FALSE(engine::HasAccelerometer()) << "the desktop's own answer is restored";
}

TEST(GameOptions, FreshInstallDefaultsAndPresets) {
  engine::SetHasAccelerometer(true);  // the phone the defaults were written for
  const GameOptions d = GameOptions::Defaults();
  EXPECT_EQ(d.antialiasing, Antialiasing::Off);
  EXPECT_EQ(d.textureQuality, TextureQuality::FullSize);
  EXPECT_EQ(d.shadows, ShadowsSetting::Off);
  EXPECT_EQ(d.details, LevelOfDetails::High);
  EXPECT_EQ(d.volume, 1.0f);
  EXPECT_EQ(d.sensitivity, 0.5f);
  EXPECT_EQ(d.controlsScheme, ControlsScheme::Tilt);
  EXPECT_EQ(d.cameraTilt, CameraTiltSetting::On);
  EXPECT_EQ(d.speedUnit, SpeedUnit::Kmh);
  const GameplayOptions g = GameplayOptions::Defaults();
  EXPECT_EQ(g.camera, CameraPosition::firstPerson);
  EXPECT_EQ(g.ghosts, 15);
  EXPECT_TRUE(g.GetGhostSetting().IsSet(GhostSetting::personalBest | GhostSetting::nextTrophy));

  struct Preset {
    GameOptions options;
    std::int32_t antialiasing, textureQuality, details;
  };
  for (const Preset& p : {Preset{GameOptions::LowSettings(), Antialiasing::Off, TextureQuality::HalfSize, 0},
                          Preset{GameOptions::HighSettings(), Antialiasing::Medium, TextureQuality::FullSize, 1}}) {
    // Starting from the defaults means that a preset which altered any field beyond these three
    // would fail. The accelerometer is still on here, so both sides have the tilt scheme.
    GameOptions expected = d;
    expected.antialiasing = p.antialiasing;
    expected.textureQuality = p.textureQuality;
    expected.details = p.details;
    ExpectSameOptions(p.options, expected);
  }
  EXPECT_EQ(SpeedUnit::Label(SpeedUnit::Kmh), "km/h");
  EXPECT_EQ(SpeedUnit::Label(SpeedUnit::Mph), "mph");
  engine::SetHasAccelerometer(false);
}

TEST(GameOptions, EveryUpdateAppliesTheEngineWideValuesAtOnce) {
  GameOptions options = GameOptions::Defaults();
  int changes = 0;
  const auto token = EngineOptions::Changed().Subscribe([&] { ++changes; });
  options.UpdateAntialiasing(Antialiasing::High);
  options.UpdateTextureQuality(TextureQuality::EighthSize);
  options.UpdateVolume(Volume::Quarter);
  EXPECT_EQ(EngineOptions::Current().antialiasing, 8);
  EXPECT_EQ(EngineOptions::Current().textureLimit, 3);
  EXPECT_EQ(EngineOptions::Current().masterVolume, 0.25f);
  options.UpdateSpeedUnity(SpeedUnit::Mph);
  options.UpdateControlsScheme(ControlsScheme::Touch);
  EXPECT_EQ(options.speedUnit, SpeedUnit::Mph);
  EXPECT_EQ(options.controlsScheme, ControlsScheme::Touch);
  // One for each of the five updates, including the speed unit and the scheme, which EngineOptions
  // does not hold.
  EXPECT_EQ(changes, 5);
  // The event outlives this test while the lambda refers to a local counter, so the subscription
  // must go before the test returns.
  EngineOptions::Changed().Unsubscribe(token);
  GameOptions::Defaults().ApplyOptions();
}

TEST(GameOptions, ACopySharesTheApplyListButNotTheValues) {
  GameOptions current = GameOptions::Defaults();
  std::vector<std::string> heard;
  current.OnOptionsApply().Subscribe([&] { heard.push_back("dashboard"); });
  current.OnOptionsApply().Subscribe([&] { heard.push_back("cameras"); });
  GameOptions working = current.Clone();
  working.UpdateSpeedUnity(SpeedUnit::Mph);
  EXPECT_EQ(current.speedUnit, SpeedUnit::Kmh);
  // The update above raised only the engine's event; had it raised this list too, each name would
  // be heard twice. The copy's list is the one the original's subscribers joined, so both are
  // called, in the order they subscribed.
  working.OnOptionsApply().Invoke();
  EXPECT_EQ(heard, (std::vector<std::string>{"dashboard", "cameras"}));
}

TEST(GameplayOptions, ApplyingSelectsTheCameraInTheScene) {
  GameplayOptions options = GameplayOptions::Defaults();
  std::vector<int> selected;
  const auto token = GameplayOptions::CameraApply().Subscribe([&](int camera) { selected.push_back(camera); });
  options.ApplyOptions();
  options.UpdateCamera(CameraPosition::farBehindVehicle);
  EXPECT_EQ(selected, (std::vector<int>{1, 4}));
  GameplayOptions::CameraApply().Unsubscribe(token);
}

TEST(OptionRecords, ReadBackFromTheStore) {
  engine::test_support::TempDir dir;
  Kestrix::Saves::ObjectStore store(dir.path(), "p1");
  GameOptions options = GameOptions::LowSettings();
  // 0.73 has no exact binary form, so the exact comparison below also shows that the store loses
  // no float precision.
  options.sensitivity = 0.73f;
  for (ControlsScheme scheme : {ControlsScheme::Touch, ControlsScheme::Keyboard, ControlsScheme::Tilt}) {
    options.controlsScheme = scheme;
    store.save(options);
    ExpectSameOptions(*store.load<GameOptions>("gameOptions"), options);
  }
  store.save(GameplayOptions(CameraPosition::behindVehicle, GhostSetting::worldRank));
  const auto gameplay = store.load<GameplayOptions>("gameplayOptions");
  EXPECT_EQ(gameplay->camera, 3);
  EXPECT_EQ(gameplay->ghosts, 4);
}

// Keeps preferences in memory, so a test can look at the keys and count the saves. Bools share the
// map with ints as 0 or 1; strings are not kept, and reading one gives back the default.
struct MapPreferences : Kestrix::Saves::PreferenceStorage {
  std::map<std::string, int> ints;
  int saves = 0;
  bool GetBool(const std::string& key, bool d) const override { return GetInt(key, d ? 1 : 0) == 1; }
  void SetBool(const std::string& key, bool v) override { ints[key] = v ? 1 : 0; }
  int GetInt(const std::string& key, int d) const override { return ints.contains(key) ? ints.at(key) : d; }
  void SetInt(const std::string& key, int v) override { ints[key] = v; }
  std::string GetString(const std::string&, const std::string& d) const override { return d; }
  void SetString(const std::string&, const std::string&) override {}
  void Save() override { ++saves; }
};

TEST(SensitivityMigration, ConvertsOnceThroughBothOldRanges) {
  EXPECT_EQ(SteeringSensitivity::compute(1.0f), 3.0f);
  // (2.5 - 1) / 2 = 0.75; the next one gives -0.25, which the clamp raises to 0.
  EXPECT_EQ(SteeringSensitivity::migrate(2.5f), 0.75f);
  EXPECT_EQ(SteeringSensitivity::migrate(0.5f), 0.0f);

  MapPreferences prefs;
  GameOptions options = GameOptions::Defaults();
  options.sensitivity = 0.25f;
  std::vector<float> saved;
  const auto save = [&](const GameOptions& o) { saved.push_back(o.sensitivity); };
  // The second conversion starts from the first one's result, so their order matters. The end
  // value here equals the starting 0.25, and the list of saved values is what shows the step
  // through 0.
  MigrateSensitivityOptions(options, prefs, false, save);
  // 0.25 of 0.5..2.5 is multiplier 1 (option 0); 0 of 1.5..3 is 1.5 (option 0.25).
  EXPECT_EQ(saved, (std::vector<float>{0.0f, 0.25f}));
  EXPECT_EQ(options.sensitivity, 0.25f);
  EXPECT_EQ(prefs.ints.at("1.00_SENSITIVITY_OPTIONS"), 1);
  EXPECT_EQ(prefs.ints.at("1.0.4_SENSITIVITY_OPTIONS"), 1);
  EXPECT_EQ(prefs.saves, 2);

  options.sensitivity = 0.9f;
  MigrateSensitivityOptions(options, prefs, false, save);  // a second launch
  EXPECT_EQ(options.sensitivity, 0.9f);
  EXPECT_EQ(saved.size(), 2u);
}

TEST(SensitivityMigration, ANewPlayerOnlyGetsTheKeys) {
  MapPreferences prefs;
  GameOptions options = GameOptions::Defaults();
  int saves = 0;
  MigrateSensitivityOptions(options, prefs, true, [&](const GameOptions&) { ++saves; });
  EXPECT_EQ(options.sensitivity, 0.5f);
  EXPECT_EQ(saves, 0);
  // Both keys are set without a conversion, so a value this player saves later is not taken for an
  // old one.
  EXPECT_EQ(prefs.ints.size(), 2u);
}

TEST(GhostSetting, FlagsSetAndClearedOneByOne) {
  GhostSetting setting(GhostSetting::off);
  setting.SetWorldRecord(true);
  setting.SetNextTrophy(true);
  EXPECT_EQ(setting.value(), 12);
  EXPECT_TRUE(setting.WorldRecord());
  // 12 & 5 is 4, not 5: one of the two flags asked for is not enough.
  EXPECT_FALSE(setting.IsSet(GhostSetting::worldRank | GhostSetting::personalBest));
  setting.SetWorldRecord(false);
  EXPECT_EQ(setting.value(), 8);
}

}  // namespace
