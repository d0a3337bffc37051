#pragma once
// Older versions stored the sensitivity option as a fraction of another multiplier range.
// Start-up runs this once per device; each conversion is guarded by its preference key.
#include <functional>

#include "options/game_options.h"
#include "saves/player_preferences.h"

// For each key not yet set, and only for a player who is not new, converts the stored
// sensitivity through UpdateSensitivity and hands the record to `saveOptions` before the
// key is set, so a crash in between redoes the conversion instead of losing it. The key
// is set and the preferences saved in every case.
void MigrateSensitivityOptions(GameOptions& options, Kestrix::Saves::PreferenceStorage& preferences, bool newPlayer,
                               const std::function<void(const GameOptions&)>& saveOptions);
