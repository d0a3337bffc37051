#pragma once
// What the race's buttons need to know about fuel: the entry fee to show, whether this
// race has already cost fuel and what is left in the tank. The fuel state fills it in;
// without one the race is free and the tank never runs dry.
namespace Race {

struct FuelGauge {
  int entryFeeAmount = 0;
  bool consumedInRace = false;
  float units = 1e9f;
};

}  // namespace Race
