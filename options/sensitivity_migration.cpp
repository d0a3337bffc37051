/*
 * Turns the option into the multiplier it meant in an older range, then back into today's option.
 * The ranges run in order, as the second conversion starts from the first one's result.
 */
#include "options/sensitivity_migration.h"

#include "options/steering_sensitivity.h"

void MigrateSensitivityOptions(GameOptions& options, Kestrix::Saves::PreferenceStorage& preferences, bool newPlayer,
                               const std::function<void(const GameOptions&)>& saveOptions) {
  struct OldRange {
    const char* key;
    float min, max;
  };
  static constexpr OldRange kRanges[] = {
      {Kestrix::Saves::PreferenceKeys::kSensitivityOptions100, 0.5f, 2.5f},
      {Kestrix::Saves::PreferenceKeys::kSensitivityOptions104, 1.5f, 3.0f},
  };
  for (const OldRange& range : kRanges) {
    if (!newPlayer && !preferences.GetBool(range.key, false)) {
      const float multiplier = (range.max - range.min) * options.sensitivity + range.min;
      // Multipliers under 1 end as option 0, which in the first range means fractions below 0.25.
      options.UpdateSensitivity(SteeringSensitivity::migrate(multiplier));
      saveOptions(options);
    }
    preferences.SetBool(range.key, true);
    preferences.Save();
  }
}
