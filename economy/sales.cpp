/*
 * Decides when a timed coin sale may run and for what amount, saves that state in the settings,
 * and raises events when a sale begins, is bought or ends. A recorded shortfall of coins leads to
 * a Custom sale, otherwise a Random one follows the last sale after a pause. GenerateSale uses up
 * the shortfall and starts the sale; OnPhysicsStep refreshes now, the time the remaining-time and
 * active checks read, and raises begin before end. SalesTracker passes begin and bought on to
 * analytics.
 */
#include "economy/sales.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "economy/iap_manager.h"
#include "progress/game_settings.h"
#include "services/analytics.h"

namespace Kestrix {

void to_json(nlohmann::json& j, const SaleOffer& o) {
  j = {{"funds", {{"amount", o.funds.amount}, {"timestamp", o.funds.timestamp}}},
       {"sale",
        {{"amount", o.sale.amount},
         {"duration", o.sale.duration},
         {"timestamp", o.sale.timestamp},
         {"type", static_cast<std::int32_t>(o.sale.type)}}}};
}

void from_json(const nlohmann::json& j, SaleOffer& o) {
  const auto& f = j.at("funds");
  const auto& s = j.at("sale");
  o.funds.amount = f.at("amount").get<std::uint32_t>();
  o.funds.timestamp = f.at("timestamp").get<std::uint64_t>();
  o.sale.amount = s.at("amount").get<std::uint32_t>();
  o.sale.duration = s.at("duration").get<std::uint32_t>();
  o.sale.timestamp = s.at("timestamp").get<std::uint64_t>();
  const std::int32_t type = s.at("type").get<std::int32_t>();
  // Checked before the cast, so a stored number that matches no SaleType throws, just as a missing
  // key does through at().
  if (type != 0 && type != 1) throw std::out_of_range("sale type " + std::to_string(type));
  o.sale.type = static_cast<SaleType>(type);
}

namespace {
std::function<std::uint64_t()>& Clock() {
  static std::function<std::uint64_t()> clock;
  return clock;
}
}  // namespace

std::uint64_t Sales::GetTimestamp() {
  // Times are whole seconds, and a clock set through SetClock replaces the system's.
  if (Clock()) return Clock()();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

void Sales::SetClock(std::function<std::uint64_t()> clock) { Clock() = std::move(clock); }

void Sales::CreateFromFiles(std::uint32_t duration_, std::uint32_t showSaleAfter_, std::uint32_t customSaleAfter_,
                            std::uint32_t randomSaleAfter_, float nextTierChance_) {
  // An unreadable record counts as none (the store logs why).
  std::optional<SaleOffer> stored = GameSettings::GetInstance().loadFromJson<SaleOffer>("sales");
  // Without a record the sale has amount and duration 0 but a timestamp of now, so the pause
  // before the first random sale counts from this start.
  SaleOffer offer = stored.value_or(SaleOffer::Create(0, 0, 0, 0, GetTimestamp(), SaleType::Random));
  SetTimings(duration_, showSaleAfter_, customSaleAfter_, randomSaleAfter_);
  SetNextTierChance(nextTierChance_);
  SetSaleOFfer(offer);
  saleStarted = saleEnded = false;
}

void Sales::SetTimings(std::uint32_t d, std::uint32_t show, std::uint32_t custom, std::uint32_t random_) {
  duration = d;
  showSaleAfter = show;
  customSaleAfter = custom;
  randomSaleAfter = random_;
}

void Sales::SetNextTierChance(float chance) {
  // NaN is caught first because its comparisons are all false and clamp would hand it back
  // unchanged.
  nextTierChance = std::isnan(chance) ? 0.0f : std::clamp(chance, 0.0f, 1.0f);
}

void Sales::SetSaleOFfer(const SaleOffer& offer) {
  // Refreshed here so that time queries are right before the first physics step.
  now = GetTimestamp();
  insufficientFundsAmount = offer.funds.amount;
  insufficientFundsTimestamp = offer.funds.timestamp;
  saleAmount = offer.sale.amount;
  saleDuration = offer.sale.duration;
  saleTimestamp = offer.sale.timestamp;
  saleType = offer.sale.type;
}

void Sales::Persist() const {
  GameSettings::GetInstance().saveAsJson(SaleOffer::Create(insufficientFundsAmount, insufficientFundsTimestamp, saleAmount,
                                                           saleDuration, saleTimestamp, saleType));
}

void Sales::SetInsufficientFunds(std::uint32_t amount, std::uint64_t timestamp) {
  insufficientFundsAmount = amount;
  insufficientFundsTimestamp = timestamp;
  Persist();
}

std::uint64_t Sales::GetCustomSaleCooldownEnd() const {
  // A sale at 1000 lasting 600 with customSaleAfter 300 gives 1900, so SetInsufficientFundsNow
  // records a shortfall from 1901 on. Duration 0 adds no pause.
  return saleDuration != 0 ? saleTimestamp + saleDuration + customSaleAfter : saleTimestamp;
}

void Sales::SetInsufficientFundsNow(std::uint32_t amount) {
  const std::uint64_t t = GetTimestamp();
  if (GetCustomSaleCooldownEnd() < t) SetInsufficientFunds(amount, t);
}

void Sales::LowerInsufficientFunds(std::uint32_t coins) {
  const std::uint32_t left = insufficientFundsAmount > coins ? insufficientFundsAmount - coins : 0;
  // Once the shortfall is covered the timestamp goes to 0 too; a zero in either field means there
  // is no shortfall.
  SetInsufficientFunds(left, left == 0 ? 0 : insufficientFundsTimestamp);
}

void Sales::SetSale(std::uint32_t amount, std::uint32_t d, std::uint64_t timestamp, SaleType type) {
  saleAmount = amount;
  saleDuration = d;
  saleTimestamp = timestamp;
  saleType = type;
  Persist();
}

void Sales::SetSaleNow(std::uint32_t amount, std::uint32_t d, SaleType type) { SetSale(amount, d, GetTimestamp(), type); }

bool Sales::IsSaleReady() const {
  const std::uint64_t t = GetTimestamp();
  // A shortfall goes by its own timestamp alone and does not wait for the random pause. Recorded
  // at 1000 with showSaleAfter 60, it is ready from 1061.
  if (insufficientFundsAmount != 0 && insufficientFundsTimestamp != 0)
    return insufficientFundsTimestamp + showSaleAfter < t;
  return saleTimestamp + saleDuration + randomSaleAfter < t;
}

std::uint32_t Sales::GenerateSaleAmount(const IAPManager& manager) {
  if (insufficientFundsAmount == 0 || insufficientFundsTimestamp == 0) return manager.GetRandomSaleAmount(saleAmount);
  std::uniform_real_distribution<float> draw(0, 1);
  // One coin more than the matching pack makes a later lookup choose the next one: a shortfall of
  // 5000 matches 6000, and 6001 then finds 15000. A chance of 0 never moves up.
  if (draw(random) < nextTierChance) return manager.GetCoinsProduct(insufficientFundsAmount).amount + 1;
  return insufficientFundsAmount;
}

void Sales::GenerateSale(std::uint32_t amount) {
  // The type must be read before the shortfall is cleared below. SetSaleNow then saves the cleared
  // shortfall and the new sale together.
  const SaleType type = insufficientFundsAmount != 0 && insufficientFundsTimestamp != 0 ? SaleType::Custom : SaleType::Random;
  insufficientFundsAmount = 0;
  insufficientFundsTimestamp = 0;
  saleStarted = saleEnded = false;
  generatedThisRun = true;
  SetSaleNow(amount, duration, type);
}

void Sales::TriggerSaleBought() {
  const std::uint64_t t = GetTimestamp();
  // Raised before the duration is cut, so listeners still find the sale running; SalesTracker
  // reads its amount at this point.
  OnSaleBought.Invoke();
  // Shortens the sale to the time already passed: begun at 1000 and bought at 1250, it gets
  // duration 250, and the next physics step can raise OnSaleEnd. A clock set back before the start
  // gives 0 instead of wrapping.
  saleDuration = static_cast<std::uint32_t>(t > saleTimestamp ? t - saleTimestamp : 0);
  Persist();
}

std::int64_t Sales::GetRemainingTime() const {
  // Signed, so a sale that is over gives a negative number rather than a huge one.
  return static_cast<std::int64_t>(saleTimestamp + saleDuration) - static_cast<std::int64_t>(now);
}

bool Sales::IsSaleActive() const {
  // Both ends are exclusive: a sale at 1000 lasting 600 is active from 1001 to 1599.
  return saleAmount != 0 && saleTimestamp < now && now < saleTimestamp + saleDuration;
}

Sale Sales::GetActiveSale() const {
  if (GetRemainingTime() > 0) return {saleAmount, saleDuration, saleTimestamp, saleType};
  return Sale::CreateEmpty();
}

void Sales::OnPhysicsStep() {
  now = GetTimestamp();
  if (saleAmount == 0) return;
  if (!saleStarted && now >= saleTimestamp) {
    saleStarted = true;
    OnSaleBegin.Invoke();
  }
  // Tested right after the begin, so a loaded sale that ran out while the game was closed raises
  // both events in one step.
  if (saleStarted && !saleEnded && now >= saleTimestamp + saleDuration) {
    saleEnded = true;
    OnSaleEnd.Invoke();
  }
}

void SalesTracker::OnEnable() {
  Sales& sales = Sales::GetInstance();
  begin_ = sales.OnSaleBegin.Subscribe([this] {
    // A sale loaded from the settings raises its begin again at each start; the flag keeps it from
    // being reported as newly generated.
    if (Sales::GetInstance().generatedThisRun) Report(kGenerated);
  });
  bought_ = sales.OnSaleBought.Subscribe([this] { Report(kBought); });
}

void SalesTracker::OnDisable() {
  // At shutdown the singleton may be gone before the tracker, and there is then nothing left to
  // unsubscribe from.
  if (!Sales::HasInstance()) return;
  Sales::GetInstance().OnSaleBegin.Unsubscribe(begin_);
  Sales::GetInstance().OnSaleBought.Unsubscribe(bought_);
}

void SalesTracker::Report(const char* action) {
  const Sales& sales = Sales::GetInstance();
  if (analytics) analytics->LogSale(sales.IsCustomSale() ? kCustom : kRandom, action, sales.GetActiveSale().amount);
}

}  // namespace Kestrix
