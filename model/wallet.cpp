/*
 * Routes additions and payments through Settle, which clamps, into SetCoins, which stores and
 * notifies.
 */
#include "model/wallet.h"

#include <algorithm>
#include <limits>

namespace Kestrix {

namespace {
constexpr std::int64_t kMost = std::numeric_limits<std::uint32_t>::max();
}  // namespace

void Wallet::SetCoins(std::uint32_t balance) {
  if (balance == coins) return;
  coins = balance;
  OnChange.Invoke(coins);
}

void Wallet::AddCoins(std::uint32_t amount) { Settle(kNotReported, amount); }

void Wallet::PayCoins(std::uint32_t price) { Settle(kNotReported, -static_cast<std::int64_t>(price)); }

void Wallet::Settle(std::int64_t reported, std::int64_t change) {
  // Adding in 64 bits lets the sum leave the 32-bit range before the clamp: 200 - 300 is -100,
  // stored as 0.
  const std::int64_t next = reported >= 0 ? reported : static_cast<std::int64_t>(coins) + change;
  SetCoins(static_cast<std::uint32_t>(std::clamp<std::int64_t>(next, 0, kMost)));
}

}  // namespace Kestrix
