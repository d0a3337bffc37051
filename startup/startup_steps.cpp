#include "startup/startup_steps.h"

namespace Redirar {

namespace {

class NoFuelSetUp : public FuelInitializer {
 public:
  void InitializeNewFuelPlayer(std::function<void()> done) override {
    // Reports completion at once, since a caller waiting for it would otherwise not go on.
    if (done) done();
  }
};

class NoSkinTextures : public CarSkinsLoader {
 public:
  void LoadSkinTextures(Kestrix::PlayerState&) override {}
};

class NoPushService : public PushSubscriber {
 public:
  void Start() override {}
  void Subscribe(std::uint32_t, const std::vector<OneSignalUser>&) override {}
};

class NoPromotions : public PromotionsReadiness {
 public:
  bool IsInitialized() const override { return true; }
};

class NoBenchmark : public BenchmarkRunner {
 public:
  bool IsRunning() const override { return false; }
};

}  // namespace

StartupSteps StartupSteps::WithFallbacks(StartupSteps steps) {
  // Static, because the returned steps keep plain pointers to these objects, which must outlive
  // the call.
  static NoFuelSetUp fuel;
  static NoSkinTextures skins;
  static NoPushService push;
  static NoPromotions promotions;
  static NoBenchmark benchmark;
  if (!steps.fuelInitializer) steps.fuelInitializer = &fuel;
  if (!steps.skins) steps.skins = &skins;
  if (!steps.push) steps.push = &push;
  if (!steps.promotions) steps.promotions = &promotions;
  if (!steps.benchmark) steps.benchmark = &benchmark;
  return steps;
}

}  // namespace Redirar
