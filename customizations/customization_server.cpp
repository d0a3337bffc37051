/*
 * Turns the server's replies into events and ties purchases to the player's coins and owned lists.
 * A purchase passes the shop's coin check, leaves through the purchaser's Send, and returns
 * through events to the handlers that the shop's constructor attached. Those settle the coins,
 * record ownership and persist before the shop's own listeners hear of it.
 */
#include "customizations/customization_server.h"

namespace Kestrix::Customizations {

void UnlockedFetcher::Fetch() {
  api.UnlockedCustomizations(liveness_.Guard([this](const Redirar::Reply<Redirar::UnlockedFetcherResponseData>& r) {
    if (r.ok()) onFetched.Invoke(r->decals, r->colors, r->addons);
    else onFailed.Invoke();
  }));
}

void CustomizationFetcher::Fetch() {
  api.Skins(liveness_.Guard([this](const Redirar::Reply<Redirar::CustomizationFetcherResponseData>& r) {
    if (r.ok()) onFetched.Invoke(*r);
    else onFailed.Invoke();
  }));
}

void CustomizationPersister::Persist(const Customization& c) {
  api.Skins(c.car_body, c.wheels, c.helmet, liveness_.Guard([this](const Redirar::Response& r) {
    if (r.ok()) onPersisted.Invoke();
    else onFailed.Invoke();
  }));
}

template <class Item>
void ItemPurchaser<Item>::Send(Item item, std::uint32_t id, std::uint32_t price, const char* kind) {
  // Set before the request leaves, because the reply handler takes the item from here and
  // IsPending reads it.
  pending = item;
  auto done = liveness_.Guard([this, price](const Redirar::Reply<Redirar::CoinTransactionResponseData>& r) {
    // Copied out and cleared before any event runs, so a listener already sees the purchase as
    // finished and can start another.
    Item bought = *pending;
    pending.reset();
    if (r.ok()) {
      // The server says what it charged (nothing for an item that opened for free) and
      // the balance it left; the wallet follows those rather than the price shown.
      std::uint32_t charged = price;
      const std::int64_t value = r->value;
      // The value is the change in coins, so a charge is negative. With price 100, -100 charges
      // 100 and 0 charges nothing; +5 or -150 falls outside the range and leaves the price as the
      // charge.
      if (value <= 0 && -value <= static_cast<std::int64_t>(price)) charged = static_cast<std::uint32_t>(-value);
      onSuccess.Invoke(bought, charged, r->coins);
    } else if (r.refusal == Redirar::Refusal::NotEnoughCoins) {
      onInsufficientFunds.Invoke(price);
    } else {
      onFail.Invoke();
    }
  });
  // A std::string makes the comparisons below compare text, not pointers.
  const std::string type = kind;
  if (type == "decal") api.UnlockDecal(id, price, done);
  else if (type == "color") api.UnlockColor(id, price, done);
  else api.UnlockAddon(id, price, done);
}

// Send is defined in this source file, so each item type needs its instantiation here or the
// purchasers' inline Buy won't link.
template class ItemPurchaser<CarDecal>;
template class ItemPurchaser<ColorPurchase>;
template class ItemPurchaser<Addon>;

CustomizationShop::CustomizationShop(Redirar::Api& api, PlayerState& state, Wallet wallet)
    : decals(api), colors(api), addons(api), state(state), wallet(std::move(wallet)) {
  // Here this-> is needed: plain state and wallet would name the constructor's parameters.
  decals.onSuccess += [this](CarDecal d, std::uint32_t charged, std::int64_t balance) {
    Charge(charged, balance);
    // A purchase of an owned item can succeed too, and must not list it twice.
    if (!this->state.IsDecalUnlocked(d.id)) this->state.AddUnlockedDecal(d.id);
    if (this->wallet.persist) this->wallet.persist();
    onDecalBought.Invoke(d);
  };
  colors.onSuccess += [this](ColorPurchase c, std::uint32_t charged, std::int64_t balance) {
    Charge(charged, balance);
    if (!this->state.IsColorUnlocked(c.dye.id)) this->state.AddUnlockedColor(c.dye.id);
    if (this->wallet.persist) this->wallet.persist();
    onColorBought.Invoke(c.carColor, c.dye);
  };
  addons.onSuccess += [this](Addon a, std::uint32_t charged, std::int64_t balance) {
    Charge(charged, balance);
    if (!this->state.IsAddonUnlocked(a.id)) this->state.AddUnlockedAddon(a.id);
    if (this->wallet.persist) this->wallet.persist();
    onAddonBought.Invoke(a);
  };
  for (engine::Event<std::uint32_t>* e : {&decals.onInsufficientFunds, &colors.onInsufficientFunds,
                                           &addons.onInsufficientFunds})
    *e += [this](std::uint32_t price) { onInsufficientFunds.Invoke(price); };
  for (engine::Event<>* e : {&decals.onFail, &colors.onFail, &addons.onFail}) *e += [this] { onFail.Invoke(); };
}

bool CustomizationShop::Afford(std::uint32_t price) {
  if (wallet.coins() >= price) return true;
  onInsufficientFunds.Invoke(price);
  return false;
}

// A balance of -1 means none was reported. Given 250 and a take function, the wallet takes 250 and
// the charge is ignored.
void CustomizationShop::Charge(std::uint32_t charged, std::int64_t balance) {
  if (balance >= 0 && wallet.take) wallet.take(balance);
  else if (charged > 0) wallet.pay(charged);
}

// True means only that the request was sent; the outcome comes through the events.
bool CustomizationShop::BuyDecal(const CarDecal& decal) {
  if (!Afford(decal.price)) return false;
  decals.Buy(decal);
  return true;
}

bool CustomizationShop::BuyColor(CarColors carColor, const Dye& dye) {
  if (!Afford(dye.price)) return false;
  colors.Buy(carColor, dye);
  return true;
}

bool CustomizationShop::BuyAddon(const Addon& addon) {
  if (!Afford(addon.price)) return false;
  addons.Buy(addon);
  return true;
}

}  // namespace Kestrix::Customizations
