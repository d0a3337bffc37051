#pragma once
// The start-up scene: the game's title over a dark screen, a "Signing in..." line while
// the sequence waits for the server, and every popup the sequence may open.
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/preferences.h"
#include "services/analytics.h"
#include "startup/startup_steps.h"

namespace Redirar {

class GamesService;
class IntroScreenBehaviour;

inline constexpr const char* kIntroScene = "Intro";

struct IntroSceneOptions {
  std::string levelAfterIntro;
  // Both outlive every start-up scene the engine builds.
  Tracking::Analytics* analytics = nullptr;
  GamesService* gamesService = nullptr;  // nullptr: off, straight to the device account
  StartupSteps steps;
  std::string supportPage;
  std::string storePage;
  engine::Preferences* preferences = nullptr;  // nullptr: the device's local preferences
  std::string applicationVersion;              // empty: this build's
  // Measure the frame rate on a first launch (only where a window draws the frames).
  bool measurePerformance = false;
};

void RegisterIntroScene(engine::Engine& engine, IntroSceneOptions options);

// The start-up component of the active scene, or nullptr.
IntroScreenBehaviour* FindIntro(engine::Engine& engine);

}  // namespace Redirar
