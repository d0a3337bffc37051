#pragma once
// The coin packs sold through the platform's store. The store knows the products by id;
// the coins each grants are fixed here, where the game credits them and the server books
// them, so the two can never disagree on what a purchase is worth.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Redirar::Rules {

inline constexpr const char* kCoins2000 = "coins2000";
inline constexpr const char* kCoins6000 = "coins6000";
inline constexpr const char* kCoins15000 = "coins15000";
inline constexpr const char* kCoins45000 = "coins45000";
inline constexpr const char* kCoins100000 = "coins100000";
inline constexpr const char* kCoins6000Sale = "coins6000_sale";
inline constexpr const char* kCoins15000Sale = "coins15000_sale";
inline constexpr const char* kCoins45000Sale = "coins45000_sale";
inline constexpr const char* kCoins100000Sale = "coins100000_sale";

struct CoinProduct {
  const char* id;
  std::uint32_t coins;
};

// The nine products in the order they are registered with the store. A sale product
// grants what the regular product of the same amount grants; the store prices it lower.
const std::vector<CoinProduct>& CoinProducts();
// The coins a product grants; nothing for an id that is not one of the nine.
std::optional<std::uint32_t> CoinsOfProduct(std::string_view productId);
bool IsSaleProduct(std::string_view productId);
// A pack of more than 2000 coins switches adverts off for its buyer.
bool SwitchesAdvertsOff(std::uint32_t coins);

// A pack as the shop offers it: the regular product and its sale twin (none for the
// smallest pack, which is never on sale).
struct ShopPack {
  std::string original;
  std::string discounted;
  std::uint32_t amount = 0;
  bool hot = false;  // highlighted
};

// The shop's packs, smallest first.
const std::vector<ShopPack>& ShopPacks();

}  // namespace Redirar::Rules
