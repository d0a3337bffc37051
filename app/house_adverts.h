#pragma once
// The desktop's adverts: the house network and promotions under the advert manager,
// their two screens on the process scene, promotion targets opened in the browser, and
// no interstitial while a multiplayer race is on. Once per engine, before its first scene.
namespace engine {
class Engine;
}

namespace app {

void InstallDesktopAdverts(engine::Engine& engine);

}  // namespace app
