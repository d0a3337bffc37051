/*
 * Wires the desktop's services into the intro and race scenes, then plays the intro through
 * without a user. The service getters keep function-local statics, so both kinds of scene point at
 * the same objects, which live until the process exits. The headless run loads the intro and
 * alternates between answering its current stage and running a frame, until the arrival scene is
 * active, the server turns the game away or time runs out. The result is then gathered from
 * process-wide singletons, not from the scene.
 */
#include "app/sign_in.h"

#include <spdlog/spdlog.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "api/api.h"
#include "api/api_settings.h"
#include "app/track_loading.h"
#include "customizations/skins_loader.h"
#include "economy/free_coins_state.h"
#include "economy/purchasing.h"
#include "economy/sales_startup.h"
#include "economy/test_store.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "fuel/fuel_startup.h"
#include "app/race_scenes.h"
#include "menus/achievement_toast.h"
#include "widgets/popups.h"
#include "progress/game_settings.h"
#include "model/session.h"
#include "services/achievements.h"
#include "services/analytics_initializer.h"
#include "services/promo_manager.h"
#include "services/games_service.h"
#include "startup/intro_screen_behaviour.h"
#include "startup/player_popups.h"
#include "startup/player_state.h"
#include "startup/push_subscription.h"

namespace app {

namespace {

// The environment variable wins unless it is unset or empty. An absent file, broken JSON, an
// absent key and a value that is not a string all end in "", so callers cannot tell them apart.
std::string ConfigValue(const char* environment, const char* key) {
  if (const char* v = std::getenv(environment); v && *v) return v;
  const auto file = Redirar::DefaultConfigFile();
  if (file.empty()) return "";
  try {
    std::ifstream in(file);
    const nlohmann::json config = nlohmann::json::parse(in);
    if (config.contains(key) && config[key].is_string()) return config[key].get<std::string>();
  } catch (const std::exception&) {
  }
  return "";
}

// The main menu waits for the first promotion fetch to be answered (a failed one too);
// offline there is no server to fetch from, so nothing to wait for.
class PromotionsFetched : public Redirar::PromotionsReadiness {
 public:
  bool IsInitialized() const override {
    return Redirar::Api::GetInstance().UserId() == 0 || Kestrix::Adverts::PromoManager::GetInstance().isInitialized;
  }
};

}  // namespace

// While the service is off, each call asks the settings again; once made, it stays whatever they
// say later. The toasts are hooked up in the same branch so that they listen once.
Redirar::GamesService* DesktopGamesService() {
  static std::unique_ptr<Redirar::LocalGamesService> games;
  if (!games && Redirar::GamesServiceEnabled(Redirar::DefaultConfigFile())) {
    games = std::make_unique<Redirar::LocalGamesService>(engine::DataDirectory());
    Redirar::AchievementToasts::Listen(*games);
  }
  return games.get();
}

Kestrix::FuelStartup& DesktopFuel() {
  static Kestrix::FuelStartup fuel;
  return fuel;
}

Tracking::Analytics& DesktopAnalytics() { return Tracking::AnalyticsInitializer::GetInstance().analytics(); }

void UseDesktopServices(Redirar::RaceScenesOptions& scenes) {
  scenes.analytics = &DesktopAnalytics();
  scenes.gamesService = DesktopGamesService();
  scenes.fuelInitializer = &DesktopFuel();
}

// The options hold raw pointers to the start-up steps, so the steps are statics that outlive this
// call. Another call reuses them, but installs a new test store and reads the two page settings
// again.
Redirar::IntroSceneOptions DesktopIntroOptions(std::string levelAfterIntro) {
  static Kestrix::Customizations::CustomizationSkinsLoader skins;
  static Kestrix::FreeCoinsStartup freeCoins;
  static PromotionsFetched promotions;
  Redirar::IntroSceneOptions options;
  options.steps.states.push_back(&DesktopFuel());
  options.steps.states.push_back(&freeCoins);
  options.steps.promotions = &promotions;
  static Kestrix::SalesStartup sales;
  options.steps.states.push_back(&sales);
  // The desktop's in-app store is the test store our server verifies.
  Kestrix::Purchasing::UseStore(std::make_shared<Kestrix::TestStore>(Kestrix::DesktopTestStoreSettings()));
  options.steps.fuelInitializer = &DesktopFuel();
  options.steps.skins = &skins;
  options.levelAfterIntro = std::move(levelAfterIntro);
  options.analytics = &DesktopAnalytics();
  // Declared before the behaviour that is given it: statics are destroyed in reverse order, so it
  // also outlives the behaviour. The app id is read on the first call only.
  static Tracking::NullPushService devicePush;
  static Redirar::OneSignalBehaviour push(devicePush, ConfigValue("REDIRAR_PUSH_APP_ID", "push_app_id"));
  options.steps.push = &push;
  options.gamesService = DesktopGamesService();
  Vornalis::Achievements::AchievementReporterFactory::SetGamesService(options.gamesService);
  options.supportPage = ConfigValue("REDIRAR_SUPPORT_URL", "support_url");
  options.storePage = StorePage();
  return options;
}

std::string StorePage() { return ConfigValue("REDIRAR_STORE_URL", "store_url"); }

bool ServerConfigured() {
  try {
    return Redirar::LoadApiSettings(Redirar::DefaultConfigFile()).Missing().empty();
  } catch (const std::exception&) {
    return false;
  }
}

// The engine lives only for this call, so a bare scene with one object serves as both the next
// scene and the arrival.
SignedIn SignInHeadless(const HeadlessSignInOptions& options) {
  engine::Engine engine;
  engine.RegisterScene("SignedIn", [](engine::Scene& scene) { scene.CreateObject("SignedIn"); });
  return SignInHeadless(engine, options, "SignedIn", "SignedIn");
}

SignedIn SignInHeadless(engine::Engine& engine, const HeadlessSignInOptions& options, const std::string& next,
                        const std::string& arrival) {
  ConfigureServer();
  bool done = false;
  Redirar::IntroSceneOptions intro = DesktopIntroOptions(next);
  intro.applicationVersion = options.applicationVersion;
  Redirar::RegisterIntroScene(engine, std::move(intro));
  engine.LoadScene(Redirar::kIntroScene);
  Redirar::IntroScreenBehaviour* sequence = Redirar::FindIntro(engine);
  if (!sequence) throw std::runtime_error("The start-up scene could not be built");

  using Stage = Redirar::IntroScreenBehaviour::Stage;
  SignedIn result;
  bool nicknameSent = false;
  const double giveUpAt = 60;  // real seconds: a server that hangs must not hold the race forever
  Redirar::Api& api = Redirar::Api::GetInstance();
  // The limit counts real time, because each frame advances by a fixed 0.02 s however long the
  // server takes.
  const double startedAt = engine.time().realtimeSinceStartup;
  while (!engine.QuitRequested() && engine.time().realtimeSinceStartup - startedAt < giveUpAt) {
    if (engine.ActiveScene().Name() == arrival) {
      done = true;
      break;
    }
    // The start-up scene is gone once it opened the next one; the rest is loading.
    sequence = Redirar::FindIntro(engine);
    // Looked up again on each pass, since the last frame may have destroyed the scene that owned
    // it.
    if (!sequence) {
      engine.Frame(0.02f);
      if (api.InFlight() > 0) api.Wait(std::chrono::milliseconds(20));
      continue;
    }
    switch (sequence->stage()) {
      case Stage::ChoosingCountry: {
        auto& country = *sequence->data.countrySelector;
        // The stage can come before its popup is open; leaving the switch runs another frame and
        // tries again. With no country asked for, the selection is accepted as it stands.
        if (!country.IsOpened()) break;
        if (!options.country.empty()) {
          const auto* list = engine.ActiveScene().FindComponent<NationalitiesListBehaviour>(true);
          Redirar::NationalityCheckbox* chosen = nullptr;
          for (auto* box : country.boxes)
            if (list && list->getNationality(box->countryId).code == options.country) chosen = box;
          if (!chosen) throw std::runtime_error("No country has the code \"" + options.country + "\"");
          chosen->Clicked();
        }
        country.AcceptClicked();
        break;
      }
      case Stage::ChoosingNickname: {
        auto& nickname = *sequence->data.nicknameSelector;
        if (!nickname.IsOpened()) break;
        // An open popup after a name was sent means that name was turned down. Throwing here keeps
        // the same name from being sent again and again until the time limit.
        if (nicknameSent)
          throw std::runtime_error("The nickname is not accepted: " + nickname.error->text +
                                   " Choose another with --nickname.");
        nicknameSent = true;
        nickname.SetNickname(options.nickname.empty() ? Redirar::OperatingSystemUserName() : options.nickname);
        nickname.OnConfirmClicked();  // refused here or by the server: the next pass reports it
        break;
      }
      case Stage::LinkOffer:
        if (sequence->data.linkAccountOffer->IsOpened()) sequence->data.linkAccountOffer->defaultButton->Press();
        break;
      case Stage::SignInFailed: sequence->DeviceAccount(); break;
      case Stage::ConnectionFailed:
        // This note outlasts the popup: a note that is not empty makes the result offline, even if
        // the api is authenticated by the end.
        result.note = "the game server cannot be reached";
        sequence->data.popups->confirm->accept->Press();
        break;
      case Stage::Maintenance: result.note = "the game server is down for maintenance"; done = true; break;
      case Stage::UpdateRequired: result.note = "the game server wants a newer game"; done = true; break;
      default: break;
    }
    if (done) break;
    engine.Frame(0.02f);
    if (api.InFlight() > 0) api.Wait(std::chrono::milliseconds(20));
  }
  // Reached after a time-out or a quit request. An earlier note is kept, as it gives the more
  // exact reason.
  if (!done) result.note = result.note.empty() ? "the sign-in did not finish" : result.note;
  result.online = api.authenticated() && result.note.empty();
  // Without an external id the device id names the profile, so an offline run still has one.
  result.profileId = api.GetExternalId().empty() ? engine::DeviceId() : api.GetExternalId();
  result.playerId = static_cast<std::int32_t>(GameSettings::GetInstance().PlayerId);
  result.playerKey = Kestrix::Saves::Session::GetInstance().PlayerKey();
  if (const auto* state = Kestrix::PlayerState::GetInstance()) result.nickname = state->GetNickname();
  return result;
}

}  // namespace app
