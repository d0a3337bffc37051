#pragma once
// The start-up sequence: signs the player in, finds or creates the account at the game
// server, brings the local files in step with what the server knows, makes the
// process-wide states and opens the next scene behind the loading screen. It runs once
// per launch as a chain of server requests and their callbacks:
//
//   games service on?  yes: sign in ── failed: popup (retry | device account)
//                      no:  device account
//   games-service account: look up ── none: a device account on this device? link offer
//                                       (accept: link | cancel: new player) : new player
//   device account: look up ── none: new player
//   new player: country ─ nickname ─ create (taken: nickname again)
//   account ─ intro ─ sync (migrations, version check, tracks, profile, states)
//   ─ fuel set-up when due ─ promotions ready ─ next scene
//
// Maintenance anywhere opens the maintenance popup, which ends the sequence (support page or
// quit). A server that cannot be reached (or answers nonsense) offers offline play: the
// next scene opens with the local files and the player races without the server. With
// no server configured at all the game goes offline at once, without asking.
//
// Replies may arrive after the scene is gone; every callback is guarded by the
// component's liveness and does nothing once it is destroyed.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "api/api.h"
#include "api/intro_records.h"
#include "api/player_records.h"
#include "engine/base_behaviour.h"
#include "engine/liveness.h"
#include "progress/game_progress.h"
#include "progress/trophies.h"
#include "saves/player_preferences.h"
#include "saves/save_file.h"
#include "services/analytics.h"
#include "startup/startup_steps.h"

class TracksListBehaviour;
class DifficultiesBehaviour;

namespace engine {
class GameObject;
}

namespace Redirar {

struct OfflineUnlocksSent;

class ConfirmPopupBehaviour;
class ErrorPopupBehaviour;
class GamesService;
class LinkAccountsPopupBehaviour;
class NationalityPopupBehaviour;
class NicknamePopupBehaviour;
class PopupsBehaviour;

struct IntroScreenData {
  std::string levelAfterIntro;
  TracksListBehaviour* tracksList = nullptr;
  DifficultiesBehaviour* difficultiesList = nullptr;  // prices the tracks bought offline
  PopupsBehaviour* popups = nullptr;
  NationalityPopupBehaviour* countrySelector = nullptr;
  NicknamePopupBehaviour* nicknameSelector = nullptr;
  ConfirmPopupBehaviour* googlePlayFailed = nullptr;
  LinkAccountsPopupBehaviour* linkAccountOffer = nullptr;
  ConfirmPopupBehaviour* serverMaintenance = nullptr;
  engine::GameObject* loadingIndicator = nullptr;
  Tracking::Analytics* analytics = nullptr;
  GamesService* gamesService = nullptr;  // nullptr: the games service is off
  StartupSteps steps;
  std::string supportPage;
  std::string storePage;
  engine::Preferences* preferences = nullptr;  // nullptr: the device's local preferences
  std::string applicationVersion;              // empty: this build's
};

inline constexpr const char* kConnectionFailedText = "The connection to the server failed.";
inline constexpr const char* kGameUpdateText = "New version is available. Please update the game.";

class IntroScreenBehaviour : public engine::BaseBehaviour {
 public:
  explicit IntroScreenBehaviour(IntroScreenData data);
  ~IntroScreenBehaviour() override;

  // The sign-in-failed popup's buttons.
  void RetryGooglePlay();
  void DeviceAccount();
  void OpenSupportPage();
  void OpenStorePage();
  void Quit();

  // Where the sequence stands, for tests and the log.
  enum class Stage {
    WaitingForAnalytics, SigningIn, SignInFailed, Authenticating, ChoosingCountry, ChoosingNickname, LinkOffer,
    Initialising, Synchronising, Maintenance, ConnectionFailed, UpdateRequired, WaitingForFuel, WaitingForPromotions,
    LoadingNextScene, Offline
  };
  Stage stage() const { return stage_; }
  bool isNewPlayer() const { return isNewPlayer_; }
  const std::optional<Kestrix::Saves::SaveFile>& save() const { return save_; }
  const std::map<std::string, double>& timings() const { return timings_; }

  IntroScreenData data;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  std::vector<Dependency> Dependencies() const override;

 private:
  void StartTiming(const std::string& name);
  void LogTiming(const std::string& name);
  void ShowLoading(bool shown);
  void SetExternalId(const std::string& id);

  void InitializeGooglePlay(bool retry);
  void GooglePlaySignedIn(const std::string& id, const std::string& nickname);
  void GooglePlayAccount();
  void CheckDeviceAccountToLink();
  void LinkAccounts(std::int32_t deviceAccountId, const std::string& gid);
  void AskForCountry();
  void CountrySelected(std::uint32_t countryId);
  void NicknameSelected(const std::string& nickname);
  void InitPlayer(const Reply<CreateUserResponseData>& reply);
  void SyncLocalFiles(const Reply<UserIntroResponseData>& reply);
  // After the tracks bought offline went to the server: the device's unlocks and the
  // kept races that may now go up.
  void SendKeptRaces(const OfflineUnlocksSent& sent, bool fuelDue);
  void FinishSync(bool fuelDue);
  void RunMigrations();
  void CreateStates(const UserIntroResponseData& intro, const Trophies& trophies);
  void GoToPromotions();
  engine::Routine LoadNextScene();

  void ShowMaintenance();
  void ShowConnectionFailed(const std::string& failure, std::int32_t code);
  // A request that did not go through: maintenance, no server at all, or a failure.
  void RequestFailed(const std::string& failure, const Response& reply);
  void PlayOffline();

  engine::Liveness liveness_;
  Api* server_ = nullptr;
  std::unique_ptr<Kestrix::Saves::PlayerPreferences> prefsStorage_;
  Kestrix::Saves::PlayerPreferences& prefs_;
  std::unique_ptr<GameProgress> progress_;
  Stage stage_ = Stage::WaitingForAnalytics;
  bool isAnalyticsReady_ = false;
  bool isNewPlayer_ = false;
  std::string deviceId_;
  std::string id_;
  std::string nickname_;
  std::uint32_t countryId_ = 0;
  CreateUserResponseData account_;
  std::optional<Kestrix::Saves::SaveFile> save_;
  std::map<std::string, double> timings_;
};

// Reports the start-up scene to analytics when it starts.
class IntroTrackerBehaviour : public engine::BaseBehaviour {
 public:
  explicit IntroTrackerBehaviour(Tracking::Analytics* analytics) : analytics(analytics) {}
  Tracking::Analytics* analytics;

 protected:
  void OnStart() override;
};

}  // namespace Redirar
