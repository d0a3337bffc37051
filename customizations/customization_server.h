#pragma once
// The customization endpoints as the game uses them: fetching what the player owns and
// wears, saving the worn skins, and buying decals, colours and add-ons. Each completes
// through its event lists and never throws; the server is the only store of all of it,
// so local state changes only after its success reply (see CustomizationShop). A reply
// that comes after its fetcher, persister or purchaser is gone does nothing.
#include <cstdint>
#include <optional>
#include <vector>

#include "api/api.h"
#include "customizations/catalogue.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "startup/player_state.h"

namespace Kestrix::Customizations {

class UnlockedFetcher {
 public:
  explicit UnlockedFetcher(Redirar::Api& api) : api(api) {}
  void Fetch();
  engine::Event<std::vector<std::uint32_t>, std::vector<std::uint32_t>, std::vector<std::uint32_t>> onFetched;
  engine::Event<> onFailed;

 private:
  Redirar::Api& api;
  engine::Liveness liveness_;
};

class CustomizationFetcher {
 public:
  explicit CustomizationFetcher(Redirar::Api& api) : api(api) {}
  void Fetch();
  engine::Event<Customization> onFetched;
  engine::Event<> onFailed;

 private:
  Redirar::Api& api;
  engine::Liveness liveness_;
};

class CustomizationPersister {
 public:
  explicit CustomizationPersister(Redirar::Api& api) : api(api) {}
  void Persist(const Customization& customization);
  engine::Event<> onPersisted;
  engine::Event<> onFailed;

 private:
  Redirar::Api& api;
  engine::Liveness liveness_;
};

// One pending purchase at a time. Success tells the typed success list (with the coins
// the server charged: 0 when the item was owned already, and the balance after the
// purchase when the reply carries it, else -1), a refusal for want of coins the
// insufficient-funds list with the price, anything else onFail.
template <class Item>
class ItemPurchaser {
 public:
  explicit ItemPurchaser(Redirar::Api& api) : api(api) {}
  std::uint32_t GetPurchasePrice() const { return pending ? pending->price : 0; }
  bool IsPending() const { return pending.has_value(); }

  engine::Event<Item, std::uint32_t, std::int64_t> onSuccess;  // item, coins charged, balance
  engine::Event<std::uint32_t> onInsufficientFunds;
  engine::Event<> onFail;

 protected:
  void Send(Item item, std::uint32_t id, std::uint32_t price, const char* kind);
  Redirar::Api& api;
  std::optional<Item> pending;
  engine::Liveness liveness_;
};

class DecalPurchaser : public ItemPurchaser<CarDecal> {
 public:
  using ItemPurchaser::ItemPurchaser;
  void Buy(const CarDecal& decal) { Send(decal, decal.id, decal.price, "decal"); }
};

struct ColorPurchase {
  CarColors carColor = CarColors::Main;
  Dye dye;
  std::uint32_t price = 0;
};

class ColorPurchaser : public ItemPurchaser<ColorPurchase> {
 public:
  using ItemPurchaser::ItemPurchaser;
  void Buy(CarColors carColor, const Dye& dye) { Send({carColor, dye, dye.price}, dye.id, dye.price, "color"); }
};

class AddonPurchaser : public ItemPurchaser<Addon> {
 public:
  using ItemPurchaser::ItemPurchaser;
  void Buy(const Addon& addon) { Send(addon, addon.id, addon.price, "addon"); }
};

// The player's coins as the shop flow needs them: in the game, the one Kestrix::Wallet
// reached through the scene's player; a test may hand in coins of its own.
struct Wallet {
  std::function<std::uint32_t()> coins;
  std::function<void(std::uint32_t)> pay;
  std::function<void()> persist;  // writes the local profile after a change
  // Takes the balance a success reply reported, instead of paying the charge; unset, the
  // charge is paid.
  std::function<void(std::int64_t)> take;
};

// Buying an item: a coin check before any request, the purchase, and on success the
// local charge and the owned list, in that order and only then.
class CustomizationShop {
 public:
  CustomizationShop(Redirar::Api& api, PlayerState& state, Wallet wallet);
  // Each returns false when the player's coins are short (no request is sent and
  // onInsufficientFunds runs at once).
  bool BuyDecal(const CarDecal& decal);
  bool BuyColor(CarColors carColor, const Dye& dye);
  bool BuyAddon(const Addon& addon);
  bool InFlight() const { return decals.IsPending() || colors.IsPending() || addons.IsPending(); }

  engine::Event<CarDecal> onDecalBought;
  engine::Event<CarColors, Dye> onColorBought;
  engine::Event<Addon> onAddonBought;
  engine::Event<std::uint32_t> onInsufficientFunds;  // the price
  engine::Event<> onFail;

  DecalPurchaser decals;
  ColorPurchaser colors;
  AddonPurchaser addons;

 private:
  bool Afford(std::uint32_t price);
  void Charge(std::uint32_t charged, std::int64_t balance);
  PlayerState& state;
  Wallet wallet;
};

}  // namespace Kestrix::Customizations
