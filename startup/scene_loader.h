#pragma once
// Moves the player between scenes. Loads happen at the end of the frame; the time
// scale is back to 1 when the next scene starts, whatever paused the last one. The
// "after an advert" forms show an interstitial first (the advert manager decides
// whether one is actually shown) and load when it closes.
#include <string>

#include "engine/singleton.h"

namespace Redirar {

class SceneLoader : public engine::Singleton<SceneLoader> {
 public:
  void LoadScene(const std::string& name);
  void ReloadScene();
  void LoadSceneAfterAdvert(const std::string& name);
  void ReloadSceneAfterAdvert();

  int loads = 0;  // scene changes asked for, for the screens that count them

 protected:
  void OnSingletonCreate() override;
  void OnSingletonDestroy() override;

 private:
  engine::EventToken loadedToken_ = 0;
};

inline constexpr const char* kMainMenuScene = "MainMenu";

}  // namespace Redirar
