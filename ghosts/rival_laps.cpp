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

bool RivalLaps::Holds(const RivalLap& lap) const {
  const RivalLap* held = Stored(lap.scene);
  return held && held->rank == lap.rank && held->country == lap.country && held->nickname == lap.nickname &&
         held->timeMs == lap.timeMs;
}

const RivalLap* RivalLaps::Stored(const std::string& scene) const {
  auto it = stored_.find(scene);
  if (it == stored_.end()) return nullptr;
  const auto ghost = Ghost(scene);
  return ghost && ghost->GetLength() > 0 && ghost->GetRaceTime().ToMilliseconds() == it->second.timeMs ? &it->second
                                                                                                          : nullptr;
}

const RivalLap* RivalLaps::For(const std::string& scene) const {
  return chosen_.count(scene) ? Stored(scene) : nullptr;
}

void RivalLaps::Choose(RivalLap lap, Done done) {
  const std::string scene = lap.scene;
  Download(std::move(lap), [this, scene, done](bool stored, const std::string& reason) {
    if (stored) chosen_.insert(scene);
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
          CarDataCollection ghost = GhostDecoderBehaviour().Decode(reply->rival);
          ghost.SetCollectionId(lap.scene, kGhostName);
          GameSettings::GetInstance().save(ghost);
          // The board may have moved since it was shown: the lap is whoever holds the rank now.
          lap.nickname = reply->rival_player;
          lap.timeMs = ghost.GetRaceTime().ToMilliseconds();
          lap.skins = reply->rival_skins;
          stored_[lap.scene] = lap;
          finish(true, "");
        } catch (const std::exception& e) {
          // A damaged ghost from the server leaves the stored one in place.
          finish(false, e.what());
        }
      }));
}
