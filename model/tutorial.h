#pragma once
// The player's completed tutorial steps, one bit each. Stored in the profile; merging
// two profiles keeps every step either has completed.
#include <cstdint>
#include <string>

namespace Redirar {

class Tutorial {
 public:
  Tutorial() = default;
  explicit Tutorial(std::uint8_t steps) : steps(steps) {}

  bool Leaderboard() const { return Has(0x01); }
  bool FirstLap() const { return Has(0x02); }
  bool TrophiesPositions() const { return Has(0x04); }
  bool FirstRaceTime() const { return Has(0x08); }
  bool FuelPopup() const { return Has(0x10); }
  bool Customization() const { return Has(0x20); }
  bool FalseStart() const { return Has(0x40); }

  void LeaderboardCompleted() { steps |= 0x01; }
  void FirstLapCompleted() { steps |= 0x02; }
  void TrophiesPositionsCompleted() { steps |= 0x04; }
  void FirstRaceTimeCompleted() { steps |= 0x08; }
  void FuelPopupCompleted() { steps |= 0x10; }
  void CustomizationCompleted() { steps |= 0x20; }
  void FalseStartCompleted() { steps |= 0x40; }

  void merge(const Tutorial& other) { steps |= other.steps; }
  std::string ToString() const;

  std::uint8_t steps = 0;

 private:
  bool Has(std::uint8_t bit) const { return (steps & bit) != 0; }
};

}  // namespace Redirar
