#include "domain/catalogue.h"

#include "track/track.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace Redirar::Server::Domain {
namespace {

using nlohmann::json;

json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw CatalogueError(fmt::format("catalogue: cannot read {}", file.string()));
  try {
    return json::parse(in);
  } catch (const json::exception& e) {
    throw CatalogueError(fmt::format("catalogue: {}: {}", file.string(), e.what()));
  }
}

// Enumerations are written either as their number or as their name.
template <typename E>
E EnumOf(const json& v, const std::vector<std::string>& names) {
  if (v.is_number_integer()) return static_cast<E>(v.get<int>());
  auto s = v.get<std::string>();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == s) return static_cast<E>(i);
  throw CatalogueError("catalogue: unknown value " + s);
}

Part PartOf(const json& v) { return EnumOf<Part>(v, {"None", "CarBody", "Wheels", "Helmet"}); }

}  // namespace

const char* TrophyName(TrophyType t) {
  switch (t) {
    case TrophyType::Bronze: return "Bronze";
    case TrophyType::Silver: return "Silver";
    case TrophyType::Gold: return "Gold";
    case TrophyType::Platinum: return "Platinum";
    default: return "Empty";
  }
}

float TrophyTimes::Of(TrophyType t) const {
  switch (t) {
    case TrophyType::Bronze: return bronze;
    case TrophyType::Silver: return silver;
    case TrophyType::Gold: return gold;
    case TrophyType::Platinum: return platinum;
    default: return 0;
  }
}

void Catalogue::LoadLayouts(const std::filesystem::path& tracks_dir) {
  for (Track& t : tracks_) {
    const auto file = tracks_dir / (t.scene + ".json");
    try {
      t.layout = ::Redirar::LoadTrack(file);
    } catch (const std::exception& e) {
      throw CatalogueError(fmt::format("track {}: {}", t.scene, e.what()));
    }
  }
}

Catalogue Catalogue::Load(const std::filesystem::path& content_dir) {
  Catalogue c;
  auto dir = content_dir / "catalogue";
  auto field = [](const std::filesystem::path& file, auto fn) {
    try {
      fn(ReadJson(file));
    } catch (const json::exception& e) {
      throw CatalogueError(fmt::format("catalogue: {}: {}", file.string(), e.what()));
    }
  };
  field(dir / "tracks.json", [&](const json& j) {
    for (const auto& t : j.at("tracks")) {
      if (!t.value("enabled", true)) continue;
      Track tr;
      tr.id = t.at("id").get<std::int64_t>();
      tr.difficultyId = t.at("difficultyId").get<std::uint32_t>();
      tr.scene = t.at("scene").get<std::string>();
      tr.requiredTimeForUpload = t.value("requiredTimeForUpload", 0.0f);
      const auto& tt = t.at("trophyTimes");
      tr.trophyTimes = {tt.at("bronze").get<float>(), tt.at("silver").get<float>(), tt.at("gold").get<float>(),
                        tt.at("platinum").get<float>()};
      tr.unlocked = t.value("unlocked", false);
      tr.name = t.value("name", tr.scene);
      // Lookups take the first row with an id, as the game's own catalogue does.
      if (!c.FindTrack(tr.id)) c.tracks_.push_back(tr);
    }
  });
  field(dir / "difficulties.json", [&](const json& j) {
    for (const auto& d : j.at("difficulties"))
      c.difficulties_.push_back({d.at("id").get<std::uint32_t>(), d.value("trophyRequirement", 0u),
                                 d.value("difficultyPrice", 0u), d.value("trackPrice", 0u),
                                 d.value("name", std::string())});
  });
  field(dir / "rewards.json", [&](const json& j) {
    for (const auto& r : j.at("rewards")) {
      auto type = EnumOf<TrophyType>(r.at("type"), {"Bronze", "Silver", "Gold", "Platinum", "Empty"});
      c.rewards_[{r.at("difficultyId").get<std::uint32_t>(), static_cast<int>(type)}] = {
          r.at("currency").get<std::uint32_t>(), r.value("trophies", 1u)};
    }
  });
  field(dir / "customizations.json", [&](const json& j) {
    for (const auto& d : j.at("decals"))
      c.decals_.push_back({d.at("id").get<std::uint32_t>(), d.at("price").get<std::uint32_t>(),
                           d.value("colorsCount", 1u), PartOf(d.at("part"))});
    for (const auto& a : j.at("addons"))
      c.addons_.push_back({a.at("id").get<std::uint32_t>(), a.at("price").get<std::uint32_t>(), PartOf(a.at("part"))});
    for (const auto& def : j.at("colors"))
      for (const auto& p : def.at("pricings"))
        c.dyes_.push_back({p.at("id").get<std::uint32_t>(), p.at("price").get<std::uint32_t>(), PartOf(p.at("part")),
                           EnumOf<DyeType>(p.at("type"), {"Main", "Additional"}), p.value("unlocked", false)});
  });
  if (std::filesystem::exists(dir / "fuel.json")) {
    field(dir / "fuel.json", [&](const json& j) {
      FuelRules& f = c.fuel_;
      f.capacity = j.value("capacity", f.capacity);
      f.initial = j.value("initialAmount", f.capacity);
      f.entryFee = j.value("entryFee", f.entryFee);
      f.consumptionRatePerMinute = j.value("consumptionRatePerMinute", f.consumptionRatePerMinute);
      f.freeAmount = j.value("freeAmount", f.freeAmount);
      f.freeAfter = j.value("freeAfter", f.freeAfter);
      f.rewardedAmount = j.value("rewardedAmount", f.rewardedAmount);
      if (j.contains("sources")) {
        const json& s = j.at("sources");
        FuelSources& ids = f.sources;
        for (auto [name, id] : {std::pair{"newPlayer", &ids.newPlayer}, {"rewardedVideo", &ids.rewardedVideo},
                                {"timer", &ids.timer}, {"multiplayerStartup", &ids.multiplayerStartup},
                                {"multiplayerWin", &ids.multiplayerWin}, {"raceStartup", &ids.raceStartup},
                                {"raceDuration", &ids.raceDuration}})
          *id = s.value(name, *id);
      }
    });
  }
  {
    // The game keeps amounts in 8 bits and the canister timer in 16.
    const FuelRules& f = c.fuel_;
    auto bad = [](const char* what) { throw CatalogueError(std::string("catalogue: fuel.json: ") + what); };
    if (f.capacity < 1 || f.capacity > 127) bad("capacity must be 1 to 127");
    if (f.initial < 0 || f.initial > f.capacity) bad("initialAmount must be 0 to capacity");
    for (int amount : {f.entryFee, f.freeAmount, f.rewardedAmount})
      if (amount < 1 || amount > f.capacity) bad("entryFee, freeAmount and rewardedAmount must be 1 to capacity");
    if (f.freeAfter < 0 || f.freeAfter > 65535) bad("freeAfter must be 0 to 65535 seconds");
    if (!(f.consumptionRatePerMinute > 0)) bad("consumptionRatePerMinute must be above 0");
    const FuelSources& s = f.sources;
    std::vector<std::int64_t> ids{s.newPlayer, s.rewardedVideo, s.timer, s.multiplayerStartup, s.multiplayerWin,
                                  s.raceStartup, s.raceDuration};
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) bad("fuel source ids must differ");
  }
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

Reward Catalogue::RewardFor(std::uint32_t difficulty, TrophyType t) const {
  auto it = rewards_.find({difficulty, static_cast<int>(t)});
  if (it == rewards_.end())
    throw CatalogueError(fmt::format("Reward for trophy type {} was not found", TrophyName(t)));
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

std::vector<std::int64_t> Catalogue::FreeDyes() const {
  std::vector<std::int64_t> ids;
  for (const Dye& d : dyes_)
    if (d.price == 0 || d.unlocked) ids.push_back(d.id);
  return ids;
}

}  // namespace Redirar::Server::Domain
