#pragma once
// The player as every menu and race scene sees them. Made with the scene, it rebuilds
// the player object from the stored profile (tracks, tutorial steps, adverts) and the
// server's trophy tally in the player state, and shares the profile's wallet: every
// scene's player holds the same coins. Every flow that changes coins, tracks or
// tutorial steps calls Persist afterwards, which writes the profile.
#include <cstdint>
#include <string>

#include "engine/base_behaviour.h"
#include "progress/profile.h"
#include "progress/track_catalogue.h"
#include "model/nationalities.h"
#include "startup/player_state.h"

class PlayerBehaviour : public engine::BaseBehaviour {
 public:
  PlayerBehaviour(const NationalitiesListBehaviour* nationalities, const TracksListBehaviour* tracksList)
      : nationalities(nationalities), tracksList(tracksList) {}

  // A new player over the catalogue's starting tracks.
  Player::GooglePlayPlayer GetNewPlayer() const { return GetNewGooglePlayPlayer(); }
  Player::GooglePlayPlayer GetNewGooglePlayPlayer() const;
  Player::GuestPlayer GetNewGuestPlayer() const;
  Player::GooglePlayPlayer& getPlayer() { return player; }

  std::uint32_t trophies() const { return player.getCups(); }
  std::uint32_t currency() const { return player.getCurrency(); }
  std::vector<std::int32_t> unlockedTracks() const { return player.getUnlockedTracks(); }
  Redirar::Tutorial& tutorial() { return player.getTutorial(); }
  bool showAdverts() const { return player.getShowAdverts(); }
  bool isOffline() const { return player.isOffline(); }
  bool isOnline() const { return !isOffline(); }
  // From the player state; empty or 0 before a start-up made one.
  std::string nickname() const;
  std::int32_t points() const;
  std::int32_t maxPoints() const;
  bool achievements() const;

  // Throws UnknownNationality.
  const Nationality& GetNationality() const;
  bool HasUnlockedTrack(std::int32_t trackId) const;
  bool HasCurrency(std::uint32_t amount) const { return currency() >= amount; }
  bool HasAnyTrophies() const { return trophies() != 0; }
  bool HasUnlockedDifficulty(const Difficulty& difficulty) const;
  // Each pays the price, unless the server's reply reported the balance after the
  // purchase (`balance` >= 0), which the wallet then takes instead.
  void UnlockTrack(const TrackData& track, std::uint32_t price, std::int64_t balance = Kestrix::Wallet::kNotReported);
  void UnlockDifficulty(const Difficulty& difficulty, std::uint32_t price,
                        std::int64_t balance = Kestrix::Wallet::kNotReported);
  void ClampedPayCurrency(std::uint32_t amount) { player.pay(std::min(amount, currency())); }
  void AddCurrency(std::uint32_t amount) { player.addCurrency(amount); }
  Kestrix::Wallet& wallet() { return *player.wallet; }
  // For the rest of the run, too: the advert manager stops pacing.
  void DisableAdverts();
  void Persist();
  void Reset();

  const NationalitiesListBehaviour* nationalities;
  const TracksListBehaviour* tracksList;
  std::uint32_t nationalityId = 0;
  Kestrix::PlayerState* playerState = nullptr;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"nationalities", nationalities != nullptr}, {"tracksList", tracksList != nullptr}};
  }

 private:
  Player::GooglePlayPlayer player;
  int advertToken_ = 0;
};
