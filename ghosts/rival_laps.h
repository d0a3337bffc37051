#pragma once
// Another player's lap chosen on a track's board ("Race against this lap"), raced as a
// shadow in the next races on that track. Its ghost is downloaded once, through the
// ghost endpoint, and kept in the ghost store beside the record ghosts (object
// "{scene}-rival"); the choice remembers whose lap it is and the look they race in, so
// the shadow is labelled with their nickname and rank and painted as their car is.
//
// Choosing the lap already chosen and stored asks the server for nothing: a player
// who races the same rival again and again downloads the lap once. Whose lap the store
// holds, and whether it is chosen, is kept beside it ("{scene}-rival-lap"), so the
// rival is still there after the game restarts.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "api/customization_records.h"
#include "engine/liveness.h"
#include "engine/singleton.h"
#include "ghosts/shadow_car.h"
#include "model/car_data.h"

// A row of a track's world board, or of a national one when `country` is set.
struct RivalLap {
  std::uint32_t track = 0;
  std::string scene;
  std::uint32_t rank = 0;
  std::optional<std::uint32_t> country;
  std::string nickname;     // as the board showed it; the server's answer replaces it
  std::int64_t timeMs = 0;  // likewise
  Redirar::SkinsRequestData skins;  // the owner's saved look; decal 0: the first free look

  // "Ana  #2", drawn above the shadow.
  std::string Label() const;
};

// The rival's shadow: a shadow car that knows whose lap it drives, so the race can
// label it and paint it in that player's look.
class RivalShadowCar : public ShadowCar {
 public:
  RivalShadowCar(std::string label, engine::Color color) : ShadowCar(std::move(label), color) {}
  RivalLap lap;
};

class RivalLaps : public engine::Singleton<RivalLaps> {
 public:
  using Done = std::function<void(bool stored, const std::string& reason)>;
  // Brings the row's ghost into the store, unless it holds that lap already. `done`
  // hears whether it is there (and why not): a row raced without a ghost, or a server
  // that could not be reached, leaves the stored one as it was.
  void Download(RivalLap lap, Done done);
  // Downloads the row's lap and makes it the rival of its track.
  void Choose(RivalLap lap, Done done);
  // The rival of `scene`, while its ghost is stored.
  const RivalLap* For(const std::string& scene) const;
  // Whose lap the store holds for `scene` (downloaded, chosen or not).
  const RivalLap* Stored(const std::string& scene) const;
  std::optional<CarDataCollection> Ghost(const std::string& scene) const;
  // Races no rival on `scene` any more (the stored ghost stays for a later choice).
  void Forget(const std::string& scene);

  static constexpr const char* kGhostName = "rival";

 private:
  bool Holds(const RivalLap& lap) const;
  // Reads what the store keeps of `scene`'s rival, once per scene.
  void Recall(const std::string& scene) const;
  void Keep(const std::string& scene) const;

  mutable std::map<std::string, RivalLap> stored_;
  mutable std::set<std::string> chosen_;
  mutable std::set<std::string> recalled_;
  engine::Liveness liveness_;
};
