#pragma once
// GameSettings: the process's one local object store, and what it holds for the run: the
// option records, the stored record of the track being raced (`Stats`) and the record of
// the race under way (`ActualStats`). The race reads and writes those two through the
// RaceRecords interface it was built with.
//
// Whenever a track scene comes to life (the store's own creation inside one, or a later
// scene load), the round becomes that scene and `Stats` is read from its file again;
// `ActualStats` is left to the end-of-race flow, which resets it when a race starts.
//
// Where files go: the data directory (engine::DataDirectory() unless set here) and the
// profile id (the device account unless start-up sets the signed-in player's id before
// anything touches the store).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/singleton.h"
#include "options/game_options.h"
#include "progress/profile.h"
#include "model/race_records.h"
#include "saves/object_store.h"
#include "saves/player_preferences.h"
#include "model/shadow_type.h"

// The race round; its id is the track scene's name. Never stored, though it has an id.
struct Round : ISaveable {
  Round() = default;
  explicit Round(std::string id) : Id(std::move(id)) {}
  std::string GetObjectId() const override { return "round"; }
  std::string Id;
};

class GameSettings : public engine::Singleton<GameSettings>, public RaceRecords {
 public:
  // --- where the files are
  void SetDataDirectory(std::filesystem::path directory) { store_.SetDataDirectory(std::move(directory)); }
  // Throws std::invalid_argument for an id that is not one plain path component.
  // A new id also drops the profile held for the old one.
  void SetProfileId(std::string profileId);
  const Kestrix::Saves::ObjectStore& Store() const { return store_; }

  std::filesystem::path getFilePath(const std::string& objectId) const { return store_.getFilePath(objectId); }
  std::filesystem::path getProfilePath() const { return store_.getProfilePath(); }
  std::filesystem::path getProfileDirectoryPath(const std::string& profileId) const {
    return store_.getProfileDirectoryPath(profileId);
  }
  std::filesystem::path getDeviceAccountProfilePath() const { return store_.getDeviceAccountProfilePath(); }
  void DeleteDeviceAccountProfile() const { store_.DeleteDeviceAccountProfile(); }

  // --- objects (object_store.h has the failure rules)
  template <Saveable T>
  void save(const T& object) const {
    store_.save(object);
  }
  template <class T>
  std::optional<T> load(const std::string& objectId) const {
    return store_.load<T>(objectId);
  }
  void Delete(const std::string& objectId) const { store_.Delete(objectId); }
  template <Saveable T>
  void saveAsJson(const T& object) const {
    store_.saveAsJson(object);
  }
  template <class T>
  std::optional<T> loadFromJson(const std::string& objectId) const {
    return store_.loadFromJson<T>(objectId);
  }

  // The stored record of the scene, or an empty one for it (nothing is written).
  Statistic getTrackStatistic(const std::string& trackScene) const;
  // The stored ghost scene + "-" + shadow name, or an empty ghost carrying that id.
  CarDataCollection getTrackGhost(const std::string& trackScene, ShadowType shadowType) const;

  // Stores the player's own recorded ghost unless the stored ghost of the same id is as
  // fast or faster (in whole milliseconds). The ghost and the track's statistics are two
  // files: a game killed between the two writes leaves a new ghost beside the old
  // statistics, and a later race that beats only those statistics must not put a slower
  // ghost in its place. Returns whether it wrote.
  bool saveBestGhost(const CarDataCollection& ghost) const;

  // --- options: the defaults until a stored record loads; setters do not write the file
  GameOptions& Options();
  void Options(GameOptions options) { options_ = std::move(options); }
  GameplayOptions& Gameplay();
  void Gameplay(GameplayOptions gameplay) { gameplay_ = std::move(gameplay); }
  std::int32_t SpeedUnit() { return Options().speedUnit; }
  // Game options first, then gameplay options.
  void ApplyOptions();
  // The one-time conversion of old sensitivity values; a converted record is saved.
  void MigrateSensitivityOptions(Kestrix::Saves::PreferenceStorage& preferences, bool newPlayer);

  // --- the player's profile: on first use a new player's (the catalogue's starting
  // tracks), with the stored one merged in; held for the rest of the run.
  ::Profile& Profile();
  // The profile's coins, the one balance of the run. It stays the same object when
  // another profile is loaded (it then holds that profile's coins), so whatever follows
  // its change event keeps following the balance shown.
  const std::shared_ptr<Kestrix::Wallet>& Wallet() {
    Profile();
    return wallet_;
  }
  // Writes the held profile; a failed write is logged and the profile stays in memory.
  void SaveProfile();
  // Drops the held profile (its file was deleted); the next use builds it afresh.
  void ForgetProfile() { profile_.reset(); }

  // --- the race
  Statistic& Stats() override { return stats; }
  // Keeps the given record's time, reaction, top speed, world rank and record and splits,
  // under the current round's id.
  void Stats(const Statistic& statistic);
  Statistic& ActualStats() override;
  Statistic& resetActualStatistic();
  // The race's new best: becomes `Stats` (as the setter copies it) and is written to its file.
  void SaveStats(const Statistic& best) override;

  const Round& GetRound() const { return round; }
  void SetRound(Round value) { round = std::move(value); }
  bool IsTrackScene() const;

  // Sets up the round for a scene that has just come to life; done by the store itself
  // on creation and on every scene load, and callable by a runner that builds scenes
  // in place.
  void OnSceneCreated(const std::string& sceneName);

  std::vector<std::uint32_t> dailyBonuses;
  std::int32_t performanceFps = 0;
  bool firstRaceFinished = false;
  bool firstRaceFinishedLogged = true;
  std::uint32_t PlayerId = 0;
  std::uint32_t NationId = 0;

 protected:
  void OnSingletonCreate() override;
  void OnSingletonDestroy() override;

 private:
  Kestrix::Saves::ObjectStore store_;
  Statistic stats;
  std::optional<Statistic> actualStats;
  Round round;
  std::optional<GameOptions> options_;
  std::optional<GameplayOptions> gameplay_;
  std::optional<::Profile> profile_;
  std::shared_ptr<Kestrix::Wallet> wallet_ = std::make_shared<Kestrix::Wallet>();
  engine::EventToken sceneLoaded_ = 0;
};
