#include "ghosts/rival_laps.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "api/api.h"
#include "ghosts/ghost_decoder.h"
#include "progress/game_settings.h"

std::string RivalLap::Label() const { return fmt::format("{}  #{}", nickname, rank); }

namespace {

std::string ObjectId(const std::string& scene) { return scene + "-" + RivalLaps::kGhostName; }

}  // namespace

std::optional<CarDataCollection> RivalLaps::Ghost(const std::string& scene) const {
  return GameSettings::GetInstance().load<CarDataCollection>(ObjectId(scene));
}

bool RivalLaps::Stored(const RivalLap& lap) const {
  auto it = chosen_.find(lap.scene);
  if (it == chosen_.end() || it->second.rank != lap.rank || it->second.country != lap.country ||
      it->second.nickname != lap.nickname || it->second.timeMs != lap.timeMs)
    return false;
  const auto ghost = Ghost(lap.scene);
  return ghost && ghost->GetLength() > 0 && ghost->GetRaceTime().ToMilliseconds() == lap.timeMs;
}

const RivalLap* RivalLaps::For(const std::string& scene) const {
  auto it = chosen_.find(scene);
  if (it == chosen_.end()) return nullptr;
  const auto ghost = Ghost(scene);
  return ghost && ghost->GetLength() > 0 ? &it->second : nullptr;
}

void RivalLaps::Choose(RivalLap lap, std::function<void(bool, const std::string&)> done) {
  if (Stored(lap)) {
    if (done) done(true, "");
    return;
  }
  Redirar::Api::GetInstance().RivalGhost(
      lap.track, lap.rank, lap.country,
      liveness_.Guard([this, chosen = lap, done](const Redirar::Reply<Redirar::GhostsResponseData>& reply) {
        RivalLap lap = chosen;
        auto finish = [&](bool stored, const std::string& reason) {
          if (!stored) spdlog::warn("No rival on {}: {}", lap.scene, reason);
          if (done) done(stored, reason);
        };
        if (!reply.ok()) return finish(false, reply.reason);
        if (reply->rival.empty()) return finish(false, "That lap was raced without a ghost.");
        try {
          CarDataCollection ghost = GhostDecoderBehaviour().Decode(reply->rival);
          ghost.SetCollectionId(lap.scene, kGhostName);
          GameSettings::GetInstance().save(ghost);
          // The board may have moved since it was shown: the lap is whoever holds the rank now.
          lap.nickname = reply->rival_player;
          lap.timeMs = ghost.GetRaceTime().ToMilliseconds();
          lap.skins = reply->rival_skins;
          chosen_[lap.scene] = lap;
          finish(true, "");
        } catch (const std::exception& e) {
          // A damaged ghost from the server leaves the stored one, and the old choice, in place.
          finish(false, e.what());
        }
      }));
}
