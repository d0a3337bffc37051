#pragma once
// The Options screen: graphics on the left (anti-aliasing, textures, shadows, details),
// driving on the right (controls, steering, camera tilt, speed unit, camera), sound and
// the ghosts that race below. OptionsBehaviour holds the working options until saved.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Redirar {

class OptionsBehaviour;

OptionsBehaviour& BuildOptionsScreen(engine::Scene& scene, engine::GameObject& screen);

}  // namespace Redirar
