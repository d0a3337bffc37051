// Laps already on the boards, to refuse an upload that copies one of them: every shipped
// trophy ghost (the game's own boards), held here, and every lap a player has set,
// fingerprinted in the store (see lap_fingerprint.h).
//
// A player's own earlier lap is no copy: the game uploads a lap again after a lost reply,
// and a repeated upload already changes nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "domain/catalogue.h"
#include "domain/lap_fingerprint.h"
#include "store/store.h"

namespace Redirar::Server::Domain {

class CopyIndex {
 public:
  // Reads every trophy ghost of the catalogue's tracks from `shadows_dir`/<scene>/;
  // throws CatalogueError naming a ghost that is missing or does not read.
  void LoadShipped(const Catalogue& catalogue, const std::filesystem::path& shadows_dir);
  // Whether `print` on `track` is a shipped trophy lap or another player's stored lap.
  bool IsCopy(Store::StoreTx& tx, std::int64_t track, std::int64_t user, const LapFingerprint& print) const;
  void Remember(Store::StoreTx& tx, std::int64_t track, std::int64_t user, const LapFingerprint& print) const;

 private:
  std::map<std::int64_t, std::vector<LapFingerprint>> shipped_;  // a few per track
};

}  // namespace Redirar::Server::Domain
