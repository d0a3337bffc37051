#pragma once
// The player as the game keeps them on the device: coins, unlocked tracks, completed
// tutorial steps and whether adverts show. The coins are a Wallet that the profile, the
// player object and every screen share, so there is one balance, not copies of it; the
// server is authoritative for it (the start-up and the replies set it), and the player
// object writes the profile out (PlayerBehaviour::Persist) after every flow that changed it.
//
// Race::Player is how the rest of the game sees that player during a run. The two
// kinds differ only in whether they count as offline; the game builds GooglePlayPlayer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/tutorial.h"
#include "model/wallet.h"
#include "progress/track_catalogue.h"
#include "progress/trophies.h"
#include "saves/object_record.h"

namespace Race {

class Player {
 public:
  virtual ~Player() = default;
  virtual std::string getId() const = 0;
  // The coins and the trophies of a race reward.
  virtual void award(std::uint32_t coins, const Trophies& trophies) = 0;
  virtual void addCurrency(std::uint32_t amount) = 0;
  // Callers check the balance first (or pay at most the balance).
  virtual void pay(std::uint32_t price) = 0;
  virtual void addUnlockedTrack(std::int32_t trackId) = 0;
  virtual std::uint32_t getCurrency() const = 0;
  virtual std::uint32_t getCups() const = 0;
  virtual std::vector<std::int32_t> getUnlockedTracks() const = 0;
  virtual bool isOffline() const = 0;
  virtual Redirar::Tutorial& getTutorial() = 0;
  virtual bool getShowAdverts() const = 0;
  virtual void disableAdverts() = 0;
};

}  // namespace Race

namespace Player {

class GooglePlayPlayer : public Race::Player {
 public:
  // Coins 0, no trophies, the given tracks in order, no tutorial step done, adverts on.
  static GooglePlayPlayer NewPlayer(const std::vector<TrackData>& unlockedTracks);

  // The signed-in player's external id, which names the profile directory.
  std::string getId() const override;
  void award(std::uint32_t coins, const Trophies& reward) override;
  void addCurrency(std::uint32_t amount) override { wallet->AddCoins(amount); }
  void pay(std::uint32_t price) override { wallet->PayCoins(price); }
  void addUnlockedTrack(std::int32_t trackId) override { unlockedTracks.push_back(trackId); }
  std::uint32_t getCurrency() const override { return wallet->GetCoins(); }
  std::uint32_t getCups() const override { return trophies.total(); }
  std::vector<std::int32_t> getUnlockedTracks() const override { return unlockedTracks; }
  bool isOffline() const override { return false; }
  Redirar::Tutorial& getTutorial() override { return *tutorial; }
  bool getShowAdverts() const override { return showAdverts; }
  void disableAdverts() override { showAdverts = false; }

  // A player of its own has a wallet of its own; the scenes' players share the
  // profile's, which is the process's one balance.
  std::shared_ptr<Kestrix::Wallet> wallet = std::make_shared<Kestrix::Wallet>();
  Trophies trophies;
  std::vector<std::int32_t> unlockedTracks;
  // Shared with the profile the player was made from, so a step marked during a race is
  // in the profile the next save writes.
  std::shared_ptr<Redirar::Tutorial> tutorial = std::make_shared<Redirar::Tutorial>();
  bool showAdverts = true;
};

class GuestPlayer : public GooglePlayPlayer {
 public:
  static GuestPlayer NewPlayer(const std::vector<TrackData>& unlockedTracks);
  bool isOffline() const override { return true; }
};

}  // namespace Player

class Profile {
 public:
  Profile() = default;
  // Coins 0, track 1 unlocked, no tutorial step done, adverts on.
  explicit Profile(std::string playerId)
      : id(std::move(playerId)),
        unlockedTracks(std::vector<std::int32_t>{1}),
        tutorial(std::make_shared<Redirar::Tutorial>()) {}
  // Shares the player's wallet and tutorial steps.
  static Profile ProfileFromPlayer(const Player::GooglePlayPlayer& player);

  // Puts the other's coins in this one's wallet, adds the other's tracks this one lacks
  // (after its own, in the other's order) and the other's tutorial steps; keeps this
  // one's id and advert flag.
  void merge(const Profile& other);
  bool isComplete() const { return unlockedTracks.has_value(); }
  std::string GetObjectId() const { return "playerProfile"; }

  std::string id;
  std::shared_ptr<Kestrix::Wallet> wallet = std::make_shared<Kestrix::Wallet>();
  std::optional<std::vector<std::int32_t>> unlockedTracks;
  std::shared_ptr<Redirar::Tutorial> tutorial;  // none in a record that predates the steps
  bool showAdverts = true;
};

template <>
struct Kestrix::Saves::ObjectRecord<Profile> {
  static constexpr std::string_view kClass = "Profile";
  static nlohmann::json Write(const Profile& profile);
  static Profile Read(const nlohmann::json& fields);
};
