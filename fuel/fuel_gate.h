#pragma once
// The gate before a race: once the player has driven the first lap, a race on a track
// needs the entry fee in the tank; without it the refuel popup opens instead, and its
// yes leads to the refuelling screen. The restart in a race passes the same popup when
// the attempt burnt fuel and the tank is empty.
#include <functional>
#include <string>

#include "engine/base_behaviour.h"

namespace Redirar {
class ConfirmPopupBehaviour;
}  // namespace Redirar

namespace Kestrix {

// Where the player refills the tank (free canister, advert).
class RefuelScreen {
 public:
  virtual ~RefuelScreen() = default;
  virtual void OpenRefuel() = 0;
};

inline constexpr const char* kOutOfFuelText = "Out of fuel!\nRacing costs {0} fuel and your tank holds {1}.\nRefuel now?";

class FuelGateBehaviour : public engine::BaseBehaviour {
 public:
  // `firstLapDone` tells whether the first-lap tutorial step is done (before it, racing is free).
  FuelGateBehaviour(Redirar::ConfirmPopupBehaviour* popup, RefuelScreen* refuel, std::function<bool()> firstLapDone)
      : popup(popup), refuel(refuel), firstLapDone(std::move(firstLapDone)) {}

  // Whether a race on a track may start; when not, the refuel popup opens.
  bool PassToStart();
  // Whether a restart after this attempt may go ahead; when not, the refuel popup opens.
  bool PassToRestart();
  void OpenRefuelPopup(int units);

  static bool HasFuelToStart();

  Redirar::ConfirmPopupBehaviour* popup;
  RefuelScreen* refuel;
  std::function<bool()> firstLapDone;

 protected:
  std::vector<Dependency> Dependencies() const override { return {{"popup", popup != nullptr}}; }
};

}  // namespace Kestrix
