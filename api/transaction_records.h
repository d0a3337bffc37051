#pragma once
// Records of coin transactions: every purchase is a POST to "transactions" with the keys
// user, value, type and data; value is the change of the balance (the negated price,
// or the coins bought), type names the kind of purchase and data the item.
#include <cstdint>
#include <string>
#include <tuple>

#include "api/json_record.h"

namespace Redirar {

struct TransactionTrackData {
  std::uint32_t track = 0;
  static constexpr auto Fields() { return std::make_tuple(Json::field("track", &TransactionTrackData::track)); }
};

struct TransactionDifficultyData {
  std::uint32_t difficulty = 0;
  static constexpr auto Fields() {
    return std::make_tuple(Json::field("difficulty", &TransactionDifficultyData::difficulty));
  }
};

struct PurchasedDecal {
  std::uint32_t decal = 0;
  static constexpr auto Fields() { return std::make_tuple(Json::field("decal", &PurchasedDecal::decal)); }
};

struct PurchasedColor {
  std::uint32_t color = 0;
  static constexpr auto Fields() { return std::make_tuple(Json::field("color", &PurchasedColor::color)); }
};

struct PurchasedAddon {
  std::uint32_t addon = 0;
  static constexpr auto Fields() { return std::make_tuple(Json::field("addon", &PurchasedAddon::addon)); }
};

struct TransactionPurchaseCoinsData {
  std::string product;      // the store's product id
  std::string transaction;  // the store's transaction id
  std::string payload;      // the store's purchase record, rewritten without its signature

  static constexpr auto Fields() {
    using R = TransactionPurchaseCoinsData;
    return std::make_tuple(Json::field("product", &R::product), Json::field("transaction", &R::transaction),
                           Json::field("payload", &R::payload));
  }
};

struct UnlockTrackRequestData {
  std::uint32_t user = 0;
  std::int32_t value = 0;
  std::string type = "track";
  TransactionTrackData data;

  static constexpr auto Fields() {
    using R = UnlockTrackRequestData;
    return std::make_tuple(Json::field("user", &R::user), Json::field("value", &R::value),
                           Json::field("type", &R::type), Json::field("data", &R::data));
  }
};

struct UnlockDifficultyRequestData {
  std::int32_t user = 0;
  std::int32_t value = 0;
  std::string type = "difficulty";
  TransactionDifficultyData data;

  static constexpr auto Fields() {
    using R = UnlockDifficultyRequestData;
    return std::make_tuple(Json::field("user", &R::user), Json::field("value", &R::value),
                           Json::field("type", &R::type), Json::field("data", &R::data));
  }
};

// The common head of the three customization purchases.
struct CoinTransactionRequestData {
  std::int32_t user = 0;
  std::int32_t value = 0;
  std::string type;

  static constexpr auto Fields() {
    using R = CoinTransactionRequestData;
    return std::make_tuple(Json::field("user", &R::user), Json::field("value", &R::value),
                           Json::field("type", &R::type));
  }
};

template <class Item, const char* Type>
struct CustomizationTransactionRequestData : CoinTransactionRequestData {
  Item data;

  CustomizationTransactionRequestData() { type = Type; }

  static constexpr auto Fields() {
    return std::tuple_cat(CoinTransactionRequestData::Fields(),
                          std::make_tuple(Json::field("data", &CustomizationTransactionRequestData::data)));
  }
};

inline constexpr char kDecalTransaction[] = "decal";
inline constexpr char kColorTransaction[] = "color";
inline constexpr char kAddonTransaction[] = "addon";

using UnlockedDecalRequestData = CustomizationTransactionRequestData<PurchasedDecal, kDecalTransaction>;
using UnlockedColorRequestData = CustomizationTransactionRequestData<PurchasedColor, kColorTransaction>;
using UnlockedAddonRequestData = CustomizationTransactionRequestData<PurchasedAddon, kAddonTransaction>;

// Body of "transactions/purchases": coins bought in the store.
struct PurchaseCoinsRequestData {
  std::uint32_t user = 0;
  std::int32_t value = 0;
  std::string type = "in-app-purchase";
  TransactionPurchaseCoinsData data;

  static constexpr auto Fields() {
    using R = PurchaseCoinsRequestData;
    return std::make_tuple(Json::field("user", &R::user), Json::field("value", &R::value),
                           Json::field("type", &R::type), Json::field("data", &R::data));
  }
};

// The `coins` of the replies below is the player's balance once the server applied the
// request: the game takes it instead of working the change out itself. It is -1 from a
// server that does not say, and the game then applies the change.

// Reply 201 of "transactions": what the purchase moved (`value`, the negated price
// charged: 0 for an item owned already or open for free) and the balance after it.
struct CoinTransactionResponseData {
  std::int32_t value = 0;
  std::int64_t coins = -1;

  static constexpr auto Fields() {
    using R = CoinTransactionResponseData;
    return std::make_tuple(Json::field("value", &R::value), Json::field("coins", &R::coins));
  }
};

// Reply 201 of "transactions/purchases": the stored transaction.
struct PurchaseCoinsResponseData {
  std::uint32_t id = 0;
  std::uint32_t user = 0;
  std::string type;
  std::int32_t value = 0;
  std::string time;
  TransactionPurchaseCoinsData data;
  std::int64_t coins = -1;

  static constexpr auto Fields() {
    using R = PurchaseCoinsResponseData;
    return std::make_tuple(Json::field("id", &R::id), Json::field("user", &R::user), Json::field("type", &R::type),
                           Json::field("value", &R::value), Json::field("time", &R::time),
                           Json::field("data", &R::data), Json::field("coins", &R::coins));
  }
};

// Reply 200 of "transactions/purchases": the server already knew the purchase.
struct InAppPurchaseResponseData {
  std::string product;
  std::int64_t coins = -1;

  static constexpr auto Fields() {
    using R = InAppPurchaseResponseData;
    return std::make_tuple(Json::field("product", &R::product), Json::field("coins", &R::coins));
  }
};

// Body of "transactions/freecoins".
struct FreeCoinsRequestData {
  std::uint32_t user = 0;
  std::string datetime;  // local date and time, ISO 8601 with the local offset

  static constexpr auto Fields() {
    using R = FreeCoinsRequestData;
    return std::make_tuple(Json::field("user", &R::user), Json::field("datetime", &R::datetime));
  }
};

// The same with the view token of the advert watched for the coins.
struct AdvertFreeCoinsRequestData {
  std::uint32_t user = 0;
  std::string datetime;
  std::string token;

  static constexpr auto Fields() {
    using R = AdvertFreeCoinsRequestData;
    return std::make_tuple(Json::field("user", &R::user), Json::field("datetime", &R::datetime),
                           Json::field("token", &R::token));
  }
};

// Reply 201 of "transactions/freecoins" (the free-coins behaviour's record).
struct FreeCoinsRewarded {
  std::uint16_t free_coins_amount = 0;
  std::uint32_t free_coins_after = 0;  // seconds until the next claim
  std::int64_t coins = -1;

  static constexpr auto Fields() {
    using R = FreeCoinsRewarded;
    return std::make_tuple(Json::field("free_coins_amount", &R::free_coins_amount),
                           Json::field("free_coins_after", &R::free_coins_after), Json::field("coins", &R::coins));
  }
};

}  // namespace Redirar
