#pragma once
// What racing on one track has cost so far: the entry fee is due on the first running
// frame of a new track, and afterwards a tick falls due every 60 / rate seconds of
// racing time summed over the attempts on that track. A tick only marks the attempt as
// having burnt fuel; a restart after such an attempt costs one unit. One per process,
// made from the intro reply and never stored.
#include <cstdint>

#include "engine/event.h"

namespace Kestrix::Fuel {

struct FuelConsumptionUnit {
  std::int32_t amount = 0;
  bool isEntryFee = false;
};

class FuelConsumptionState {
 public:
  // The current instance; nullptr before a start-up made one.
  static FuelConsumptionState* GetInstance();
  static FuelConsumptionState& CreateFromServer(std::int32_t entryFeeAmount, float consumptionRatePerMinute);

  // A track scene starts on `trackId`: a restart when it is the track of the last
  // attempt, otherwise a new track with nothing paid yet.
  void CurrentTrack(std::uint32_t trackId);
  // A scene without a race: the next track entered is a new one, even the same track.
  void NonTrackScene() { currentTrack = 0; }
  // The ticks that `totalTimeOnTrack` has reached, rounded up.
  std::int32_t GetConsumptionTick() const;
  // Adds the racing time since the last check; returns the ticks reached.
  std::int32_t CurrentTimeToTick(float nowInSeconds);
  // One tick passed: the entry fee when it is still due, otherwise a mark for the restart.
  void FuelUnitConsumed();
  // Charges the unit a restart owes, once.
  void RestartPayment();

  std::int32_t EntryFeeAmount() const { return entryFeeAmount; }
  float ConsumptionRatePerMinute() const { return consumptionRatePerMinute; }
  bool FuelConsumed() const { return fuelConsumed; }
  bool PayForRestart() const { return payForRestart; }
  std::int32_t ConsumedAmount() const { return consumedAmount; }
  float TotalTimeOnTrack() const { return totalTimeOnTrack; }
  std::uint32_t CurrentTrackId() const { return currentTrack; }

  engine::Event<FuelConsumptionUnit> OnFuelUnit;

 private:
  std::int32_t entryFeeAmount = 1;
  float consumptionRatePerMinute = 1;
  bool fuelConsumed = false;
  bool payForRestart = false;
  std::int32_t consumedAmount = 0;
  float timeOnTrack = 0;
  float totalTimeOnTrack = 0;
  std::uint32_t currentTrack = 0;
};

}  // namespace Kestrix::Fuel
