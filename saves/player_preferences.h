#pragma once
// The game's typed access to the local preferences. Every user makes its own
// PlayerPreferences; they all share the process's one preferences store.
#include <string>

#include "engine/preferences.h"

namespace Kestrix::Saves {

class PreferenceStorage {
 public:
  virtual ~PreferenceStorage() = default;
  virtual bool GetBool(const std::string& key, bool defaultValue) const = 0;
  virtual void SetBool(const std::string& key, bool value) = 0;
  virtual int GetInt(const std::string& key, int defaultValue) const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void Save() = 0;
};

// Booleans are stored as integers, 1 for true and 0 for false; only a stored 1 reads as
// true, so a stray 2 written by anything else reads as false.
class PlayerPreferences : public PreferenceStorage {
 public:
  PlayerPreferences() : preferences_(engine::Preferences::Local()) {}
  explicit PlayerPreferences(engine::Preferences& preferences) : preferences_(preferences) {}

  bool GetBool(const std::string& key, bool defaultValue) const override {
    return preferences_.GetInt(key, defaultValue ? 1 : 0) == 1;
  }
  void SetBool(const std::string& key, bool value) override { preferences_.SetInt(key, value ? 1 : 0); }
  int GetInt(const std::string& key, int defaultValue) const override { return preferences_.GetInt(key, defaultValue); }
  void SetInt(const std::string& key, int value) override { preferences_.SetInt(key, value); }
  std::string GetString(const std::string& key, const std::string& defaultValue) const override {
    return preferences_.GetString(key, defaultValue);
  }
  void SetString(const std::string& key, const std::string& value) override { preferences_.SetString(key, value); }
  // A failed write is logged by the store and keeps the last saved values on disk.
  void Save() override { preferences_.Save(); }

 private:
  engine::Preferences& preferences_;
};

// Every key the game keeps in the local preferences.
namespace PreferenceKeys {
inline constexpr const char* kClearLocalFiles = "0.50_CLEAR_LOCAL_FILES";
inline constexpr const char* kEnableAllGhosts = "0.51_ENABLE_ALL_GHOSTS";
inline constexpr const char* kSensitivityOptions100 = "1.00_SENSITIVITY_OPTIONS";
inline constexpr const char* kSensitivityOptions104 = "1.0.4_SENSITIVITY_OPTIONS";
inline std::string Progress(const std::string& action) { return "progress_" + action; }
inline constexpr const char* kProgressSynced = "progress_synced";
inline constexpr const char* kSpecialOfferLastOpened = "SpecialOfferLastOpened";
inline constexpr const char* kSpecialOfferLastOffer = "SpecialOfferLastOffer";
inline constexpr const char* kRateOurGameLast = "RateOurGameLast";
inline constexpr const char* kRateOurGameDone = "RateOurGameDone";
// What a missing date-and-time key reads as.
inline constexpr const char* kNeverDateTime = "1970-01-01 00:00:00";
}  // namespace PreferenceKeys

}  // namespace Kestrix::Saves
