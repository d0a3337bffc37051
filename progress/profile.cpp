/*
 * Builds players and profiles, and turns a profile into its stored JSON and back. A profile made
 * from a player shares its wallet and tutorial by pointer, so coins and steps changed through one
 * show in the other, while the track list and advert flag are copies.
 */
#include "progress/profile.h"

#include <algorithm>

#include "progress/game_settings.h"

namespace Player {

namespace {
std::vector<std::int32_t> Ids(const std::vector<TrackData>& tracks) {
  std::vector<std::int32_t> ids;
  for (const TrackData& t : tracks) ids.push_back(t.id);
  return ids;
}
}  // namespace

GooglePlayPlayer GooglePlayPlayer::NewPlayer(const std::vector<TrackData>& unlocked) {
  GooglePlayPlayer player;
  player.unlockedTracks = Ids(unlocked);
  return player;
}

GuestPlayer GuestPlayer::NewPlayer(const std::vector<TrackData>& unlocked) {
  GuestPlayer player;
  player.unlockedTracks = Ids(unlocked);
  return player;
}

std::string GooglePlayPlayer::getId() const { return GameSettings::GetInstance().Store().ProfileId(); }

void GooglePlayPlayer::award(std::uint32_t coins, const Trophies& reward) {
  // The balance changes at once. For the trophies, only the reward's earned counts are read.
  wallet->AddCoins(coins);
  trophies.bronze.Add(reward.bronze.earned);
  trophies.silver.Add(reward.silver.earned);
  trophies.gold.Add(reward.gold.earned);
  trophies.platinum.Add(reward.platinum.earned);
}

}  // namespace Player

Profile Profile::ProfileFromPlayer(const Player::GooglePlayPlayer& player) {
  Profile profile;
  profile.id = player.getId();
  profile.wallet = player.wallet;
  profile.unlockedTracks = player.unlockedTracks;
  profile.tutorial = player.tutorial;
  profile.showAdverts = player.showAdverts;
  return profile;
}

void Profile::merge(const Profile& other) {
  // The other's coins replace the balance and are not added to it. The wallet object stays, so
  // everything sharing it sees the new amount.
  wallet->SetCoins(other.wallet->GetCoins());
  if (other.unlockedTracks) {
    // Own {1, 2} merged with {2, 5} gives {1, 2, 5}. If the other has no list, this one's stays as
    // it was.
    std::vector<std::int32_t> merged = unlockedTracks.value_or(std::vector<std::int32_t>{});
    for (std::int32_t id : *other.unlockedTracks)
      if (std::find(merged.begin(), merged.end(), id) == merged.end()) merged.push_back(id);
    unlockedTracks = std::move(merged);
  }
  if (other.tutorial) {
    if (!tutorial) tutorial = std::make_shared<Redirar::Tutorial>();
    tutorial->merge(*other.tutorial);
  }
}

namespace Kestrix::Saves {

nlohmann::json ObjectRecord<::Profile>::Write(const ::Profile& p) {
  nlohmann::json fields = {{"id", p.id}, {"currency", p.wallet->GetCoins()}, {"showAdverts", p.showAdverts}};
  // Null keeps "no list" apart from an empty list, a difference isComplete() depends on.
  fields["unlockedTracks"] = p.unlockedTracks ? nlohmann::json(*p.unlockedTracks) : nlohmann::json(nullptr);
  fields["tutorial"] = p.tutorial ? nlohmann::json{{"steps", p.tutorial->steps}} : nlohmann::json(nullptr);
  return fields;
}

::Profile ObjectRecord<::Profile>::Read(const nlohmann::json& f) {
  ::Profile p;
  // at() throws on a missing key, so each field has to be present; only the tracks and the
  // tutorial may be null.
  p.id = f.at("id").get<std::string>();
  p.wallet->SetCoins(f.at("currency").get<std::uint32_t>());
  p.showAdverts = f.at("showAdverts").get<bool>();
  if (!f.at("unlockedTracks").is_null()) p.unlockedTracks = f.at("unlockedTracks").get<std::vector<std::int32_t>>();
  if (!f.at("tutorial").is_null())
    p.tutorial = std::make_shared<Redirar::Tutorial>(f.at("tutorial").at("steps").get<std::uint8_t>());
  return p;
}

}  // namespace Kestrix::Saves
