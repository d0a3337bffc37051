#pragma once
// Fuel's part in the start-up: the fuel and consumption states made from the intro
// reply, and the server's one-time set-up of the tank for a player who has earned two
// trophies. The start-up holds this for the life of the process.
#include "startup/startup_steps.h"

namespace Kestrix {

class FuelStartup : public Redirar::IntroStateBuilder, public Redirar::FuelInitializer {
 public:
  void CreateFromIntro(const Redirar::UserIntroResponseData& reply, float realTime) override;
  // Runs the set-up on an object of the running engine's active scene, which goes with
  // that scene.
  void InitializeNewFuelPlayer(std::function<void()> done) override;
};

}  // namespace Kestrix
