/*
 * Runs scene changes from the frame loop: LoadScene starts an asynchronous load, and OnFrame
 * passes its progress to the loading screen until it is done. `load_` is set while such a load
 * runs; `shownUntil_` names the scene that ends a screen held up for a load run elsewhere. Both
 * meet in the sceneLoaded handler, which is subscribed on creation and released on destruction.
 */
#include "startup/scene_loader.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "services/advert_manager.h"
#include "startup/loading_screen.h"

namespace Redirar {

void SceneLoader::OnSingletonCreate() {
  loadedToken_ = engine().sceneLoaded.Subscribe([this](const std::string& name) {
    engine().time().timeScale = 1;
    if (!shownUntil_.empty() && name == shownUntil_) {
      shownUntil_.clear();
      // While a load of its own is running the screen stays up, because OnFrame hides it when that
      // load ends.
      if (!load_) HideLoadingScreen();
    }
  });
  engine::GameObject& root = engine().ProcessScene().CreateObject("LoadingCanvas", &gameObject());
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.scaler = engine::CanvasScaler::Fitting({1280, 720});
  canvas.sortingOrder = 100;  // over the scene's own screens and popups
  root.AddComponent<engine::RectTransform>().Stretch();
  screen_ = &BuildLoadingScreen(engine().ProcessScene(), root);
}

void SceneLoader::OnSingletonDestroy() { engine().sceneLoaded.Unsubscribe(loadedToken_); }

void SceneLoader::LoadScene(const std::string& name) {
  // Checked first, so an unknown name changes neither the counter nor the screen.
  if (!engine().HasScene(name)) {
    spdlog::error("Cannot load scene \"{}\": the game has no such scene", name);
    return;
  }
  ++loads;
  ShowLoadingScreen();
  load_ = engine().LoadSceneAsync(name);
  SetProgress(0);
}

void SceneLoader::OnFrame() {
  if (!load_) return;
  SetProgress(load_->progress);
  if (!load_->isDone) return;
  // A failed load is only logged; the handle is still dropped and the screen hidden, so the player
  // is not left behind it.
  if (!load_->error.empty()) spdlog::error("Could not open \"{}\": {}", load_->sceneName, load_->error);
  load_.reset();
  HideLoadingScreen();
}

void SceneLoader::ReloadScene() {
  ++loads;
  engine().LoadScene(engine().ActiveScene().Name());
}

void SceneLoader::LoadSceneAfterAdvert(const std::string& name) {
  Kestrix::Adverts::AdvertManager::GetInstance().ShowInterstitial([this, name] { LoadScene(name); });
}

void SceneLoader::ReloadSceneAfterAdvert() {
  Kestrix::Adverts::AdvertManager::GetInstance().ShowInterstitial([this] { ReloadScene(); });
}

void SceneLoader::ShowLoadingScreen() {
  // Resetting a visible screen would make its bar jump back to 0.
  if (screen_->gameObject().ActiveSelf()) return;
  shownProgress_ = 0;
  screen_->SetProgress(0);
  screen_->gameObject().SetActive(true);
}
void SceneLoader::ShowLoadingScreenUntil(const std::string& sceneName) {
  shownUntil_ = sceneName;
  ShowLoadingScreen();
}

void SceneLoader::HideLoadingScreen() { screen_->gameObject().SetActive(false); }
void SceneLoader::SetProgress(float loadingProgress) {
  shownProgress_ = std::max(shownProgress_, loadingProgress);
  screen_->SetProgress(shownProgress_);
}

}  // namespace Redirar
