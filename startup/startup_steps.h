#pragma once
// The start-up's steps that belong to subsystems built later. The start-up calls each
// through its interface; until a subsystem plugs in its own, the fallback here stands in
// and does what the game does without that subsystem (no push service on the desktop,
// no benchmark, promotions ready at once, fuel needing no set-up).
#include <cstdint>
#include <functional>
#include <vector>

#include "api/intro_records.h"

namespace Kestrix {
class PlayerState;
}

namespace Redirar {

// A process-wide state made from the intro reply (the fuel and fuel-consumption states,
// the free coins, the sales). `realTime` is the real time since launch at the reply.
class IntroStateBuilder {
 public:
  virtual ~IntroStateBuilder() = default;
  virtual void CreateFromIntro(const UserIntroResponseData& reply, float realTime) = 0;
};

// Sets up the server's fuel tank for a player who earned trophies before fuel existed.
class FuelInitializer {
 public:
  virtual ~FuelInitializer() = default;
  virtual void InitializeNewFuelPlayer(std::function<void()> done) = 0;
};

// Loads the textures of the player's applied car, wheel and helmet looks.
class CarSkinsLoader {
 public:
  virtual ~CarSkinsLoader() = default;
  virtual void LoadSkinTextures(Kestrix::PlayerState& state) = 0;
};

class PushSubscriber {
 public:
  virtual ~PushSubscriber() = default;
  // The start-up scene has started: the push service starts with it.
  virtual void Start() = 0;
  virtual void Subscribe(std::uint32_t userId, const std::vector<OneSignalUser>& subscriptions) = 0;
};

class PromotionsReadiness {
 public:
  virtual ~PromotionsReadiness() = default;
  virtual bool IsInitialized() const = 0;
};

class BenchmarkRunner {
 public:
  virtual ~BenchmarkRunner() = default;
  virtual bool IsRunning() const = 0;
};

struct StartupSteps {
  std::vector<IntroStateBuilder*> states;
  FuelInitializer* fuelInitializer = nullptr;
  CarSkinsLoader* skins = nullptr;
  PushSubscriber* push = nullptr;
  PromotionsReadiness* promotions = nullptr;
  BenchmarkRunner* benchmark = nullptr;

  // Every unset step gets its fallback.
  static StartupSteps WithFallbacks(StartupSteps steps);
};

}  // namespace Redirar
