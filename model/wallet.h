#pragma once
// The player's coins: the one balance the whole game reads and changes. The server is
// the bank, so the balance is set from what it says (the start-up's balance, and every
// reply that carries the balance after a transaction); local arithmetic is only for a
// reply that names the change without the balance, and for what the game does offline.
//
// The stored profile keeps it between runs (it is the profile's own coins, not a copy
// of them), and displays follow OnChange instead of holding a number of their own.
#include <cstdint>

#include "engine/event.h"

namespace Kestrix {

class Wallet {
 public:
  // What a reply's balance field holds when the server did not say.
  static constexpr std::int64_t kNotReported = -1;

  std::uint32_t GetCoins() const { return coins; }
  bool HasCoins(std::uint32_t amount) const { return coins >= amount; }

  // The server's balance; replaces whatever the game believed.
  void SetCoins(std::uint32_t balance);
  // Stops at the largest balance rather than wrapping round to a small one.
  void AddCoins(std::uint32_t amount);
  // Takes at most the balance: a payment never goes below zero.
  void PayCoins(std::uint32_t price);
  // After a reply: the balance it reported when it carried one (`reported` >= 0, and a
  // balance beyond 32 bits reads as the largest), else `change` applied locally.
  void Settle(std::int64_t reported, std::int64_t change);

  // The new balance, after each change (not when a setter leaves it as it was).
  engine::Event<std::uint32_t> OnChange;

 private:
  std::uint32_t coins = 0;
};

}  // namespace Kestrix
