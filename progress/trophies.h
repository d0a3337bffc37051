#pragma once
// The player's trophy tally: per kind, how many were earned and how many of those the
// trophy cabinet has not shown yet. It lives in the player object; the server sends the
// counts at start-up.
#include <cstdint>

class PlayerTrophy {
 public:
  PlayerTrophy() = default;
  PlayerTrophy(std::uint32_t earned, std::uint32_t pending) : earned(earned), pending(pending) {}

  // Newly won trophies stay pending until the cabinet shows them.
  void Add(std::uint32_t n) {
    earned += n;
    pending += n;
  }
  void Seen() { pending = 0; }
  std::uint32_t seen() const { return earned > pending ? earned - pending : 0; }
  operator std::uint32_t() const { return earned; }

  std::uint32_t earned = 0;
  std::uint32_t pending = 0;
};

class Trophies {
 public:
  Trophies() = default;
  Trophies(PlayerTrophy bronze, PlayerTrophy silver, PlayerTrophy gold, PlayerTrophy platinum)
      : bronze(bronze), silver(silver), gold(gold), platinum(platinum) {}
  static Trophies CreateEmpty() { return Trophies(); }

  // From the server's trophy message: per kind an `earned` and a `pending` count.
  template <class Message>
  static Trophies CreateFromServer(const Message& data) {
    return Trophies({data.bronze.earned, data.bronze.pending}, {data.silver.earned, data.silver.pending},
                    {data.gold.earned, data.gold.pending}, {data.platinum.earned, data.platinum.pending});
  }

  // Adds the trophies of each kind that a race reward carries, as pending.
  template <class Reward>
  void Add(const Reward& reward) {
    bronze.Add(reward.bronze);
    silver.Add(reward.silver);
    gold.Add(reward.gold);
    platinum.Add(reward.platinum);
  }

  std::uint32_t total() const { return bronze.earned + silver.earned + gold.earned + platinum.earned; }
  std::uint32_t pendings() const { return bronze.pending + silver.pending + gold.pending + platinum.pending; }
  bool hasPendings() const { return pendings() != 0; }

  PlayerTrophy bronze;
  PlayerTrophy silver;
  PlayerTrophy gold;
  PlayerTrophy platinum;
};
