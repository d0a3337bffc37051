/*
 * Decides when the two coin pack offers open and fills their popups. Each Offer method returns
 * false from a row of checks, or writes the texts, the product id and the store into its popup and
 * opens it; the popup's Buy then orders by that id. The sale's product and prices come from Sales
 * and IAPManager, while the special offer is drawn from a list of its own and remembers its last
 * showing in the preferences.
 */
#include "menus/sale_offers.h"

#include <chrono>

#include "economy/iap_manager.h"
#include "economy/sales.h"
#include "economy/daily_bonus.h"
#include "economy/shop.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "menus/rate_our_game.h"
#include "model/track_price.h"
#include "saves/player_preferences.h"
#include "model/session.h"

namespace Redirar {

namespace {

std::string PackTitle(std::uint32_t coins) {
  // The first 7 characters of packText are the placeholder itself, so replacing them leaves "
  // pack" behind the number.
  std::string text = SaleOfferBehaviour::packText;
  // "#,0": grouped, and a 0 still written.
  text.replace(0, 7, coins == 0 ? "0" : TrackPrice(coins).ToString());
  return text;
}

bool RatingDue(RateOurGameBehaviour* rate) { return rate && rate->IsReadyForPopup(); }

}  // namespace

// The countdown has to be set before this runs or nothing is subscribed; timeout is looked up at
// each change and may be set later.
void SalePopupBehaviour::OnCreate() {
  if (!countdown) return;
  countdown->OnChange.Subscribe([this](std::string text) {
    if (timeout) timeout->text = text;
  });
  countdown->OnDone.Subscribe([this] {
    if (IsOpened()) Close();
  });
}

void SalePopupBehaviour::Buy() {
  if (purchasing && !id.empty()) purchasing->BuyProductID(id);
  Close();
}

void SaleOfferBehaviour::OnCreate() { sales = &Kestrix::Sales::GetInstance(); }

void SaleOfferBehaviour::OnStart() {
  if (!rate) rate = gameObject().scene().FindComponent<RateOurGameBehaviour>(true);
  isStarted = true;
  Offer();
}

// The enable that comes before OnStart is skipped, because rate has not been looked up yet and
// OnStart makes that first offer itself.
void SaleOfferBehaviour::OnEnable() {
  if (isStarted) Offer();
}

bool SaleOfferBehaviour::Offer() {
  if (!purchasing || !sale || RatingDue(rate) || !purchasing->IsInitialized() || purchasing->GetCoinsProducts().empty())
    return false;
  if ((dailyBonus && dailyBonus->IsOpened()) || !sales->IsSaleReady()) return false;
  const std::uint32_t amount = sales->GenerateSaleAmount(*purchasing);
  // The offer carries its own amount, and that one is recorded and shown, so the popup and the
  // stored sale agree.
  const Kestrix::CoinsSale offer = purchasing->GetCoinsSale(amount);
  sales->GenerateSale(offer.amount);
  if (sale->title) sale->title->text = PackTitle(offer.amount);
  if (sale->salePrice) sale->salePrice->text = offer.price;
  if (sale->originalPrice) sale->originalPrice->text = offer.originalPrice;
  if (sale->percentage) sale->percentage->text = offer.percentage;
  sale->id = offer.product;
  sale->purchasing = purchasing;
  sale->Open();
  if (sale->countdown) sale->countdown->Restart();
  return true;
}

void SpecialOfferPopupBehaviour::Buy() {
  if (purchasing && !id.empty()) purchasing->BuyProductID(id);
  Close();
}

void SpecialOfferBehaviour::OnStart() {
  if (!rate) rate = gameObject().scene().FindComponent<RateOurGameBehaviour>(true);
  Offer();
}

bool SpecialOfferBehaviour::Offer() {
  auto& session = Kestrix::Saves::Session::GetInstance();
  if (!purchasing || !sale || !prefs || offers.empty() || RatingDue(rate) || !purchasing->IsInitialized() ||
      !session.specialOfferGameTime)
    return false;
  if (salePopup && salePopup->IsOpened()) return false;
  const auto now = std::chrono::system_clock::now();
  // A missing or unreadable time counts as 1970, so the limit has long passed. With the default of
  // 24 hours, an offer shown at 10:00 is not due again before 10:00 the next day.
  const auto last = ParsePromptTime(prefs->GetString(lastOpenedKey, "1970-01-01 00:00:00"))
                        .value_or(std::chrono::system_clock::time_point{});
  if (now - last < std::chrono::seconds(timeLimit)) return false;
  // Never the one shown last time, when it is still among the offers.
  const std::string lastOffer = prefs->GetString(lastOfferKey, "");
  std::vector<const SpecialOffer*> choices;
  for (const SpecialOffer& o : offers)
    if (o.discounted != lastOffer) choices.push_back(&o);
  // Reached when the list holds nothing but the last offer, which is then repeated; it also keeps
  // size() - 1 below from wrapping.
  if (choices.empty()) choices.push_back(&offers.front());
  std::uniform_int_distribution<std::size_t> pick(0, choices.size() - 1);
  const SpecialOffer& chosen = *choices[pick(random)];
  if (sale->title) sale->title->text = PackTitle(purchasing->GetCoinsAmount(chosen.discounted));
  if (sale->salePrice) sale->salePrice->text = purchasing->GetLocalizedPriceString(chosen.discounted);
  if (sale->originalPrice) sale->originalPrice->text = purchasing->GetLocalizedPriceString(chosen.original);
  sale->id = chosen.discounted;
  sale->purchasing = purchasing;
  sale->Open();
  // Cleared only once the popup is open, so an attempt turned away above leaves the flag as it
  // was.
  session.specialOfferGameTime = false;
  prefs->SetString(lastOpenedKey, FormatPromptTime(now));
  prefs->SetString(lastOfferKey, chosen.discounted);
  prefs->Save();
  return true;
}

}  // namespace Redirar
