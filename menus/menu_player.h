#pragma once
// The player as the menus show them: name, country, coins, which tracks and levels are
// open, and per track the stored record. Records come from the local object store; the
// trophy tally is what those records earn (a gold time holds bronze, silver and gold),
// or per kind what the server's tally in the player state holds, when that is more.
// Name, country and the bought tracks and levels are handed in by the scene's builder,
// from the player behaviour (the stored profile and the server's player state); the
// coins are read from the one wallet whenever they are asked for, never kept here.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "model/statistic.h"
#include "model/wallet.h"
#include "progress/track_catalogue.h"
#include "progress/trophies.h"

namespace Redirar {

struct MenuPlayerFacts {
  std::string nickname;
  std::string country;
  std::string flag;  // the nationality's picture (a resource path), the blank flag when unknown
  std::vector<std::int32_t> unlockedTracks;        // bought or given, on top of the catalogue's open tracks
  std::vector<std::uint32_t> unlockedDifficulties;  // bought before their trophies were reached
};

class MenuPlayer : public engine::BaseBehaviour {
 public:
  MenuPlayer(const TracksListBehaviour* tracks, const DifficultiesBehaviour* difficulties,
             std::function<MenuPlayerFacts()> facts)
      : tracks(tracks), difficulties(difficulties), facts_(std::move(facts)) {}

  const MenuPlayerFacts& Facts() const { return current_; }
  std::uint32_t Coins() const { return wallet ? wallet->GetCoins() : 0; }
  // Reads the facts and the records' tally again (after a race, a purchase).
  void Refresh();

  Statistic GetTrackStats(const std::string& scene) const;
  // The trophy the stored best earns on `track` (Empty for none).
  TrophyType EarnedTrophy(const TrackData& track) const;
  // As of the last Refresh.
  const Trophies& Tally() const { return tally_; }
  std::uint32_t TrophyCount() const { return tally_.total(); }
  bool HasUnlockedTrack(const TrackData& track) const;
  bool HasUnlockedDifficulty(const Difficulty& difficulty) const;

  const TracksListBehaviour* tracks;
  const DifficultiesBehaviour* difficulties;
  // The run's wallet unless the builder hands in another.
  std::shared_ptr<Kestrix::Wallet> wallet;

 protected:
  void OnCreate() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"tracks", tracks != nullptr}, {"difficulties", difficulties != nullptr}};
  }

 private:
  std::function<MenuPlayerFacts()> facts_;
  MenuPlayerFacts current_;
  Trophies tally_;
};

}  // namespace Redirar
