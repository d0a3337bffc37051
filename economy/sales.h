#pragma once
// Timed sales: now and then one coin pack is offered cheaper for a while. A custom sale
// follows a purchase that failed for lack of coins and is sized to cover what was
// missing (sometimes one pack larger); a random sale of any pack comes when no shortfall
// waits. The server sets the timings at every start-up; the client decides when a sale
// is due, keeps the sale and the shortfall across runs (the "sales" record of the local
// object store, written when the game quits and whenever either changes) and announces
// a sale's begin and end once per run.
//
// All times are whole seconds since 1970-01-01 00:00 UTC, durations whole seconds.
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <random>

#include "economy/coin_offer.h"
#include "engine/event.h"
#include "engine/singleton.h"

namespace Tracking {
class Analytics;
}

namespace Kestrix {

class IAPManager;

enum class SaleType : std::int32_t { Random = 0, Custom = 1 };

struct Sale {
  std::uint32_t amount = 0;
  std::uint32_t duration = 0;
  std::uint64_t timestamp = 0;
  SaleType type = SaleType::Random;
  static Sale CreateEmpty() { return {}; }
  bool IsEmpty() const { return amount == 0 || duration == 0 || timestamp == 0; }
};

struct SaleOffer {
  InsufficientFunds funds;
  Sale sale;
  static SaleOffer Create(std::uint32_t fundsAmount, std::uint64_t fundsTimestamp, std::uint32_t saleAmount,
                          std::uint32_t saleDuration, std::uint64_t saleTimestamp, SaleType type) {
    return {{fundsAmount, fundsTimestamp}, {saleAmount, saleDuration, saleTimestamp, type}};
  }
  static SaleOffer CreateEmpty() { return {}; }
  std::string GetObjectId() const { return "sales"; }
};
void to_json(nlohmann::json& j, const SaleOffer& offer);
void from_json(const nlohmann::json& j, SaleOffer& offer);

class Sales : public engine::Singleton<Sales> {
 public:
  // Loads the stored offer (an empty one starting now when none can be read) and takes
  // the server's timings.
  void CreateFromFiles(std::uint32_t duration, std::uint32_t showSaleAfter, std::uint32_t customSaleAfter,
                       std::uint32_t randomSaleAfter, float nextTierChance);
  static std::uint64_t GetTimestamp();
  // Tests move time; nullptr gives the wall clock back.
  static void SetClock(std::function<std::uint64_t()> clock);

  void SetTimings(std::uint32_t duration, std::uint32_t showSaleAfter, std::uint32_t customSaleAfter,
                  std::uint32_t randomSaleAfter);
  void SetNextTierChance(float chance);
  void SetSaleOFfer(const SaleOffer& offer);
  InsufficientFunds GetInsufficientFunds() const { return {insufficientFundsAmount, insufficientFundsTimestamp}; }
  void SetInsufficientFunds(std::uint32_t amount, std::uint64_t timestamp);
  // Recorded only once the last sale's custom cooldown is over.
  void SetInsufficientFundsNow(std::uint32_t amount);
  void LowerInsufficientFunds(std::uint32_t coins);
  std::uint64_t GetCustomSaleCooldownEnd() const;
  void SetSale(std::uint32_t amount, std::uint32_t duration, std::uint64_t timestamp, SaleType type);
  void SetSaleNow(std::uint32_t amount, std::uint32_t duration, SaleType type);
  bool IsSaleReady() const;
  // The coins a new sale should cover.
  std::uint32_t GenerateSaleAmount(const IAPManager& manager);
  void GenerateSale(std::uint32_t amount);
  void TriggerSaleBought();
  std::int64_t GetRemainingTime() const;
  bool IsSaleActive() const;
  bool IsCustomSale() const { return saleType == SaleType::Custom; }
  Sale GetActiveSale() const;
  // Writes the offer to the local object store.
  void Persist() const;

  engine::Event<> OnSaleBegin;
  engine::Event<> OnSaleEnd;
  engine::Event<> OnSaleBought;

  std::uint32_t duration = 0;
  std::uint32_t showSaleAfter = 0;
  std::uint32_t customSaleAfter = 0;
  std::uint32_t randomSaleAfter = 0;
  float nextTierChance = 0;
  std::uint32_t insufficientFundsAmount = 0;
  std::uint64_t insufficientFundsTimestamp = 0;
  std::uint32_t saleAmount = 0;
  std::uint32_t saleDuration = 0;
  std::uint64_t saleTimestamp = 0;
  SaleType saleType = SaleType::Random;
  bool saleStarted = false;
  bool saleEnded = false;
  bool generatedThisRun = false;  // the current sale was offered in this run, not restored
  std::uint64_t now = 0;
  std::mt19937 random{std::random_device{}()};

 protected:
  void OnSingletonCreate() override { now = GetTimestamp(); }
  void OnPhysicsStep() override;
};

// Reports each sale to analytics as it begins and when it is bought. A sale restored
// from an earlier run was reported when it was generated, so its begin is not again.
class SalesTracker : public engine::BaseBehaviour {
 public:
  static constexpr const char* kCustom = "custom";
  static constexpr const char* kRandom = "random";
  static constexpr const char* kGenerated = "generated";
  static constexpr const char* kBought = "bought";

  explicit SalesTracker(Tracking::Analytics* analytics) : analytics(analytics) {}
  Tracking::Analytics* analytics;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Report(const char* action);
  engine::EventToken begin_ = 0, bought_ = 0;
};

}  // namespace Kestrix
