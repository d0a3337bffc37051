#pragma once
// Sets the player's fuel up on the server once: a player who reaches two trophies
// before the server knew of their tank gets the first grant. A failed request is sent
// again every 2 seconds (game time) for as long as it fails; the grant is the server's
// to give once, so asking again is safe.
#include <cstdint>

#include "engine/base_behaviour.h"
#include "engine/event.h"

namespace Redirar {
class Api;
}

namespace Kestrix {

class FuelInitializerBehaviour : public engine::BaseBehaviour {
 public:
  static constexpr double kRetryDelay = 2;

  void NewPlayer();
  std::uint8_t Retries() const { return retries; }
  bool Waiting() const { return waiting_; }

  engine::EventList<> OnFuelInitialized;

 protected:
  void OnCreate() override;

 private:
  engine::Routine Send();

  std::uint8_t retries = 0;
  Redirar::Api* server = nullptr;
  bool waiting_ = false;
};

}  // namespace Kestrix
