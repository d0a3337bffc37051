/*
 * Remembers one downloaded rival lap per scene as two saved objects: the ghost, and a small record
 * of whose lap it is and whether it is chosen. In memory stored_ and chosen_ mirror that record;
 * Recall fills them on first use and Keep writes them back, so a change to either belongs after
 * Recall and before Keep. Choose goes through Download, which asks the server only when Holds does
 * not find the lap.
 */
#include "ghosts/rival_laps.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "api/api.h"
#include "api/json_record.h"
#include "ghosts/ghost_decoder.h"
#include "progress/game_settings.h"

std::string RivalLap::Label() const { return fmt::format("{}  #{}", nickname, rank); }

namespace {

std::string ObjectId(const std::string& scene) { return scene + "-" + RivalLaps::kGhostName; }

// What the store keeps of a rival beside its ghost; the look as the server's JSON text.
struct KeptRival {
  std::string objectId;
  RivalLap lap;
  bool chosen = false;
  const std::string& GetObjectId() const { return objectId; }
};

void to_json(nlohmann::json& j, const KeptRival& k) {
  j = {{"objectId", k.objectId}, {"track", k.lap.track}, {"scene", k.lap.scene}, {"rank", k.lap.rank},
       {"country", k.lap.country ? nlohmann::json(*k.lap.country) : nlohmann::json()}, {"nickname", k.lap.nickname},
       {"timeMs", k.lap.timeMs}, {"skins", Redirar::Json::ToText(k.lap.skins)}, {"chosen", k.chosen}};
}

void from_json(const nlohmann::json& j, KeptRival& k) {
  k.objectId = j.at("objectId").get<std::string>();
  k.lap.track = j.at("track").get<std::uint32_t>();
  k.lap.scene = j.at("scene").get<std::string>();
  k.lap.rank = j.at("rank").get<std::uint32_t>();
  if (!j.at("country").is_null()) k.lap.country = j.at("country").get<std::uint32_t>();
  k.lap.nickname = j.at("nickname").get<std::string>();
  k.lap.timeMs = j.at("timeMs").get<std::int64_t>();
  k.lap.skins = Redirar::Json::Read<Redirar::SkinsRequestData>(j.at("skins").get<std::string>()).value_or(Redirar::SkinsRequestData{});
  k.chosen = j.at("chosen").get<bool>();
}

std::string KeptId(const std::string& scene) { return scene + "-rival-lap"; }

}  // namespace

void RivalLaps::Recall(const std::string& scene) const {
  // The scene is marked even when no record is found, so the store is read for it once; a lap
  // already in memory is not overwritten by the saved one.
  if (!recalled_.insert(scene).second || stored_.count(scene)) return;
  auto kept = GameSettings::GetInstance().loadFromJson<KeptRival>(KeptId(scene));
  if (!kept || kept->lap.scene != scene) return;
  stored_[scene] = kept->lap;
  if (kept->chosen) chosen_.insert(scene);
}

void RivalLaps::Keep(const std::string& scene) const {
  auto it = stored_.find(scene);
  if (it == stored_.end()) return;
  GameSettings::GetInstance().saveAsJson(KeptRival{KeptId(scene), it->second, chosen_.count(scene) > 0});
}

void RivalLaps::Forget(const std::string& scene) {
  // Without this the saved choice would survive: with nothing in memory Keep writes nothing, and a
  // later Recall would read the lap back as chosen.
  Recall(scene);
  chosen_.erase(scene);
  Keep(scene);
}

std::optional<CarDataCollection> RivalLaps::Ghost(const std::string& scene) const {
  return GameSettings::GetInstance().load<CarDataCollection>(ObjectId(scene));
}

// The time is compared too, so a rival who has since driven a faster lap is downloaded again.
bool RivalLaps::Holds(const RivalLap& lap) const {
  const RivalLap* held = Stored(lap.scene);
  return held && held->rank == lap.rank && held->country == lap.country && held->nickname == lap.nickname &&
         held->timeMs == lap.timeMs;
}

// The record counts only while the ghost beside it has samples and the same race time to the
// millisecond. Each call that finds a record loads the ghost; the pointer leads into stored_,
// where a later download for the scene overwrites the lap.
const RivalLap* RivalLaps::Stored(const std::string& scene) const {
  Recall(scene);
  auto it = stored_.find(scene);
  if (it == stored_.end()) return nullptr;
  const auto ghost = Ghost(scene);
  return ghost && ghost->GetLength() > 0 && ghost->GetRaceTime().ToMilliseconds() == it->second.timeMs ? &it->second
                                                                                                          : nullptr;
}

const RivalLap* RivalLaps::For(const std::string& scene) const {
  Recall(scene);
  return chosen_.count(scene) ? Stored(scene) : nullptr;
}

void RivalLaps::Choose(RivalLap lap, Done done) {
  // Copied first, because the lap is moved into Download while the callback still needs its scene.
  const std::string scene = lap.scene;
  Download(std::move(lap), [this, scene, done](bool stored, const std::string& reason) {
    if (stored) {
      chosen_.insert(scene);
      // Download wrote the record before the choice was set, or not at all if the lap was already
      // held, so it is written here with the flag.
      Keep(scene);
    }
    if (done) done(stored, reason);
  });
}

void RivalLaps::Download(RivalLap lap, Done done) {
  if (Holds(lap)) {
    if (done) done(true, "");
    return;
  }
  Redirar::Api::GetInstance().RivalGhost(
      lap.track, lap.rank, lap.country,
      liveness_.Guard([this, chosen = lap, done](const Redirar::Reply<Redirar::GhostsResponseData>& reply) {
        RivalLap lap = chosen;
        auto finish = [&](bool stored, const std::string& reason) {
          if (!stored) spdlog::warn("No lap of rank {} on {}: {}", lap.rank, lap.scene, reason);
          if (done) done(stored, reason);
        };
        if (!reply.ok()) return finish(false, reply.reason);
        if (reply->rival.empty()) return finish(false, "That lap was raced without a ghost.");
        try {
          // Decoding comes before the save, so a ghost that cannot be decoded throws while the
          // stored one is still untouched.
          CarDataCollection ghost = GhostDecoderBehaviour().Decode(reply->rival);
          ghost.SetCollectionId(lap.scene, kGhostName);
          GameSettings::GetInstance().save(ghost);
          // The board may have moved since it was shown: the lap is whoever holds the rank now.
          lap.nickname = reply->rival_player;
          // Taken from the ghost itself, since Stored rejects a record whose time differs from its
          // ghost's.
          lap.timeMs = ghost.GetRaceTime().ToMilliseconds();
          lap.skins = reply->rival_skins;
          Recall(lap.scene);
          stored_[lap.scene] = lap;
          Keep(lap.scene);
          finish(true, "");
        } catch (const std::exception& e) {
          // A damaged ghost from the server leaves the stored one in place.
          finish(false, e.what());
        }
      }));
}
