#pragma once
// Buying tracks and difficulty levels with coins. The server is the bank: a purchase is
// a "transactions" request, and the wallet and the unlocked lists change only after its
// success reply, the wallet to the balance that reply reports (a track bought offline
// is the one exception: its price is paid locally at once, and the next start-up brings
// the server's balance and tracks back).
//
// A tile whose price the balance covers asks for confirmation and then buys; a tile
// the balance does not cover offers the coin shop instead. A server that refuses for
// lack of coins (402: another device spent them) gets the same shop offer; any other
// failure offers to try again and is reported to analytics.
#include <cstdint>
#include <functional>
#include <string>

#include "economy/coin_offer.h"
#include "engine/base_behaviour.h"
#include "engine/liveness.h"
#include "progress/track_catalogue.h"

class PlayerBehaviour;
namespace engine {
class GameObject;
}
namespace Tracking {
class Analytics;
}
namespace Redirar {
class Api;
class PopupsBehaviour;
}  // namespace Redirar

namespace Kestrix {

struct UnlockTexts {
  // {0} is the track's name and {1} its price: the player sees what the coins buy.
  std::string unlockingTrackMessage = "Unlock {0} for {1} coins?";
  std::string insufficientFundsTrackMessage = "{0} costs {1} coins.\nYou need more: visit the shop?";
  std::string unlockDifficultyMessage = "Unlock this level for {0} coins?";
  std::string insufficientFundsDifficultyMessage = "This level costs {0} coins.\nYou need more: visit the shop?";
  std::string failedUnlockingMessage = "Unlocking failed.\nTry again?";
};

class UnlockBehaviour : public engine::BaseBehaviour {
 public:
  using Done = std::function<void()>;

  UnlockBehaviour(PlayerBehaviour* player, Redirar::PopupsBehaviour* popups, engine::GameObject* loadingIndicator,
                  Tracking::Analytics* analytics)
      : player(player), popups(popups), loadingIndicator(loadingIndicator), analytics(analytics) {}

  // A locked track's tile was pressed. `unlocked` runs after a purchase went through,
  // `shop` when the player chose the coin shop.
  void OfferTrack(const TrackData& track, std::uint32_t price, Done unlocked, Done shop);
  void OfferDifficulty(const Difficulty& difficulty, Done unlocked, Done shop);
  // The purchases themselves, without asking.
  void UnlockTile(const TrackData& track, std::uint32_t price, Done unlocked, Done shop);
  void UnlockDifficulty(const Difficulty& difficulty, Done unlocked, Done shop);

  const InsufficientFunds& LastInsufficientFunds() const { return offer_.LastInsufficientFunds(); }
  int Waiting() const { return waiting_; }

  PlayerBehaviour* player;
  Redirar::PopupsBehaviour* popups;
  engine::GameObject* loadingIndicator;
  Tracking::Analytics* analytics;
  UnlockTexts texts;

 protected:
  void OnCreate() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"player", player != nullptr}, {"popups", popups != nullptr}};
  }

 private:
  void ShowLoading(int change);

  Redirar::Api* server = nullptr;
  CoinOffer offer_;
  int waiting_ = 0;
  engine::Liveness liveness_;

  void OnDestroy() override { liveness_.End(); }
};

// "{0}" becomes the track's name, "{1}" its price.
std::string FormatTrack(std::string text, const TrackData& track, std::uint32_t price);

}  // namespace Kestrix
