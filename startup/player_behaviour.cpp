/*
 * Builds the scene's player from the stored profile and the player state, answers what the player
 * owns, and applies purchases. Wallet and tutorial are shared with the profile, while unlocked
 * tracks and the advert choice are copies, so changes to those reach the profile only through
 * Persist, which also saves it. Level unlocks go to the player state instead. While the object
 * lives, the advert manager holds two callbacks into it.
 */
#include "startup/player_behaviour.h"

#include <algorithm>

#include "progress/game_settings.h"
#include "services/advert_manager.h"

void PlayerBehaviour::OnCreate() {
  GameSettings& settings = GameSettings::GetInstance();
  Profile& profile = settings.Profile();
  nationalityId = settings.NationId;
  playerState = Kestrix::PlayerState::GetInstance();
  player = Player::GooglePlayPlayer();
  player.wallet = profile.wallet;
  player.unlockedTracks = profile.unlockedTracks.value_or(std::vector<std::int32_t>{});
  // A profile without a tutorial gets a fresh one before the player takes it, so both point at the
  // same steps.
  if (!profile.tutorial) profile.tutorial = std::make_shared<Redirar::Tutorial>();
  player.tutorial = profile.tutorial;
  player.showAdverts = profile.showAdverts;
  if (playerState) player.trophies = playerState->GetTrophies();
  auto& ads = Kestrix::Adverts::AdvertManager::GetInstance();
  if (!player.getShowAdverts()) ads.DisableAdverts();
  advertToken_ = ads.RegisterPlayer({[this] { return showAdverts(); },
                                     [this] { return tutorial().FirstLap() || tutorial().Customization(); }});
}

// The callbacks registered in OnCreate capture this, so they must be withdrawn before the object
// goes.
void PlayerBehaviour::OnDestroy() {
  if (Kestrix::Adverts::AdvertManager::HasInstance())
    Kestrix::Adverts::AdvertManager::GetInstance().UnregisterPlayer(advertToken_);
}

void PlayerBehaviour::DisableAdverts() {
  player.disableAdverts();
  Kestrix::Adverts::AdvertManager::GetInstance().DisableAdverts();
}

Player::GooglePlayPlayer PlayerBehaviour::GetNewGooglePlayPlayer() const {
  return Player::GooglePlayPlayer::NewPlayer(tracksList ? tracksList->getUnlockedTracks() : std::vector<TrackData>{});
}

Player::GuestPlayer PlayerBehaviour::GetNewGuestPlayer() const {
  return Player::GuestPlayer::NewPlayer(tracksList ? tracksList->getUnlockedTracks() : std::vector<TrackData>{});
}

std::string PlayerBehaviour::nickname() const { return playerState ? playerState->GetNickname() : ""; }
std::int32_t PlayerBehaviour::points() const { return playerState ? playerState->GetPoints() : 0; }
std::int32_t PlayerBehaviour::maxPoints() const { return playerState ? playerState->GetMaxPoints() : 0; }
bool PlayerBehaviour::achievements() const { return playerState && playerState->IsGooglePlay(); }

const Nationality& PlayerBehaviour::GetNationality() const {
  if (!nationalities) throw UnknownNationality(nationalityId);
  return nationalities->getNationality(nationalityId);
}

bool PlayerBehaviour::HasUnlockedTrack(std::int32_t trackId) const {
  // One local copy, so begin and end come from the same vector.
  const auto tracks = player.getUnlockedTracks();
  return std::find(tracks.begin(), tracks.end(), trackId) != tracks.end();
}

// Enough trophies open a level without buying it; a purchase is only looked up otherwise.
bool PlayerBehaviour::HasUnlockedDifficulty(const Difficulty& difficulty) const {
  if (trophies() >= difficulty.trophyRequirement) return true;
  return playerState && playerState->HasUnlockedDifficulty(difficulty.id);
}

void PlayerBehaviour::UnlockTrack(const TrackData& track, std::uint32_t price, std::int64_t balance) {
  // The price is widened to signed 64 bits before it is negated: 500 becomes -500, where an
  // unsigned 32-bit negation would wrap to 4294966796.
  wallet().Settle(balance, -static_cast<std::int64_t>(price));
  player.addUnlockedTrack(track.id);
}

void PlayerBehaviour::UnlockDifficulty(const Difficulty& difficulty, std::uint32_t price, std::int64_t balance) {
  wallet().Settle(balance, -static_cast<std::int64_t>(price));
  if (playerState) playerState->AddUnlockedDifficulty(difficulty.id);
}

// The wallet needs no copying back, since player and profile hold the same one.
void PlayerBehaviour::Persist() {
  GameSettings& settings = GameSettings::GetInstance();
  Profile& profile = settings.Profile();
  profile.unlockedTracks = player.unlockedTracks;
  profile.showAdverts = player.showAdverts;
  profile.tutorial = player.tutorial;
  settings.SaveProfile();
}

void PlayerBehaviour::Reset() {
  // The new player starts from no coins in the same wallet, which the screens follow.
  const std::shared_ptr<Kestrix::Wallet> coins = player.wallet;
  player = GetNewGooglePlayPlayer();
  player.wallet = coins;
  coins->SetCoins(0);
  Persist();
}
