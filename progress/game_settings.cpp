/*
 * Keeps the run's records in memory over one object store. Options and the profile are built on
 * first use, from defaults or a new player; stored options then replace the defaults, while a
 * stored profile is merged in. Entering a track scene sets the round first and then reads that
 * track's statistics, because the setter files its copy under the round's id.
 */
#include "progress/game_settings.h"

#include <spdlog/spdlog.h>

#include "options/sensitivity_migration.h"
#include "progress/track_catalogue.h"

void GameSettings::OnSingletonCreate() {
  // The active scene is handled directly, since the subscription only reports loads that come
  // later.
  OnSceneCreated(engine().ActiveScene().Name());
  sceneLoaded_ = engine().sceneLoaded.Subscribe([this](const std::string& name) { OnSceneCreated(name); });
}

void GameSettings::OnSingletonDestroy() { engine().sceneLoaded.Unsubscribe(sceneLoaded_); }

void GameSettings::OnSceneCreated(const std::string& sceneName) {
  if (!IsTrackSceneName(sceneName)) return;
  round = Round(sceneName);
  Stats(getTrackStatistic(round.Id));
  ApplyOptions();
}

void GameSettings::SetProfileId(std::string profileId) {
  // Compared before the id is moved away. Setting the same id again keeps the held profile and its
  // unsaved changes.
  if (profileId != store_.ProfileId()) profile_.reset();
  store_.SetProfileId(std::move(profileId));
}

::Profile& GameSettings::Profile() {
  if (profile_) return *profile_;
  std::vector<TrackData> starting;
  // An unreadable catalogue leaves a new player without starting tracks instead of without a
  // profile.
  try {
    for (const TrackData& t : ShippedTracks())
      if (t.enabled && t.unlocked) starting.push_back(t);
  } catch (const std::exception& e) {
    spdlog::error("No starting tracks for a new profile: {}", e.what());
  }
  profile_ = ::Profile::ProfileFromPlayer(Player::GooglePlayPlayer::NewPlayer(starting));
  profile_->wallet = wallet_;
  // The wallet outlives the profile and may still hold the previous one's coins: without this, 300
  // left there would pass to a player with no stored record. The merge below sets the stored coins
  // if there are any.
  wallet_->SetCoins(0);
  if (std::optional<::Profile> stored = store_.load<::Profile>(profile_->GetObjectId())) profile_->merge(*stored);
  return *profile_;
}

void GameSettings::SaveProfile() {
  try {
    store_.save(Profile());
  } catch (const std::exception& e) {
    spdlog::error("Could not save the profile: {}", e.what());
  }
}

bool GameSettings::IsTrackScene() const { return IsTrackSceneName(engine::Engine::Current()->ActiveScene().Name()); }

Statistic GameSettings::getTrackStatistic(const std::string& trackScene) const {
  const Statistic empty(trackScene);
  return store_.load<Statistic>(empty.GetObjectId()).value_or(empty);
}

CarDataCollection GameSettings::getTrackGhost(const std::string& trackScene, ShadowType shadowType) const {
  CarDataCollection empty;
  empty.SetCollectionId(trackScene, ShadowTypeTranslation::Translate(shadowType));
  return store_.load<CarDataCollection>(empty.GetObjectId()).value_or(empty);
}

bool GameSettings::saveBestGhost(const CarDataCollection& ghost) const {
  const std::optional<CarDataCollection> stored = store_.load<CarDataCollection>(ghost.GetObjectId());
  // Only a stored ghost with a length and a race time can block the new one. With 61234 ms stored,
  // another 61234 is refused and 61233 is written.
  if (stored && stored->GetLength() > 0 && !stored->GetRaceTime().IsEmpty() &&
      stored->GetRaceTime().ToMilliseconds() <= ghost.GetRaceTime().ToMilliseconds()) {
    spdlog::info("Kept the stored ghost {} ({}): it is not slower than this race's", ghost.GetObjectId(),
                 stored->GetRaceTime().ToString());
    return false;
  }
  store_.save(ghost);
  return true;
}

GameOptions& GameSettings::Options() {
  if (!options_) {
    options_ = GameOptions::Defaults();
    if (auto stored = store_.load<GameOptions>(options_->GetObjectId())) options_ = std::move(*stored);
  }
  return *options_;
}

GameplayOptions& GameSettings::Gameplay() {
  if (!gameplay_) {
    gameplay_ = GameplayOptions::Defaults();
    if (auto stored = store_.load<GameplayOptions>(gameplay_->GetObjectId())) gameplay_ = std::move(*stored);
  }
  return *gameplay_;
}

void GameSettings::ApplyOptions() {
  Options().ApplyOptions();
  Gameplay().ApplyOptions();
}

void GameSettings::MigrateSensitivityOptions(Kestrix::Saves::PreferenceStorage& preferences, bool newPlayer) {
  ::MigrateSensitivityOptions(Options(), preferences, newPlayer, [this](const GameOptions& o) { save(o); });
}

void GameSettings::Stats(const Statistic& statistic) {
  // The copy takes the round's id whatever id the argument carries, and is complete before it
  // replaces stats, so stats itself may be passed in.
  Statistic copy(round.Id);
  copy.RoundTime = statistic.RoundTime;
  copy.StartReaction = statistic.StartReaction;
  copy.TopSpeed(statistic.TopSpeed());
  copy.WorldRank = statistic.WorldRank;
  copy.WorldRecord = statistic.WorldRecord;
  for (const auto& [position, seconds] : statistic.GapTimes()) copy.SetGapTime(position, seconds);
  stats = std::move(copy);
}

Statistic& GameSettings::ActualStats() {
  // The record keeps the id of the round it was created in, even if the round changes, until it is
  // reset.
  if (!actualStats) actualStats.emplace(round.Id);
  return *actualStats;
}

Statistic& GameSettings::resetActualStatistic() {
  actualStats.reset();
  return ActualStats();
}

void GameSettings::SaveStats(const Statistic& best) {
  Stats(best);
  save(stats);
}
