/*
 * Holds the store's products and the shop's packs as fixed tables, built on first use and handed
 * out by reference. The amounts stand in both tables, so a change to one must be made in the
 * other.
 */
#include "rules/coin_packs.h"

namespace Redirar::Rules {

const std::vector<CoinProduct>& CoinProducts() {
  static const std::vector<CoinProduct> products{
      {kCoins2000, 2000},         {kCoins6000, 6000},           {kCoins15000, 15000},
      {kCoins45000, 45000},       {kCoins100000, 100000},       {kCoins6000Sale, 6000},
      {kCoins15000Sale, 15000},   {kCoins45000Sale, 45000},     {kCoins100000Sale, 100000}};
  return products;
}

std::optional<std::uint32_t> CoinsOfProduct(std::string_view productId) {
  // Compares the text of the ids, not their pointers.
  for (const CoinProduct& p : CoinProducts())
    if (productId == p.id) return p.coins;
  return std::nullopt;
}

// The look-up comes first, so an unknown id ending in "_sale" is not a sale product.
bool IsSaleProduct(std::string_view productId) { return CoinsOfProduct(productId) && productId.ends_with("_sale"); }

// Exactly 2000, the smallest pack, leaves adverts on.
bool SwitchesAdvertsOff(std::uint32_t coins) { return coins > 2000; }

const std::vector<ShopPack>& ShopPacks() {
  static const std::vector<ShopPack> packs{{kCoins2000, "", 2000, false},
                                           {kCoins6000, kCoins6000Sale, 6000, false},
                                           {kCoins15000, kCoins15000Sale, 15000, true},
                                           {kCoins45000, kCoins45000Sale, 45000, false},
                                           {kCoins100000, kCoins100000Sale, 100000, false}};
  return packs;
}

}  // namespace Redirar::Rules
