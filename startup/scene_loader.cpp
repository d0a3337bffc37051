#include "startup/scene_loader.h"

#include <spdlog/spdlog.h>

#include "services/advert_manager.h"

namespace Redirar {

void SceneLoader::OnSingletonCreate() {
  loadedToken_ = engine().sceneLoaded.Subscribe([this](const std::string&) { engine().time().timeScale = 1; });
}

void SceneLoader::OnSingletonDestroy() { engine().sceneLoaded.Unsubscribe(loadedToken_); }

void SceneLoader::LoadScene(const std::string& name) {
  if (!engine().HasScene(name)) {
    spdlog::error("Cannot load scene \"{}\": the game has no such scene", name);
    return;
  }
  ++loads;
  engine().LoadScene(name);
}

void SceneLoader::ReloadScene() { LoadScene(engine().ActiveScene().Name()); }

void SceneLoader::LoadSceneAfterAdvert(const std::string& name) {
  Kestrix::Adverts::AdvertManager::GetInstance().ShowInterstitial([this, name] { LoadScene(name); });
}

void SceneLoader::ReloadSceneAfterAdvert() { LoadSceneAfterAdvert(engine().ActiveScene().Name()); }

}  // namespace Redirar
