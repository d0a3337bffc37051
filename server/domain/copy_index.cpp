/*
 * Builds fingerprints of the shipped trophy laps once and compares uploads with them, then with
 * the laps in the store. IsCopy only looks; a lap becomes known to later calls through Remember,
 * which files it under the keys that ProbeKeys searches.
 */
#include "domain/copy_index.h"

#include <fmt/format.h>

#include "saves/byte_files.h"
#include "saves/object_record.h"

namespace Redirar::Server::Domain {

void CopyIndex::LoadShipped(const Catalogue& catalogue, const std::filesystem::path& shadows_dir) {
  // Cleared first, so loading again does not double the prints.
  shipped_.clear();
  for (const Track& t : catalogue.tracks())
    for (const char* kind : {"bronze", "silver", "gold", "platinum"}) {
      const auto file = shadows_dir / t.scene / fmt::format("{}-{}.dat", t.scene, kind);
      try {
        const auto lap = Kestrix::Saves::ReadObjectRecord<CarDataCollection>(Kestrix::Saves::ReadBytesFile(file.string()));
        shipped_[t.id].push_back(FingerprintOf(lap));
      } catch (const std::exception& e) {
        throw CatalogueError(fmt::format("trophy ghost {}: {}", file.string(), e.what()));
      }
    }
}

bool CopyIndex::IsCopy(Store::StoreTx& tx, std::int64_t track, std::int64_t user, const LapFingerprint& print) const {
  if (auto it = shipped_.find(track); it != shipped_.end())
    for (const LapFingerprint& trophy : it->second)
      if (SameLap(trophy, print)) return true;
  // The keys only narrow the search to candidates; SameLap decides. A stored line that does not
  // parse is passed over and never counts as a match.
  for (const auto& [owner, line] : tx.LapPrints(track, print.ProbeKeys())) {
    if (owner == user) continue;
    const auto stored = LapFingerprint::FromText(line);
    if (stored && SameLap(*stored, print)) return true;
  }
  return false;
}

void CopyIndex::Remember(Store::StoreTx& tx, std::int64_t track, std::int64_t user, const LapFingerprint& print) const {
  tx.AddLapPrint(track, print.Keys(), user, print.Text());
}

}  // namespace Redirar::Server::Domain
