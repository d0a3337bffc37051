#pragma once
// Moves the player between scenes. A load shows the loading screen (in the process
// scene, above everything) and builds the next scene in the background while the bar
// follows the build; the scene replaces the current one when it is built. A restart
// reloads at once, without the screen. The time scale is back to 1 when the next scene
// starts, whatever paused the last one. The "after an advert" forms show an interstitial
// first (the advert manager decides whether one is actually shown) and load when it closes.
//
// Loads that other routines drive (the track loader fetching ghosts) show the same
// screen through ShowLoadingScreen and SetProgress.
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/singleton.h"

namespace Redirar {

class LoadingScreenBehaviour;

class SceneLoader : public engine::Singleton<SceneLoader> {
 public:
  void LoadScene(const std::string& name);
  void LoadLevel(const std::string& name) { LoadScene(name); }
  // The active scene again, at once: every component's state goes with the old copy.
  void ReloadScene();
  void Reload() { ReloadScene(); }
  void LoadSceneAfterAdvert(const std::string& name);
  void LoadLevelAfterAd(const std::string& name) { LoadSceneAfterAdvert(name); }
  void ReloadSceneAfterAdvert();
  void Quit() { engine().Quit(); }

  void ShowLoadingScreen();
  // Shows the screen until the named scene comes to life (a load another routine drives).
  void ShowLoadingScreenUntil(const std::string& sceneName);
  void HideLoadingScreen();
  // The bar never runs backwards while the screen stays up: a load that hands over to
  // another (the start-up to the track loader) continues from where the first left it.
  void SetProgress(float loadingProgress);
  LoadingScreenBehaviour& Screen() { return *screen_; }
  bool Loading() const { return load_ != nullptr; }

  int loads = 0;  // scene changes asked for, for the screens that count them

 protected:
  void OnSingletonCreate() override;
  void OnSingletonDestroy() override;
  void OnFrame() override;

 private:
  engine::EventToken loadedToken_ = 0;
  LoadingScreenBehaviour* screen_ = nullptr;
  std::shared_ptr<engine::SceneLoad> load_;
  std::string shownUntil_;
  float shownProgress_ = 0;
};

inline constexpr const char* kMainMenuScene = "mainMenu";

}  // namespace Redirar
