/*
 * Runs the start-up as a chain of callbacks: sign-in by games service or device, account creation
 * where there is none, the intro request, the merge of the server's data into the local files, the
 * sending of offline progress and the load of the next scene. Each reply starts the next step, and
 * stage_ records where the chain stands. id_ and deviceId_ decide which kind of account is
 * created; account_ and save_ carry the sign-in reply into the sync. A failed main request ends in
 * a maintenance popup, a connection popup or offline play, which meets the online path again at
 * LoadNextScene.
 */
#include "startup/intro_screen_behaviour.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "api/date_time.h"
#include "leaderboards/leaderboard.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "widgets/popups.h"
#include "options/sensitivity_migration.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"
#include "saves/base64.h"
#include "model/session.h"
#include "services/games_service.h"
#include "startup/player_popups.h"
#include "startup/offline_unlocks.h"
#include "startup/player_state.h"
#include "startup/scene_loader.h"

namespace Redirar {

namespace {

// The tracks open from the start. NicknameSelected sends them with a new account, and
// SyncLocalFiles uses the same list as the base to which the server's unlocks are added.
std::vector<std::uint32_t> StartingTrackIds(const TracksListBehaviour& tracks) {
  std::vector<std::uint32_t> ids;
  for (const TrackData& t : tracks.getUnlockedTracks()) ids.push_back(static_cast<std::uint32_t>(t.id));
  return ids;
}

float Seconds(std::int64_t milliseconds) { return TrackTime::createFromMilliseconds(milliseconds).seconds(); }

}  // namespace

// `d` is moved into `data` first, so the later initialisers must read `data.preferences` and not
// `d`. prefs_ refers to the object prefsStorage_ owns, so prefsStorage_ has to be initialised
// before it.
IntroScreenBehaviour::IntroScreenBehaviour(IntroScreenData d)
    : data(std::move(d)),
      prefsStorage_(data.preferences ? std::make_unique<Kestrix::Saves::PlayerPreferences>(*data.preferences)
                                     : std::make_unique<Kestrix::Saves::PlayerPreferences>()),
      prefs_(*prefsStorage_) {
  data.steps = StartupSteps::WithFallbacks(data.steps);
  if (data.applicationVersion.empty()) data.applicationVersion = engine::ApplicationVersion();
}

IntroScreenBehaviour::~IntroScreenBehaviour() = default;

// gamesService, loadingIndicator and preferences are not listed because they may be null: the code
// tests each of them and has another way to go on.
std::vector<engine::BaseBehaviour::Dependency> IntroScreenBehaviour::Dependencies() const {
  return {{"tracksList", data.tracksList != nullptr},         {"difficultiesList", data.difficultiesList != nullptr},
          {"popups", data.popups != nullptr},
          {"countrySelector", data.countrySelector != nullptr}, {"nicknameSelector", data.nicknameSelector != nullptr},
          {"googlePlayFailed", data.googlePlayFailed != nullptr}, {"linkAccountOffer", data.linkAccountOffer != nullptr},
          {"serverMaintenance", data.serverMaintenance != nullptr}, {"analytics", data.analytics != nullptr}};
}

void IntroScreenBehaviour::OnCreate() {
  server_ = &Api::GetInstance();
  data.countrySelector->OnCountrySelected.Subscribe([this](std::uint32_t id) { CountrySelected(id); });
  data.nicknameSelector->OnNicknameSelected.Subscribe([this](const std::string& n) { NicknameSelected(n); });
}

void IntroScreenBehaviour::OnStart() {
  // Made before a popup can open, because CountrySelected logs through it.
  progress_ = std::make_unique<GameProgress>(prefs_, *data.analytics);
  progress_->Log("newUsers");
  if (data.steps.push) data.steps.push->Start();
  ShowLoading(true);
  isNewPlayer_ = false;
  id_.clear();
  nickname_.clear();
  deviceId_.clear();
}

void IntroScreenBehaviour::OnFrame() {
  // Waits, frame by frame, until analytics is ready, since the steps that follow log their timings
  // and failures there. The flag then makes every later frame return at once, so the sequence
  // starts only once.
  if (isAnalyticsReady_ || !data.analytics->IsReady()) return;
  isAnalyticsReady_ = true;
  // A game built or run without a server has nothing to sign in to: it plays offline
  // at once rather than reporting a connection that was never there.
  if (server_->server().Url.empty()) {
    spdlog::info("No game server is configured: playing offline");
    return PlayOffline();
  }
  if (data.gamesService) InitializeGooglePlay(false);
  else DeviceAccount();
}

// Starting a name again overwrites its earlier start, so a repeated step is timed from its latest
// attempt.
void IntroScreenBehaviour::StartTiming(const std::string& name) {
  timings_[name] = engine().time().realtimeSinceStartup;
}

void IntroScreenBehaviour::LogTiming(const std::string& name) {
  const auto it = timings_.find(name);
  // A name that was never started logs nothing.
  if (it == timings_.end()) return;
  // The clock counts seconds and the log takes whole milliseconds: a start at 12.25 and an end at
  // 13.5 give 1250.
  const double elapsed = (engine().time().realtimeSinceStartup - it->second) * 1000.0;
  data.analytics->LogIntroTiming(static_cast<std::int64_t>(std::llround(elapsed)), name);
}

void IntroScreenBehaviour::ShowLoading(bool shown) {
  if (data.loadingIndicator) data.loadingIndicator->SetActive(shown);
}

// Keeps the server connection and the local profile on the same id. An id that is refused throws
// std::invalid_argument; GooglePlaySignedIn catches it and moves to DeviceAccount, which sets both
// again with the device's id.
void IntroScreenBehaviour::SetExternalId(const std::string& id) {
  server_->SetExternalId(id);
  GameSettings::GetInstance().SetProfileId(id);
}

// --- games service

void IntroScreenBehaviour::InitializeGooglePlay(bool retry) {
  // The retry has a timing name of its own, so its duration is not mixed with that of the first
  // attempt. The callback captures the name because it may run after this method has returned.
  const std::string timing = retry ? "GooglePlayRetry" : "GooglePlay";
  stage_ = Stage::SigningIn;
  StartTiming(timing);
  data.gamesService->Authenticate(liveness_.Guard([this, retry, timing](std::optional<GamesServiceUser> user) {
    if (user) {
      server_->SetGamesServiceProof(user->proof);
      GooglePlaySignedIn(user->id, user->userName);
    } else {
      // The sequence rests here until the player presses a button: accept leads to
      // RetryGooglePlay, decline or close to DeviceAccount.
      stage_ = Stage::SignInFailed;
      data.googlePlayFailed->Open();
      ShowLoading(false);
      data.analytics->LogException(retry ? "Failed to retry initialize Google Play"
                                         : "Failed to initialize Google Play");
    }
    LogTiming(timing);
  }));
}

void IntroScreenBehaviour::RetryGooglePlay() {
  data.googlePlayFailed->Close();
  ShowLoading(true);
  InitializeGooglePlay(true);
}

void IntroScreenBehaviour::GooglePlaySignedIn(const std::string& id, const std::string& nickname) {
  try {
    SetExternalId(id);
  } catch (const std::invalid_argument& e) {
    // An id that cannot name a directory cannot keep local files: use the device account.
    spdlog::error("Games service id refused: {}", e.what());
    DeviceAccount();
    return;
  }
  // Stored only once the id has been accepted, so after a refusal id_ is not left holding an id
  // that has no local files.
  id_ = id;
  nickname_ = nickname;
  server_->SetExternalNickname(nickname);
  GooglePlayAccount();
}

// Asks the server for the account that belongs to id_. The reply has four ways on: an account with
// a key goes to InitPlayer, one without a key to DeviceAccount, an unknown id to the link offer,
// and other failures to RequestFailed.
void IntroScreenBehaviour::GooglePlayAccount() {
  stage_ = Stage::Authenticating;
  StartTiming("AuthPlayer");
  server_->GetGooglePlayPlayer(id_, liveness_.Guard([this](const Reply<CreateUserResponseData>& reply) {
    if (reply.maintenance) return ShowMaintenance();  // the sequence ends here, untimed
    // Without a key the service proved nothing the server knows: the device signs in instead.
    if (reply.ok() && reply.value->key.empty()) DeviceAccount();
    else if (reply.ok()) InitPlayer(reply);
    else if (reply.refusal == Refusal::NoSuchAccount) CheckDeviceAccountToLink();
    else RequestFailed("Failed to authorize player ", reply);
    LogTiming("AuthPlayer");
  }));
}

// Reached when the games service id has no account. If this device already has one, the player may
// link it and keep its progress; any reply without an account goes on to the questions for a new
// player.
void IntroScreenBehaviour::CheckDeviceAccountToLink() {
  server_->GetDevicePlayer(engine::DeviceId(), liveness_.Guard([this](const Reply<CreateUserResponseData>& reply) {
    if (!reply.ok()) return AskForCountry();
    const std::optional<CreateUserResponseData>& device = reply.value;
    data.linkAccountOffer->SetAccounts(device->nickname, nickname_);
    // The id and key are copied out because the handlers run after this reply is gone.
    const std::int32_t deviceAccountId = device->id;
    const std::string deviceKey = device->key;
    // The handlers are replaced rather than added, so that one button press runs one handler, with
    // the id and key of this reply.
    data.linkAccountOffer->OnCancel.ReplaceAll([this] { AskForCountry(); });
    data.linkAccountOffer->OnAccept.ReplaceAll([this, deviceAccountId, deviceKey] {
      // The link acts for the device account, so it carries that account's key.
      if (!deviceKey.empty()) Kestrix::Saves::Session::GetInstance().SetPlayerKey(deviceKey);
      LinkAccounts(deviceAccountId, id_);
    });
    stage_ = Stage::LinkOffer;
    data.linkAccountOffer->Open();
    ShowLoading(false);
  }));
}

void IntroScreenBehaviour::LinkAccounts(std::int32_t deviceAccountId, const std::string& gid) {
  ShowLoading(true);
  server_->LinkAccounts(deviceAccountId, gid, liveness_.Guard([this](const Reply<CreateUserResponseData>& reply) {
    if (!reply.ok()) return RequestFailed("Failed to link accounts ", reply);
    InitPlayer(reply);
    // Comes after InitPlayer has taken over the linked account. A failed link returns above, so
    // the device account's local profile is then kept.
    GameSettings::GetInstance().DeleteDeviceAccountProfile();
  }));
}

// --- device account

void IntroScreenBehaviour::DeviceAccount() {
  data.googlePlayFailed->Close();
  ShowLoading(true);
  stage_ = Stage::Authenticating;
  StartTiming("AuthDevice");
  // From here on the player counts as a device player: with id_ empty CreateStates does not mark
  // the state as Google Play, even if the service is signed in, and a filled deviceId_ makes
  // NicknameSelected create a device user. nickname_ is left alone, so a name from the games
  // service can still be suggested.
  id_.clear();
  deviceId_ = engine::DeviceId();
  SetExternalId(deviceId_);
  server_->GetDevicePlayer(deviceId_, liveness_.Guard([this](const Reply<CreateUserResponseData>& reply) {
    if (reply.maintenance) return ShowMaintenance();  // the sequence ends here, untimed
    if (reply.ok()) InitPlayer(reply);
    else if (reply.refusal == Refusal::NoSuchAccount) AskForCountry();
    else RequestFailed("Failed to authorize device ", reply);
    LogTiming("AuthDevice");
  }));
}

// --- new player

void IntroScreenBehaviour::AskForCountry() {
  stage_ = Stage::ChoosingCountry;
  ShowLoading(false);
  data.countrySelector->Open();
}

void IntroScreenBehaviour::CountrySelected(std::uint32_t countryId) {
  progress_->Log("countrySelected");
  countryId_ = countryId;
  stage_ = Stage::ChoosingNickname;
  // Suggests the games service's name; it is empty when no games service sign-in got that far.
  data.nicknameSelector->SetNickname(nickname_);
  data.nicknameSelector->Open();
}

void IntroScreenBehaviour::NicknameSelected(const std::string& nickname) {
  // RunMigrations reads this later: a player created in this run has no old local files to clear
  // or options to reset.
  isNewPlayer_ = true;
  std::vector<std::uint32_t> tracks = StartingTrackIds(*data.tracksList);
  auto created = liveness_.Guard([this](const Reply<CreateUserResponseData>& reply) {
    // A taken name reopens the popup with the conflict shown. The country is kept in countryId_,
    // so only the name is asked again. Other replies, failed ones too, go to InitPlayer.
    if (reply.refusal == Refusal::Taken) {
      ShowLoading(false);
      stage_ = Stage::ChoosingNickname;
      data.nicknameSelector->SetNicknameConflict();
      data.nicknameSelector->Open();
      return;
    }
    InitPlayer(reply);
  });
  // deviceId_ is filled only by DeviceAccount, so an empty one means the player came through the
  // games service and the account is made for id_.
  if (deviceId_.empty()) server_->CreateUser(id_, nickname, countryId_, std::move(tracks), std::move(created));
  else server_->CreateDeviceUser(deviceId_, nickname, countryId_, std::move(tracks), std::move(created));
  stage_ = Stage::Initialising;
  ShowLoading(true);
}

// --- the account, the intro and the sync

void IntroScreenBehaviour::InitPlayer(const Reply<CreateUserResponseData>& reply) {
  if (!reply.ok()) return RequestFailed("Failed to initialize player ", reply);
  stage_ = Stage::Initialising;
  account_ = *reply;
  GameSettings& settings = GameSettings::GetInstance();
  settings.PlayerId = static_cast<std::uint32_t>(account_.id);
  settings.NationId = static_cast<std::uint32_t>(account_.country);
  // An empty key does not overwrite one set earlier, such as the device key set before a link
  // request.
  if (!account_.key.empty()) Kestrix::Saves::Session::GetInstance().SetPlayerKey(account_.key);

  // Cleared first, so that SyncLocalFiles cannot mix in the save of an earlier account when this
  // one has no profile or an unreadable one.
  save_.reset();
  if (!account_.profile.empty()) {
    try {
      std::vector<Kestrix::Saves::SaveTrack> tracks;
      for (const TrackData& t : data.tracksList->getEnabledLeaderboardTracks()) tracks.push_back({t.id, t.scene});
      save_ = Kestrix::Saves::SaveFileSerializer::Default(tracks).deserialize(
          Kestrix::Saves::DecodeBase64(account_.profile), 0);
    } catch (const std::exception& e) {
      spdlog::warn("The server's save file is unusable, going on without it: {}", e.what());
    }
  }
  StartTiming("UserIntro");
  server_->UserIntro(account_.id, LocalDateTimeNow(),
                     liveness_.Guard([this](const Reply<UserIntroResponseData>& r) { SyncLocalFiles(r); }));
}

// Brings the device in line with the server. Records are written per track, then the profile, then
// the player state, and only after that are offline unlocks and races sent. Unlocks go before
// races, because SendKeptRaces needs to know which tracks the server now accepts as owned.
void IntroScreenBehaviour::SyncLocalFiles(const Reply<UserIntroResponseData>& reply) {
  LogTiming("UserIntro");
  if (!reply.ok()) return RequestFailed("Failed to sync local files ", reply);
  const std::optional<UserIntroResponseData>& intro = reply.value;
  stage_ = Stage::Synchronising;
  // Must run before the records are written below: the first migration deletes the statistics of
  // every track, and would take the new ones with them.
  RunMigrations();

  // Any difference in the text counts, not just an older build. The sequence stops at the update
  // popup, before records, profile or uploads are touched.
  if (intro->game_version != data.applicationVersion) {
    stage_ = Stage::UpdateRequired;
    ShowLoading(false);
    data.popups->OpenGameUpdate(kGameUpdateText, [this] { OpenStorePage(); }, [this] { Quit(); });
    return;
  }

  StartTiming("SyncLocalFiles");
  GameSettings& settings = GameSettings::GetInstance();
  std::vector<std::int32_t> unlocked;
  for (std::uint32_t id : StartingTrackIds(*data.tracksList)) unlocked.push_back(static_cast<std::int32_t>(id));
  bool anyTime = false;
  // A best finished offline is not at the server yet: it stays on the device until it
  // has gone up (below), rather than the server's older record replacing it.
  const PendingUploads pending = settings.load<PendingUploads>("pendingUploads").value_or(PendingUploads{});
  for (const UserIntroTracksResponseData& row : intro->tracks) {
    TrackData track;
    // getTrack throws for an id the catalogue lacks; that row is skipped and the others are still
    // stored.
    try {
      track = data.tracksList->getTrack(static_cast<std::int32_t>(row.id));
    } catch (const std::exception& e) {
      spdlog::warn("The server knows a track the catalogue lacks: {}", e.what());
      continue;
    }
    // True when an upload still waiting beats the server's time, or the server has none. With
    // 61000 ms waiting against 62500 ms the local record stays; with equal times the server's is
    // written.
    const bool keptLocally = std::any_of(pending.uploads.begin(), pending.uploads.end(), [&](const TimeUploader& u) {
      return u.track.id == track.id && (row.player.time <= 0 || u.totalMilliseconds < row.player.time);
    });
    if (row.player.time > 0) anyTime = true;
    // Starts from the stored statistic, so values not set below keep what the device had.
    Statistic stat = settings.getTrackStatistic(track.scene);
    stat.WorldRecord = Seconds(row.world_record);
    stat.NationalRecord = Seconds(row.national_record);
    stat.RoundTime = Seconds(row.player.time);
    stat.WorldRank = row.player.world_position;
    stat.NationalRank = row.player.national_position;
    // Split times are numbered from 0 in the reply and from 1 in the statistic, so the first split
    // becomes gap 1.
    for (std::size_t i = 0; i < row.player.split_times.size(); ++i)
      stat.SetGapTime(static_cast<std::int32_t>(i + 1), Seconds(row.player.split_times[i]));
    // The list already holds the starting tracks, so this check keeps an id from appearing twice.
    if (row.unlocked && std::find(unlocked.begin(), unlocked.end(), track.id) == unlocked.end())
      unlocked.push_back(track.id);
    // Top speed and start reaction are taken from the decoded save file, when it has this track;
    // the times and ranks come from the row.
    if (save_)
      if (const Statistic* saved = save_->GetStatistic(track.scene)) {
        stat.TopSpeed(saved->TopSpeed());
        stat.StartReaction = saved->StartReaction;
      }
    try {
      // For a better local time the whole statistic is left unsaved, so the records and ranks read
      // from this row are not stored either. A failed write costs this track only.
      if (!keptLocally) settings.save(stat);
    } catch (const std::exception& e) {
      spdlog::error("Could not store the record of {}: {}", track.scene, e.what());
    }
  }

  const Trophies trophies = Trophies::CreateFromServer(intro->trophies);
  Profile& profile = settings.Profile();
  // Read before the profile is overwritten below. OfflineUnlocks compares this list with the
  // server's to find what was unlocked on the device alone.
  const std::vector<std::int32_t> unlockedOnDevice = profile.unlockedTracks.value_or(std::vector<std::int32_t>{});
  profile.wallet->SetCoins(intro->coins);
  profile.unlockedTracks = unlocked;
  profile.showAdverts = intro->show_adverts;
  settings.SaveProfile();

  const auto& bonus = intro->daily_bonus_config;
  settings.dailyBonuses = {bonus.day_1, bonus.day_2, bonus.day_3, bonus.day_4, bonus.day_5};
  CreateStates(*intro, trophies);

  // Reports, once, the steps an existing account has already passed; Synced() closes the block so
  // that later starts do not log them again.
  if (!progress_->IsSynced()) {
    progress_->Log("mainMenu");
    if (profile.tutorial && profile.tutorial->FirstLap()) progress_->Log("raceTutorial");
    if (anyTime) progress_->Log("firstRaceTime");
    const std::uint32_t t = trophies.total();
    const std::pair<std::uint32_t, const char*> milestones[] = {{1, "1stTrophy"}, {2, "2ndTrophy"},  {3, "3rdTrophy"},
                                                                {4, "4thTrophy"}, {8, "8thTrophy"},  {16, "16thTrophy"},
                                                                {32, "32thTrophy"}};
    // Logs each milestone up to the total, not just the highest: 5 trophies log the first four
    // entries, and 8 adds "8thTrophy".
    for (const auto& [at, action] : milestones)
      if (t >= at) progress_->Log(action);
    progress_->Synced();
  }

  LogTiming("SyncLocalFiles");
  data.steps.push->Subscribe(intro->user_id, intro->onesignal);
  // Fuel is set up from 2 trophies on, and only if the server has not done it yet. It is worked
  // out here and passed along, because FinishSync runs after the uploads, when the intro reply is
  // no longer at hand.
  const bool fuelDue = trophies.total() >= 2 && !intro->fuel_init;
  std::vector<OfflineUnlock> offline;
  if (data.difficultiesList) offline = OfflineUnlocks(unlockedOnDevice, unlocked, *data.tracksList, *data.difficultiesList);
  SendOfflineUnlocks(*server_, std::move(offline), liveness_.Guard([this, fuelDue](const OfflineUnlocksSent& sent) {
                       SendKeptRaces(sent, fuelDue);
                     }));
}

// Records how the offline unlocks went, then sends the races that waited. With tracks 1 and 2
// owned, 3 bought and 4 unsent, the profile keeps 1 to 4, while races are sent with 1, 2 and 3 as
// the owned tracks.
void IntroScreenBehaviour::SendKeptRaces(const OfflineUnlocksSent& sent, bool fuelDue) {
  GameSettings& settings = GameSettings::GetInstance();
  Profile& profile = settings.Profile();
  std::vector<std::int32_t> owned = profile.unlockedTracks.value_or(std::vector<std::int32_t>{});
  owned.insert(owned.end(), sent.bought.begin(), sent.bought.end());
  // An unlock that could not reach the server stays on the device for the next start,
  // but its races wait with it.
  std::vector<std::int32_t> onDevice = owned;
  onDevice.insert(onDevice.end(), sent.unsent.begin(), sent.unsent.end());
  // With nothing bought and nothing unsent, the profile saved by SyncLocalFiles is already right
  // and is not written again.
  if (!sent.bought.empty() || !sent.unsent.empty()) {
    profile.unlockedTracks = onDevice;
    // The balance is changed only when the reply brought one; otherwise the coins from the intro
    // data stand.
    if (sent.coins) profile.wallet->SetCoins(static_cast<std::uint32_t>(*sent.coins));
    settings.SaveProfile();
  }
  // The races finished without the server go up now; what they pay comes with the
  // next start's balance.
  SendPendingUploads(*server_, settings, std::move(owned), liveness_.Guard([this, fuelDue] { FinishSync(fuelDue); }));
}

// Last step of the sync: when fuel is due, the promotions wait for its callback, otherwise they
// follow at once.
void IntroScreenBehaviour::FinishSync(bool fuelDue) {
  if (!fuelDue) return GoToPromotions();
  stage_ = Stage::WaitingForFuel;
  data.steps.fuelInitializer->InitializeNewFuelPlayer(liveness_.Guard([this] { GoToPromotions(); }));
}

// Builds the player state from two replies: name, points and race counts from the account, daily
// bonus, trophies and customisations from the intro data. The other builders run after it and get
// the same `now`, so their times share one starting point.
void IntroScreenBehaviour::CreateStates(const UserIntroResponseData& intro, const Trophies& trophies) {
  const float now = static_cast<float>(engine().time().realtimeSinceStartup);
  Kestrix::PlayerState& state = Kestrix::PlayerState::CreateFromServer(
      account_.nickname, account_.unlocked_difficulties, account_.points, account_.max_points, account_.races,
      account_.wins, account_.wins_in_row, account_.max_wins_in_row, now, intro.daily_bonus_count,
      intro.daily_bonus_value, trophies, intro.customizations.decals, intro.customizations.colors,
      intro.customizations.addons, intro.skins, intro.now > intro.registered ? intro.now - intro.registered : 0);
  state.SetGooglePlay(data.gamesService && data.gamesService->IsSignedIn() && !id_.empty());
  for (IntroStateBuilder* builder : data.steps.states) builder->CreateFromIntro(intro, now);
  Kestrix::Saves::Session::CreateEmpty();
  data.steps.skins->LoadSkinTextures(state);
}

// Each migration has a flag in the preferences and runs once per device. The flag is set for a new
// player too, although nothing is changed for one; otherwise the next start, where isNewPlayer_ is
// false, would clear that player's files.
void IntroScreenBehaviour::RunMigrations() {
  using namespace Kestrix::Saves::PreferenceKeys;
  GameSettings& settings = GameSettings::GetInstance();
  if (!prefs_.GetBool(kClearLocalFiles, false)) {
    if (!isNewPlayer_) {
      for (const TrackData& t : data.tracksList->tracks) {
        // Both the record and the player's best ghost go, for every track in the catalogue.
        settings.Delete(Statistic(t.scene).GetObjectId());
        settings.Delete(t.scene + "-" + ShadowTypeTranslation::Translate(ShadowType::PlayerBest));
      }
      for (const char* id : {"playerProfile", "gameOptions", "gameplayOptions", "trophiesPositions"}) settings.Delete(id);
      // Deleting the files does not change what is already loaded, so the profile and both sets of
      // options are reset in memory as well.
      settings.ForgetProfile();
      settings.Options(GameOptions::Defaults());
      settings.Gameplay(GameplayOptions::Defaults());
    }
    prefs_.SetBool(kClearLocalFiles, true);
    prefs_.Save();
  }
  if (!prefs_.GetBool(kEnableAllGhosts, false)) {
    if (!isNewPlayer_) {
      GameplayOptions& gameplay = settings.Gameplay();
      gameplay.ghosts = GhostSetting::initial;
      try {
        settings.save(gameplay);
      } catch (const std::exception& e) {
        spdlog::error("Could not save the gameplay options: {}", e.what());
      }
    }
    prefs_.SetBool(kEnableAllGhosts, true);
    prefs_.Save();
  }
  settings.MigrateSensitivityOptions(prefs_, isNewPlayer_);
}

// Used by the online path only; PlayOffline starts the same routine but keeps its own stage until
// the load begins.
void IntroScreenBehaviour::GoToPromotions() {
  stage_ = Stage::WaitingForPromotions;
  StartRoutine(LoadNextScene());
}

// Waits for the promotions, then loads the next scene in the background behind the loading screen.
// The load is held back from taking over until the launch measurement has finished.
engine::Routine IntroScreenBehaviour::LoadNextScene() {
  co_await engine::WaitUntil([this] { return data.steps.promotions->IsInitialized(); });
  // Checked before the loading screen goes up; without the scene the routine ends with an error in
  // the log and this scene stays.
  if (!engine().HasScene(data.levelAfterIntro)) {
    spdlog::error("The scene after the start-up, \"{}\", does not exist", data.levelAfterIntro);
    co_return;
  }
  stage_ = Stage::LoadingNextScene;
  ShowLoading(false);
  SceneLoader& loader = SceneLoader::GetInstance();
  loader.ShowLoadingScreenUntil(data.levelAfterIntro);
  std::shared_ptr<engine::SceneLoad> loading = engine().LoadSceneAsync(data.levelAfterIntro);
  // Set before the first wait, so the new scene cannot replace this one, and the benchmark in it,
  // while frames are still being measured.
  loading->allowSceneActivation = false;
  while (!loading->isDone) {
    loader.SetProgress(loading->progress);
    // Two conditions must hold in the same frame: the load has reached 0.9 and the benchmark has
    // stopped. At 0.9 with the benchmark still running, the loop goes on showing progress and asks
    // again next frame.
    if (loading->progress >= 0.9f && !data.steps.benchmark->IsRunning()) loading->allowSceneActivation = true;
    co_await engine::NextFrame();
  }
}

// --- endings

void IntroScreenBehaviour::ShowMaintenance() {
  stage_ = Stage::Maintenance;
  ShowLoading(false);
  data.serverMaintenance->Open("The game server is down for maintenance. Please try again later.",
                               [this] { OpenSupportPage(); }, [this] { Quit(); });
}

// Sorts a failed request by outcome. No configured server means offline play without a popup, and
// a server under maintenance gets its own message. The rest, refusals included, are logged with
// their code and shown as a connection failure.
void IntroScreenBehaviour::RequestFailed(const std::string& failure, const Response& reply) {
  switch (reply.outcome) {
    case ApiOutcome::Offline:
      spdlog::info("No game server is configured ({}): playing offline", reply.reason);
      return PlayOffline();
    case ApiOutcome::Unreachable:
      if (reply.maintenance) return ShowMaintenance();
      break;
    case ApiOutcome::Ok:
    case ApiOutcome::Refused:
      break;
  }
  spdlog::warn("{}{}: {}", failure, reply.code, reply.reason);
  ShowConnectionFailed(failure, reply.code);
}

void IntroScreenBehaviour::ShowConnectionFailed(const std::string& failure, std::int32_t code) {
  stage_ = Stage::ConnectionFailed;
  ShowLoading(false);
  // The code is joined to the failure text, which is why the callers' texts end in a space:
  // "Failed to link accounts " with code 500 logs "Failed to link accounts 500".
  data.analytics->LogException(failure + std::to_string(code));
  // Racing needs no server: the local files hold the player's records, so the player
  // may go on offline instead of being stopped at the door.
  data.popups->OpenConfirm(std::string(kConnectionFailedText) + "\nYou can still race offline.",
                           [this] { PlayOffline(); }, [this] { Quit(); });
}

// Goes on without an account: the player state holds the known nickname with zero counts and no
// trophies, and neither the sync nor the uploads run. Kept races therefore stay on the device for
// a later start.
void IntroScreenBehaviour::PlayOffline() {
  stage_ = Stage::Offline;
  // Offline play may be chosen from the connection popup or begin without it, so the popup is
  // closed here for both cases.
  data.popups->CloseConfirm();
  GameSettings& settings = GameSettings::GetInstance();
  Kestrix::PlayerState::CreateFromServer(server_->GetExternalNickname(), {}, 0, 0, 0, 0, 0, 0,
                                         static_cast<float>(engine().time().realtimeSinceStartup), 0, 0, Trophies(),
                                         {}, {}, {}, {}, 0);
  Kestrix::Saves::Session::CreateEmpty();
  settings.Profile();
  StartRoutine(LoadNextScene());
}

void IntroScreenBehaviour::OpenSupportPage() {
  if (!engine::OpenUrl(data.supportPage)) spdlog::warn("No support page configured");
}

void IntroScreenBehaviour::OpenStorePage() {
  if (!engine::OpenUrl(data.storePage)) spdlog::warn("No store page configured");
}

void IntroScreenBehaviour::Quit() { engine().Quit(); }

// Logs the scene's name as the screen; without analytics it does nothing.
void IntroTrackerBehaviour::OnStart() {
  if (analytics) analytics->LogScreen(engine().ActiveScene().Name());
}

}  // namespace Redirar
