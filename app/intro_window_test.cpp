// The start-up in the game's window under a virtual X server, against the real server: a
// new player meets the country popup and the nickname popup, answered from the keyboard,
// and the main menu loads behind the loading screen with a hint. A picture of each.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "app/first_screen.h"
#include "app/game_scenes.h"
#include "app/game_window.h"
#include "app/sign_in.h"
#include "app/track_loading.h"
#include "render/ui_painter.h"
#include "app/windowed_runner.h"
#include "api/api.h"
#include "engine/device.h"
#include "engine/input.h"
#include "engine/test_support.h"
#include "progress/game_settings.h"
#include "server/testing/server_process.h"
#include "startup/intro_scene.h"
#include "startup/intro_screen_behaviour.h"
#include "startup/loading_screen.h"
#include "startup/player_popups.h"
#include "startup/player_state.h"
#include "startup/scene_loader.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Stage = Redirar::IntroScreenBehaviour::Stage;

// What the script wants the keyboard to hold, for a window that reads it every frame.
class Forward : public engine::InputSource {
 public:
  // Only borrows the script: the runner owns this object through a unique_ptr, while the test
  // keeps `keys` and must outlive it.
  explicit Forward(engine::ScriptedInput& keys) : keys_(keys) {}
  void Poll(engine::InputState& state) override { keys_.Poll(state); }

 private:
  engine::ScriptedInput& keys_;
};

// Counts the distinct colours of a picture, as a test for a blank one. Each pixel is packed into
// one number, so 255, 128, 0 becomes 0xFF8000. A file that cannot be read counts 0, which fails
// the same check.
std::size_t Colours(const fs::path& png) {
  int w = 0, h = 0, n = 0;
  // The 3 asks for RGB whatever the file holds, so the loop steps by three and `n`, the file's own
  // channel count, is not used.
  unsigned char* pixels = stbi_load(png.string().c_str(), &w, &h, &n, 3);
  if (!pixels) return 0;
  std::set<std::uint32_t> colours;
  for (int i = 0; i < w * h; ++i)
    colours.insert((std::uint32_t{pixels[i * 3]} << 16) | (std::uint32_t{pixels[i * 3 + 1]} << 8) | pixels[i * 3 + 2]);
  stbi_image_free(pixels);
  return colours.size();
}

// Searches the text items collected for painting, not the widgets' fields, so a popup that is set
// up but not drawn does not pass. Part of an item's text is enough.
bool Drawn(engine::Engine& engine, const std::string& text) {
  for (const render::UiDrawItem& item : render::CollectUiDraws(engine))
    if (item.kind == render::UiDrawItem::Kind::Text && item.text.find(text) != std::string::npos) return true;
  return false;
}

TEST(IntroWindow, CountryNicknameAndLoadingScreenInTheWindow) {
  std::unique_ptr<GameWindow> window = GameWindow::Open({});
  if (!window) GTEST_SKIP() << "no display: run under xvfb-run";
  // Declared before the server and the engine, so it is destroyed after both: the server's
  // store.db lies in it.
  engine::test_support::TempDir data;
  engine::SetDataDirectory(data.path());
  // Started before the environment is filled in, because its port is read back from the running
  // process.
  Redirar::Server::Testing::ServerProcess server(REDIRAR_SERVER_BINARY,
                                                 "sqlite:" + (data.path() / "store.db").string(),
                                                 REDIRAR_CONTENT_DIR_FOR_SERVER);
  ::setenv("REDIRAR_SERVER_URL", "https://127.0.0.1", 1);
  ::setenv("REDIRAR_SERVER_PORT", std::to_string(server.port()).c_str(), 1);
  ::setenv("REDIRAR_API_USER", "game", 1);
  ::setenv("REDIRAR_API_PASSWORD", Redirar::Server::Testing::TestSecrets::kPassword, 1);
  ::setenv("REDIRAR_CA_FILE", Redirar::Server::Testing::Secrets().cert.c_str(), 1);
  ::setenv("REDIRAR_GAMES_SERVICE", "off", 1);

  engine::Engine engine;
  ConfigureServer();
  RegisterGameScenes(engine, {});
  Redirar::IntroSceneOptions options = DesktopIntroOptions(FirstScene());
  options.applicationVersion = "1.2.3";  // what the test server announces
  Redirar::RegisterIntroScene(engine, options);
  engine.LoadScene(Redirar::kIntroScene);
  Redirar::IntroScreenBehaviour* intro = Redirar::FindIntro(engine);
  // The script below uses this pointer in every step up to the nickname, so a missing intro ends
  // the test here.
  ASSERT_NE(intro, nullptr);

  const fs::path shots = fs::path(REDIRAR_TEST_BINARY_DIR) / "intro_window";
  // Cleared first, so a picture left by an earlier run cannot stand in for one that this run
  // failed to write.
  fs::remove_all(shots);
  fs::create_directories(shots);
  std::map<std::string, fs::path> taken;
  engine::ScriptedInput keys;
  int step = 0;
  std::uint64_t waitUntil = 0;
  std::uint32_t countrySelected = 0;
  bool countryText = false, nicknameText = false, hintText = false;
  fs::path pending;
  // The script is a chain of steps: 0, 10, 1, 2, 3, 4, 5, 6, and then 7, which is set in
  // screenshotNow. Keys are let go at the start of each call, so a press lasts one poll. After a
  // press at frame 100, waitUntil is 103: frames 101 and 102 only release, and frame 103 takes the
  // next step.
  keys.beforePoll = [&](engine::ScriptedInput& k) {
    k.ReleaseAll();
    const std::uint64_t frame = engine.time().frameCount;
    if (frame < waitUntil) return;
    // Both the stage and the open popup are awaited; until then the step stays 0 and no key is
    // pressed.
    if (step == 0 && intro->stage() == Stage::ChoosingCountry && intro->data.countrySelector->IsOpened()) {
      k.PressKey(engine::Key::RightArrow);  // the focus appears, on the first country
      step = 10;
      waitUntil = frame + 3;
    } else if (step == 10) {
      k.PressKey(engine::Key::RightArrow);  // and moves one to the right, the selection with it
      step = 1;
      waitUntil = frame + 3;
    } else if (step == 1) {
      // Read before Return confirms the choice, to be compared with the stored NationId at the
      // end.
      countrySelected = intro->data.countrySelector->Selected()->countryId;
      countryText = Drawn(engine, "Where do you race from?");
      // Only asks for the picture: screenshotNow picks the path up, and the two frames of waiting
      // leave time for that before Return answers the popup.
      pending = shots / "country.png";
      step = 2;
      waitUntil = frame + 2;
    } else if (step == 2) {
      k.PressKey(engine::Key::Return);
      step = 3;
      waitUntil = frame + 3;
    } else if (step == 3 && intro->data.nicknameSelector->IsOpened()) {
      k.TypeText("Xvfb Racer");
      step = 4;
      waitUntil = frame + 3;
    } else if (step == 4) {
      // Both the typed name and the popup's title must be on screen together.
      nicknameText = Drawn(engine, "Xvfb Racer") && Drawn(engine, "Choose your nickname");
      pending = shots / "nickname.png";
      step = 5;
      waitUntil = frame + 2;
    } else if (step == 5) {
      k.PressKey(engine::Key::Return);
      step = 6;
      waitUntil = frame + 3;
    }
  };
  WindowedOptions run;
  run.input = std::make_unique<Forward>(keys);
  // Ends the run if a step's condition never comes true; the expectations below then tell how far
  // it got.
  run.maxFrames = 3000;
  run.screenshotNow = [&]() -> fs::path {
    // The loading screen is up for a few frames only: picture the first one drawn.
    const Redirar::LoadingScreenBehaviour& loading = Redirar::SceneLoader::GetInstance().Screen();
    // Step 6 means both popups have been answered, so a loading screen seen earlier is not
    // pictured. Moving to 7 keeps this to one picture.
    if (step == 6 && loading.gameObject().ActiveInHierarchy()) {
      hintText = !loading.hint->text.empty();
      pending = shots / "loading.png";
      step = 7;
    }
    // An empty path means no picture this frame. The exchange empties `pending`, so each request
    // is handed out once.
    if (pending.empty()) return {};
    fs::path now = std::exchange(pending, {});
    // Keyed by the name without its extension: "country.png" is found below as "country".
    taken[now.stem().string()] = now;
    return now;
  };
  bool menuReached = false;
  // Once true it stays true, even if another scene is loaded afterwards.
  engine.sceneLoaded.Subscribe([&](const std::string& name) { menuReached = menuReached || name == FirstScene(); });
  // Stop once the main menu is up.
  struct StopWhenRacing : engine::InputSource {
    // Wraps the runner's own input source: it is polled first, as without the wrapper, and the
    // engine is asked to quit only after the menu has been reached. `engine` and `reached` point
    // at the test's locals, which outlive the run.
    std::unique_ptr<engine::InputSource> inner;
    engine::Engine* engine;
    bool* reached;
    void Poll(engine::InputState& state) override {
      inner->Poll(state);
      if (*reached) engine->Quit();
    }
  };
  run.wrapInput = [&](std::unique_ptr<engine::InputSource> inner) -> std::unique_ptr<engine::InputSource> {
    auto stop = std::make_unique<StopWhenRacing>();
    stop->inner = std::move(inner);
    stop->engine = &engine;
    stop->reached = &menuReached;
    return stop;
  };
  RunWindowed(engine, *window, std::move(run));

  EXPECT_TRUE(countryText);
  EXPECT_NE(countrySelected, 1u) << "the arrows moved the selection off the default";
  EXPECT_EQ(GameSettings::GetInstance().NationId, countrySelected);
  EXPECT_TRUE(nicknameText);
  EXPECT_TRUE(hintText);
  EXPECT_TRUE(menuReached);
  for (const char* shot : {"country", "nickname", "loading"}) {
    // Checked before the lookup below, since taken[shot] would insert an empty path for a missing
    // picture.
    ASSERT_TRUE(taken.contains(shot)) << shot;
    EXPECT_GT(Colours(taken[shot]), 8u) << shot << " looks blank";
  }
  ASSERT_NE(Kestrix::PlayerState::GetInstance(), nullptr);
  EXPECT_EQ(Kestrix::PlayerState::GetInstance()->GetNickname(), "Xvfb Racer");
  // Let go before the temporary directory is deleted at the end of the scope.
  engine::SetDataDirectory({});
}

}  // namespace
}  // namespace app
