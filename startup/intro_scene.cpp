/*
 * Builds the start-up scene and hands its parts to the component that runs the sequence. The
 * catalogue components and the popups are made first, because IntroScreenData carries pointers to
 * them; that data is then moved into IntroScreenBehaviour. The buttons of the failed sign-in popup
 * are wired last, since their handlers call the finished behaviour. RegisterIntroScene keeps the
 * options alive for as long as the engine holds the scene's builder.
 */
#include "startup/intro_scene.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "widgets/popup_builders.h"
#include "widgets/popups.h"
#include "startup/benchmark_behaviour.h"
#include "progress/track_catalogue.h"
#include "widgets/ui_builders.h"
#include "startup/intro_screen_behaviour.h"
#include "startup/player_popups.h"

namespace Redirar {

namespace {

// The start-up waits for the launch measurement through this.
class BenchmarkStep : public engine::Component, public BenchmarkRunner {
 public:
  // Keeps a reference only, so the measured component must live as long as this one; BuildIntro
  // puts both on the same object.
  explicit BenchmarkStep(const BenchmarkBehaviour& benchmark) : benchmark_(benchmark) {}
  bool IsRunning() const override { return benchmark_.IsRunning(); }

 private:
  const BenchmarkBehaviour& benchmark_;
};

void BuildIntro(engine::Scene& scene, const IntroSceneOptions& options) {
  engine::GameObject& catalogue = scene.CreateObject("Catalogue");
  auto& tracks = catalogue.AddComponent<TracksListBehaviour>(ShippedTracks());
  auto& difficulties = catalogue.AddComponent<DifficultiesBehaviour>(ShippedDifficulties());
  NationalitiesCatalogue n = ShippedNationalities();
  auto& nations =
      catalogue.AddComponent<NationalitiesListBehaviour>(n.nationalities, n.defaultNationalityId, n.blankNationalityFlag);

  engine::Canvas& screen = AddPopupCanvas(scene, "IntroScreen", 0);
  Race::AddPanel(scene, &screen.gameObject(), "Background", {0.5f, 0.5f}, {0, 0}, {4000, 4000},
                 {0.05f, 0.06f, 0.08f, 1});
  Race::AddLabel(scene, screen.gameObject(), "Title", {0.5f, 0.5f}, {0, 290}, {900, 110}, 72, "REDIRAR");
  engine::Text& signing =
      Race::AddLabel(scene, screen.gameObject(), "LoadingIndicator", {0.5f, 0.5f}, {0, -40}, {600, 50}, 26,
                     "Signing in...");

  engine::Canvas& popupCanvas = AddPopupCanvas(scene, "IntroPopups", 50);
  engine::GameObject& root = popupCanvas.gameObject();
  PopupsBehaviour& popups = BuildPopups(scene, root);
  // Accept tries the games service again, while decline and close both fall back to the device
  // account; the handlers are attached at the end of this function.
  ConfirmPopupBehaviour& failed = BuildConfirmPopup(scene, root, "GooglePlayFailed", "Try again", "Device account");
  failed.question->text = "Signing in to the games service failed.";
  ConfirmPopupBehaviour& maintenance = BuildConfirmPopup(scene, root, "ServerMaintenance", "Support page", "Quit");
  NationalityPopupBehaviour& country = BuildNationalityPopup(scene, root, nations);
  NicknamePopupBehaviour& nickname = BuildNicknamePopup(scene, root);
  LinkAccountsPopupBehaviour& link = BuildLinkAccountsPopup(scene, root);

  IntroScreenData data;
  data.levelAfterIntro = options.levelAfterIntro;
  data.tracksList = &tracks;
  data.difficultiesList = &difficulties;
  data.popups = &popups;
  data.countrySelector = &country;
  data.nicknameSelector = &nickname;
  data.googlePlayFailed = &failed;
  data.linkAccountOffer = &link;
  data.serverMaintenance = &maintenance;
  data.loadingIndicator = &signing.gameObject();
  data.analytics = options.analytics;
  data.gamesService = options.gamesService;
  // A copy: putting the benchmark step in below changes this scene's steps and leaves the shared
  // options as they were for the next build.
  data.steps = options.steps;
  if (options.measurePerformance) {
    engine::GameObject& measure = scene.CreateObject("Benchmark");
    // The inner AddComponent runs first, as its result is the argument of the outer one, so the
    // step has a live measurement to refer to.
    data.steps.benchmark =
        &measure.AddComponent<BenchmarkStep>(measure.AddComponent<BenchmarkBehaviour>(options.analytics));
  }
  data.supportPage = options.supportPage;
  data.storePage = options.storePage;
  data.preferences = options.preferences;
  data.applicationVersion = options.applicationVersion;
  engine::GameObject& intro = scene.CreateObject("IntroScreen");
  // `data` is moved from here, so every field must be set above this line.
  auto& behaviour = intro.AddComponent<IntroScreenBehaviour>(std::move(data));
  intro.AddComponent<IntroTrackerBehaviour>(options.analytics);
  failed.accept->onClickAdded.Subscribe([&behaviour] { behaviour.RetryGooglePlay(); });
  failed.decline->onClickAdded.Subscribe([&behaviour] { behaviour.DeviceAccount(); });
  // Closing the popup counts as declining. Without this the sequence would stay at the failed
  // sign-in with nothing to carry it on.
  failed.close->onClickAdded.Subscribe([&behaviour] { behaviour.DeviceAccount(); });
}

}  // namespace

void RegisterIntroScene(engine::Engine& engine, IntroSceneOptions options) {
  // Shared ownership lets the builder be copied and run more than once, each time from the same
  // options, after this function has returned.
  auto shared = std::make_shared<IntroSceneOptions>(std::move(options));
  engine.RegisterScene(kIntroScene, [shared](engine::Scene& scene) { BuildIntro(scene, *shared); });
}

IntroScreenBehaviour* FindIntro(engine::Engine& engine) {
  return engine.ActiveScene().FindComponent<IntroScreenBehaviour>(true);
}

}  // namespace Redirar
