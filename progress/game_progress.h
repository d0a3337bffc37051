#pragma once
// The player's first steps and trophy milestones, each reported to analytics once per
// installation; the preferences remember what was reported.
#include <string>

#include "saves/player_preferences.h"
#include "services/analytics.h"

class GameProgress {
 public:
  GameProgress(Kestrix::Saves::PreferenceStorage& prefs, Tracking::Analytics& analytics)
      : prefs_(prefs), analytics_(analytics) {}

  void Log(const std::string& action) {
    const std::string key = Kestrix::Saves::PreferenceKeys::Progress(action);
    if (prefs_.GetBool(key, false)) return;
    analytics_.LogGameProgress(action);
    prefs_.SetBool(key, true);
    prefs_.Save();
  }
  bool IsSynced() const { return prefs_.GetBool(Kestrix::Saves::PreferenceKeys::kProgressSynced, false); }
  void Synced() {
    prefs_.SetBool(Kestrix::Saves::PreferenceKeys::kProgressSynced, true);
    prefs_.Save();
  }

 private:
  Kestrix::Saves::PreferenceStorage& prefs_;
  Tracking::Analytics& analytics_;
};
