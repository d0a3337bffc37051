/*
 * Builds the price list, tracks and rewards in memory from the authored JSON files and answers
 * lookups by id. Load comes first and refuses files whose rows do not fit together; LoadLayouts
 * then goes over the tracks Load kept and adds their layouts, the car's limits and the ghost
 * folder. The Find methods scan a list and hand out pointers into it, so a pointer lasts only
 * while the catalogue lives and that list is not changed.
 */
#include "domain/catalogue.h"

#include <fmt/format.h>

#include "rules/track_rows.h"
#include "track/track.h"

namespace Redirar::Server::Domain {

// A reader's error is thrown again as CatalogueError with the scene in front, so one bad track
// file can be told from the others.
void Catalogue::LoadLayouts(const std::filesystem::path& tracks_dir) {
  for (Track& t : tracks_) {
    const auto file = tracks_dir / (t.scene + ".json");
    try {
      t.layout = ::Redirar::LoadTrack(file);
    } catch (const std::exception& e) {
      throw CatalogueError(fmt::format("track {}: {}", t.scene, e.what()));
    }
  }
  carLimits_ = Redirar::Rules::ReadCarLimits(Redirar::Rules::CarLimitsFile(tracks_dir));
  // The path is made absolute first because a bare relative folder name has no parent to step up
  // to; /srv/game/tracks gives /srv/game/Shadows.
  shadowsDir_ = std::filesystem::absolute(tracks_dir).lexically_normal().parent_path() / "Shadows";
}

Catalogue Catalogue::Load(const std::filesystem::path& content_dir) {
  Catalogue c;
  const auto dir = content_dir / "catalogue";
  for (const Redirar::Rules::TrackRow& row : Redirar::Rules::ReadTrackRows(dir / "tracks.json")) {
    // Lookups take the first enabled row with an id, as the game's own catalogue does.
    if (!row.enabled || c.FindTrack(row.id)) continue;
    // The fields go in by position, so their order must match the struct; layout is left null
    // here.
    c.tracks_.push_back({row.id, row.difficultyId, row.scene, row.requiredTimeForUpload, row.trophyTimes, row.unlocked,
                         row.name});
  }
  for (const Redirar::Rules::DifficultyRow& d : Redirar::Rules::ReadDifficultyRows(dir / "difficulties.json"))
    c.difficulties_.push_back({d.id, d.trophyRequirement, d.difficultyPrice, d.trackPrice, d.name});
  // A later row with the same difficulty and trophy type replaces the earlier one, unlike tracks,
  // where the first row stays.
  for (const Redirar::Rules::RewardRow& r : Redirar::Rules::ReadRewardRows(dir / "rewards.json"))
    c.rewards_[{r.difficultyId, static_cast<int>(r.type)}] = {r.currency, r.trophies};
  const auto items = Redirar::Rules::ReadCustomizationRows(dir / "customizations.json");
  for (const auto& d : items.decals) c.decals_.push_back({d.id, d.price, d.colorsCount, d.part});
  for (const auto& a : items.addons) c.addons_.push_back({a.id, a.price, a.part});
  // Each pricing of a colour becomes a dye with its own id, so a colour with three pricings adds
  // three dyes.
  for (const auto& color : items.colors)
    for (const auto& p : color.pricings) c.dyes_.push_back({p.id, p.price, p.part, p.type, p.unlocked});
  c.fuel_ = Redirar::Rules::ReadFuelRules(dir / "fuel.json");
  for (const Track& t : c.tracks_)
    if (!c.FindDifficulty(t.difficultyId))
      throw CatalogueError(fmt::format("catalogue: track {} names unknown difficulty {}", t.id, t.difficultyId));
  // Every trophy a race can win must pay something known, or a finished race
  // would fail half-way; refuse the catalogue at start instead.
  for (const Track& t : c.tracks_)
    for (int type = 0; type < 4; ++type)
      if (!c.rewards_.count({t.difficultyId, type}))
        throw CatalogueError(fmt::format("catalogue: difficulty {} has no {} reward", t.difficultyId,
                                         TrophyName(static_cast<TrophyType>(type))));
  return c;
}

const Track* Catalogue::FindTrack(std::int64_t id) const {
  for (const Track& t : tracks_)
    if (t.id == id) return &t;
  return nullptr;
}

// Load keeps duplicate difficulty rows, and the scan makes the first one count.
const Difficulty* Catalogue::FindDifficulty(std::int64_t id) const {
  for (const Difficulty& d : difficulties_)
    if (d.id == id) return &d;
  return nullptr;
}

const Decal* Catalogue::FindDecal(std::int64_t id) const {
  for (const Decal& d : decals_)
    if (d.id == id) return &d;
  return nullptr;
}

const Addon* Catalogue::FindAddon(std::int64_t id) const {
  for (const Addon& a : addons_)
    if (a.id == id) return &a;
  return nullptr;
}

const Dye* Catalogue::FindDye(std::int64_t id) const {
  for (const Dye& d : dyes_)
    if (d.id == id) return &d;
  return nullptr;
}

// Load has checked all four trophy types for the difficulty of every track it kept, so the throw
// concerns other difficulties and catalogues built in memory.
Reward Catalogue::RewardFor(std::uint32_t difficulty, TrophyType t) const {
  auto it = rewards_.find({difficulty, static_cast<int>(t)});
  if (it == rewards_.end()) throw Redirar::Rules::UnmappedTrophyType(t);
  return it->second;
}

std::vector<std::int64_t> Catalogue::StartingTracks() const {
  std::vector<std::int64_t> ids;
  for (const Track& t : tracks_)
    if (t.unlocked) ids.push_back(t.id);
  return ids;
}

std::vector<std::int64_t> Catalogue::FreeDecals() const {
  std::vector<std::int64_t> ids;
  for (const Decal& d : decals_)
    if (d.price == 0) ids.push_back(d.id);
  return ids;
}

std::vector<std::int64_t> Catalogue::FreeAddons() const {
  std::vector<std::int64_t> ids;
  for (const Addon& a : addons_)
    if (a.price == 0) ids.push_back(a.id);
  return ids;
}

// A dye marked unlocked counts as free even when it has a price.
std::vector<std::int64_t> Catalogue::FreeDyes() const {
  std::vector<std::int64_t> ids;
  for (const Dye& d : dyes_)
    if (d.price == 0 || d.unlocked) ids.push_back(d.id);
  return ids;
}

}  // namespace Redirar::Server::Domain
