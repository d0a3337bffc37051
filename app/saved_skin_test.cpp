// A look chosen on the customization screen lasts: signed in through the real start-up
// at the real server, the player paints the car body and leaves the screen, which saves
// it; a later start-up (a new engine, as a new launch) brings the look back from the
// server, and the car of the next race wears it. A player short of coins who says yes to
// the shop lands in the main menu's shop.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/game_scenes.h"
#include "app/sign_in.h"
#include "customizations/customization_interface.h"
#include "customizations/customizer_scene.h"
#include "customizations/part_preview.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/test_support.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "menus/menu_state_machine.h"
#include "widgets/popups.h"
#include "server/testing/server_process.h"
#include "startup/player_state.h"

namespace app {
namespace {

using Kestrix::Customizations::CustomizationDatabase;
using Kestrix::Customizations::CustomizationInterface;
using View = CustomizationInterface::View;

// Sets an environment variable for the life of a local object. Only the pointer to the name is
// kept, so the name must outlive the object, as the string literals passed here do. The destructor
// removes the variable and does not bring back an earlier value.
struct Environment {
  Environment(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
  ~Environment() { ::unsetenv(name_); }
  const char* name_;
};

// The options both tests and both launches register their scenes with; everything but the
// autopilot keeps its default.
GameScenesOptions Autopilot() {
  GameScenesOptions options;
  options.autopilot = true;
  return options;
}

// Runs frames of 1/60 s until `done` holds; the default 3000 frames come to 50 seconds of game
// time. `done` is asked before each frame, so a condition that already holds costs no frame, and
// once more for the result, so it must bear being called again after it has come true.
bool RunUntil(engine::Engine& engine, const std::function<bool()>& done, int frames = 3000) {
  for (int i = 0; i < frames && !done(); ++i) engine.Frame(1.0f / 60);
  return done();
}

TEST(SavedSkin, ComesBackOnTheNextStartUpAndInTheNextRace) {
  // Declared before the server, so it is destroyed after it: the server's store lies in this
  // directory.
  engine::test_support::TempDir data;
  engine::SetDataDirectory(data.path());
  Redirar::Server::Testing::ServerProcess server(REDIRAR_SERVER_BINARY, "sqlite:" + (data.path() / "store.db").string(),
                                                 REDIRAR_CONTENT_DIR_FOR_SERVER);
  // Set after the server is up, because its port is known only then, and held to the end of the
  // test, so both sign-ins reach the same server.
  Environment url("REDIRAR_SERVER_URL", "https://127.0.0.1"), port("REDIRAR_SERVER_PORT", std::to_string(server.port())),
      user("REDIRAR_API_USER", "game"), password("REDIRAR_API_PASSWORD", Redirar::Server::Testing::TestSecrets::kPassword),
      ca("REDIRAR_CA_FILE", Redirar::Server::Testing::Secrets().cert.string()), games("REDIRAR_GAMES_SERVICE", "off");
  const HeadlessSignInOptions options{"Painter", "FR", "1.2.3"};
  // A free look unlike a new player's: the three-colour decal Sprint, colour A in black.
  constexpr std::uint32_t kDecal = 9, kBlack = 14;
  {
    // Lives in a block of its own, so the first engine is gone before the second one is built.
    engine::Engine engine;
    RegisterGameScenes(engine, Autopilot());
    const SignedIn in = SignInHeadless(engine, options, Kestrix::Customizations::kCustomizerScene,
                                       Kestrix::Customizations::kCustomizerScene);
    ASSERT_TRUE(in.online) << in.note;
    auto* ui = engine.ActiveScene().FindComponent<CustomizationInterface>();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(RunUntil(engine, [&] { return ui->CurrentView() == View::Parts; }));
    // Were the decal already worn, finding it after the second launch would prove nothing.
    ASSERT_NE(Kestrix::PlayerState::GetInstance()->GetSkins().car_body.decal, kDecal);
    // Presses the bar's button of that name; false when there is none or it refuses the press. It
    // returns right after running the frames, so the loop does not go on over items those frames
    // may have replaced.
    auto press = [&](const std::string& name) {
      for (engine::Button* b : ui->bar->Items())
        if (b->gameObject().Name() == name && b->Press()) {
          for (int i = 0; i < 2; ++i) engine.Frame(1.0f / 60);  // the preview's texture arrives
          return true;
        }
      return false;
    };
    ASSERT_TRUE(press("Car body"));
    ASSERT_TRUE(press("Colors3"));
    ASSERT_TRUE(press("Sprint"));
    ASSERT_TRUE(ui->acceptButton->Press());  // owned: confirm
    ASSERT_TRUE(RunUntil(engine, [&] { return ui->CurrentView() == View::DecalColors; }));
    // The slot is chosen first, then the dye that goes into it.
    ASSERT_TRUE(press("color A"));
    ASSERT_TRUE(press("black"));
    ASSERT_TRUE(ui->acceptButton->Press());
    ASSERT_TRUE(RunUntil(engine, [&] { return ui->CurrentView() == View::DecalColors; }));
    // Back leads through the views one at a time. Each must be current before its button is
    // pressed, and the last press, on Parts, leaves the screen for the main menu.
    for (View at : {View::DecalColors, View::DecalPreview, View::ColorsCount, View::Parts}) {
      ASSERT_TRUE(RunUntil(engine, [&] { return ui->CurrentView() == at; })) << CustomizationInterface::ViewName(at);
      ASSERT_TRUE(ui->backButton->Press());
      engine.Frame(1.0f / 60);
    }
    ASSERT_TRUE(RunUntil(engine, [&] { return engine.ActiveScene().Name() == Redirar::kMainMenuScene; }));
  }
  // The next launch: nothing of the last one's memory, only what the server keeps.
  Kestrix::PlayerState::GetInstance()->SetSkins({});
  // The textures go along with the skins, so a picture left over from the first launch cannot pass
  // for the restored look.
  Kestrix::PlayerState::GetInstance()->GetSkinsTextures() = {};
  engine::Engine engine;
  RegisterGameScenes(engine, Autopilot());
  const SignedIn again = SignInHeadless(engine, options, "track-01", "track-01");
  ASSERT_TRUE(again.online) << again.note;
  const auto& skins = Kestrix::PlayerState::GetInstance()->GetSkins();
  EXPECT_EQ(skins.car_body.decal, kDecal);
  // Colour A sits at index 1, so the size is asserted before the list is indexed.
  ASSERT_GE(skins.car_body.colors.size(), 2u);
  EXPECT_EQ(skins.car_body.colors[1], kBlack);
  engine.Frame(1.0f / 60);
  engine::GameObject* car = engine.ActiveScene().Find("Redirar");
  ASSERT_NE(car, nullptr);
  const auto* body = Kestrix::Customizations::FindPart(*car, Kestrix::Customizations::Parts::CarBody);
  ASSERT_NE(body, nullptr);
  // The saved ids must have reached the car's material: decal 9 as its catalogue texture, dye 14
  // as the colour of that dye.
  EXPECT_EQ(body->material.decalTex, CustomizationDatabase::GetDecalTexture(kDecal));
  EXPECT_EQ(body->material.decalPrimaryColor, Kestrix::Customizations::ShippedCatalogue().dyes.GetById(kBlack)->color);
  engine::SetDataDirectory({});
}

TEST(CustomizerInTheGame, APlayerShortOfCoinsWhoChoosesTheShopLandsInIt) {
  engine::test_support::TempDir data;
  engine::SetDataDirectory(data.path());
  Redirar::Server::Testing::ServerProcess server(REDIRAR_SERVER_BINARY, "sqlite:" + (data.path() / "store.db").string(),
                                                 REDIRAR_CONTENT_DIR_FOR_SERVER);
  Environment url("REDIRAR_SERVER_URL", "https://127.0.0.1"), port("REDIRAR_SERVER_PORT", std::to_string(server.port())),
      user("REDIRAR_API_USER", "game"), password("REDIRAR_API_PASSWORD", Redirar::Server::Testing::TestSecrets::kPassword),
      ca("REDIRAR_CA_FILE", Redirar::Server::Testing::Secrets().cert.string()), games("REDIRAR_GAMES_SERVICE", "off");
  engine::Engine engine;
  RegisterGameScenes(engine, Autopilot());
  ASSERT_TRUE(SignInHeadless(engine, {"Saver", "FR", "1.2.3"}, Kestrix::Customizations::kCustomizerScene,
                             Kestrix::Customizations::kCustomizerScene)
                  .online);
  auto* ui = engine.ActiveScene().FindComponent<CustomizationInterface>();
  ASSERT_TRUE(RunUntil(engine, [&] { return ui->CurrentView() == View::Parts; }));
  for (const char* name : {"Car body", "Colors4", "Podium"}) {
    for (engine::Button* b : ui->bar->Items())
      if (b->gameObject().Name() == name) {
        ASSERT_TRUE(b->Press());
      }
    // The condition never holds, so exactly three frames run, letting the bar follow the press
    // before the next name is looked for.
    RunUntil(engine, [] { return false; }, 3);
  }
  ASSERT_TRUE(ui->acceptButton->Press());  // 1 000 coins a new player does not have
  // No frame runs in between: the press itself has to open the question.
  ASSERT_TRUE(ui->popups->confirm->IsOpened());
  ASSERT_TRUE(ui->popups->confirm->accept->Press());
  // The menu is looked up anew each time, since it is null until the scene with the menu has
  // replaced the customizer.
  ASSERT_TRUE(RunUntil(engine, [&] {
    const auto* menu = engine.ActiveScene().FindComponent<Redirar::MenuStateMachine>();
    return menu && menu->machine->IsInState("Shop");
  }));
  engine::SetDataDirectory({});
}

}  // namespace
}  // namespace app
