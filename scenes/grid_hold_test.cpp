// A car waiting for the lights must not creep: the start lights call a false start at a
// centimetre of movement along x or z.
#include <gtest/gtest.h>

#include <cmath>

#include "car/autopilot.h"
#include "engine/engine.h"
#include "scenes/track_scene.h"

namespace Redirar {
namespace {

TEST(Grid, EveryShippedCarStandsStillWhileHeldForTheLights) {
  engine::Engine engine;
  const auto tracks = RegisterTrackScenes(engine, DefaultTracksFolder());
  ASSERT_GE(tracks.size(), 9u);
  for (const auto& track : tracks) {
    engine.LoadScene(track->SceneName());
    engine::GameObject* car = engine.ActiveScene().Find("Redirar");
    Race::AutopilotOptions hold;
    hold.holdUntilGo = true;
    car->AddComponent<Race::Autopilot>(track->line, hold);
    engine.Frame(0.02f);  // the lights take the car's place on their start
    const engine::Vector3 start = car->transform().Position();
    float drift = 0;
    for (int i = 0; i < 150; ++i) {  // three seconds of lights
      engine.Frame(0.02f);
      const engine::Vector3 now = car->transform().Position();
      drift = std::max({drift, std::fabs(now.x - start.x), std::fabs(now.z - start.z)});
    }
    EXPECT_LE(drift, 0.01f) << track->SceneName();
  }
}

}  // namespace
}  // namespace Redirar
