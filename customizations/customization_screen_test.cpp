// The customization screen against the real redirar-server on a loopback port: the
// player walks its views by pressing its buttons, previews on the display car, buys
// with coins through the confirmation, and leaves, which saves the skins. And the orbit
// camera's controls, in a scene of their own.
#include <gtest/gtest.h>

#include <chrono>

#include "api/test_support.h"
#include "api/api.h"
#include "api/date_time.h"
#include "api/intro_records.h"
#include "api/player_records.h"
#include "customizations/customization_interface.h"
#include "customizations/customizer_scene.h"
#include "customizations/orbit_controls.h"
#include "customizations/skins_loader.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/test_support.h"
#include "engine/input.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/graphic.h"
#include "widgets/popups.h"
#include "progress/game_settings.h"
#include "model/session.h"
#include "server/testing/server_process.h"
#include "startup/scene_loader.h"

namespace Kestrix::Customizations {
namespace {

using Redirar::Api;
using Redirar::Response;
using Redirar::Server::Testing::ServerProcess;
using View = CustomizationInterface::View;

class CustomizationScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetDataDirectory(dir_.path());
    GameSettings::GetInstance().SetDataDirectory(dir_.path());
    store_ = "sqlite:" + (Redirar::Server::Testing::Secrets().dir /
                          ("screen-" + std::to_string(Redirar::Server::Testing::FreePort()) + ".db"))
                             .string();
    server_ = std::make_unique<ServerProcess>(REDIRAR_SERVER_BINARY, store_, engine::ContentDirectory().string());
    Redirar::ApiSettings settings;
    settings.server = {"https://127.0.0.1", static_cast<std::uint32_t>(server_->port()), "test"};
    settings.User = "game";
    settings.Password = Redirar::Server::Testing::TestSecrets::kPassword;
    settings.CaFile = Redirar::Server::Testing::Secrets().cert.string();
    engine.RegisterScene("Empty", [](engine::Scene&) {});
    engine.RegisterScene(Redirar::kMainMenuScene, [](engine::Scene&) {});
    RegisterCustomizerScene(engine);
    engine.LoadScene("Empty");
    Api::GetInstance().Configure(settings);
    const Response created = Ask([](auto cb) { Api::GetInstance().CreateDeviceUser("dev-screen", "Paint", 5, {1}, cb); });
    ASSERT_EQ(created.code, 201) << created.body;
    const auto account = Redirar::Json::Read<Redirar::CreateUserResponseData>(created.body).value();
    user_ = account.id;
    Saves::Session::GetInstance().SetPlayerKey(account.key);
  }
  void TearDown() override {
    Saves::Session::GetInstance().SetPlayerKey("");
    engine::SetDataDirectory({});
  }

  void Grant(int coins) {
    std::string out;
    ASSERT_EQ(Redirar::Server::Testing::RunCommand(
                  REDIRAR_SERVER_BINARY,
                  {"admin", "grant-coins", std::to_string(user_), std::to_string(coins), "--reason", "test", "--store",
                   store_, "--content", engine::ContentDirectory().string()},
                  &out),
              0)
        << out;
  }
  Redirar::UserIntroResponseData Intro() {
    const Response r = Ask([this](auto cb) { Api::GetInstance().UserIntro(user_, Redirar::LocalDateTimeNow(), cb); });
    return Redirar::Json::Read<Redirar::UserIntroResponseData>(r.body).value_or(Redirar::UserIntroResponseData{});
  }
  // What the start-up leaves: the server's facts in the player state, its coins in the
  // profile (here `localCoins`, which may disagree with the server's).
  void StartUp(std::optional<std::uint32_t> localCoins = std::nullopt) {
    const auto intro = Intro();
    serverCoins_ = intro.coins;
    PlayerState& state = PlayerState::CreateFromServer("Paint", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, Trophies{},
                                                       intro.customizations.decals, intro.customizations.colors,
                                                       intro.customizations.addons, intro.skins, 0);
    LoadSkinTextures(state);
    Profile& profile = GameSettings::GetInstance().Profile();
    profile.wallet->SetCoins(localCoins.value_or(intro.coins));
    GameSettings::GetInstance().SaveProfile();
  }
  void Open() {
    engine.LoadScene(kCustomizerScene);
    ui = engine.ActiveScene().FindComponent<CustomizationInterface>(true);
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ui->CurrentView() == View::Parts; })) << CustomizationInterface::ViewName(ui->CurrentView());
  }

  Response Ask(const std::function<void(Api::Callback)>& send) {
    return Redirar::Testing::AskWhileRunning([this] { Frames(1); }, send);
  }
  bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
    return Redirar::Testing::RunFramesUntil([this] { Frames(1); }, done, seconds);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  // Presses the bar's item of that name and lets the preview's texture arrive.
  void Item(const std::string& name) {
    engine::Button* found = nullptr;
    for (engine::Button* b : ui->bar->Items())
      if (b->gameObject().Name() == name) found = b;
    ASSERT_NE(found, nullptr) << name << " on " << CustomizationInterface::ViewName(ui->CurrentView());
    ASSERT_TRUE(found->Press());
    Frames(2);
  }
  void Accept() {
    ASSERT_TRUE(ui->acceptButton->Press());
    Frames(1);
  }
  void Back() {
    ASSERT_TRUE(ui->backButton->Press());
    Frames(2);
  }
  Redirar::PopupsBehaviour& Popups() { return *ui->popups; }
  std::vector<std::string> ItemNames() const {
    std::vector<std::string> names;
    for (engine::Button* b : ui->bar->Items()) names.push_back(b->gameObject().Name());
    return names;
  }
  const SkinMaterial& Body() const { return FindPart(*ui->car, Parts::CarBody)->material; }
  Redirar::CustomizationFetcherResponseData ServerSkins() {
    const Response r = Ask([](auto cb) { Api::GetInstance().Skins(cb); });
    EXPECT_EQ(r.code, 200) << r.body;
    return Redirar::Json::Read<Redirar::CustomizationFetcherResponseData>(r.body).value_or(Redirar::CustomizationFetcherResponseData{});
  }

  engine::test_support::TempDir dir_;
  engine::Engine engine;
  std::unique_ptr<ServerProcess> server_;
  std::string store_;
  std::int32_t user_ = 0;
  std::uint32_t serverCoins_ = 0;
  CustomizationInterface* ui = nullptr;
};

TEST_F(CustomizationScreen, ADecalBoughtWithCoinsIsOwnedAfterTheServerSaysSoAndLeavingSavesTheLook) {
  Grant(500);
  StartUp();
  const std::uint32_t coins = serverCoins_;
  Open();
  EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Car body", "Wheels", "Helmet"}));
  Item("Car body");
  EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Colors2", "Colors3", "Colors4"}));
  Item("Colors2");
  ASSERT_EQ(ui->CurrentView(), View::DecalPreview);  // the decal the body wears, chosen and shown
  Item("Sprint");
  ASSERT_EQ(ui->CurrentView(), View::DecalPreview);
  EXPECT_EQ(Body().decalTex, CustomizationDatabase::GetDecalTexture(2));  // previewed before it is bought
  EXPECT_EQ(ui->acceptButtonText->text, "Buy for 150");
  EXPECT_TRUE(ui->acceptButtonIcon->ActiveSelf());
  Accept();
  ASSERT_TRUE(Popups().confirm->IsOpened());
  EXPECT_EQ(Popups().confirm->question->text, "Buy Sprint for 150 coins?");
  EXPECT_FALSE(PlayerState::GetInstance()->IsDecalUnlocked(2));  // nothing changes before the server answers
  Popups().confirm->accept->Press();
  ASSERT_TRUE(RunUntil([&] { return ui->CurrentView() == View::DecalColors; }));
  EXPECT_TRUE(PlayerState::GetInstance()->IsDecalUnlocked(2));
  EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), coins - 150);
  EXPECT_EQ(Intro().coins, coins - 150);
  // A decal with one decal colour: the main colour's and the colour A button, and the add-on's.
  EXPECT_EQ(ItemNames(), (std::vector<std::string>{"main color", "color A", "addons"}));

  // Colour A in black (owned by every player), confirmed, back on the colours.
  Item("color A");
  Item("black");
  Accept();
  EXPECT_EQ(ui->CurrentView(), View::DecalColors);
  EXPECT_EQ(Body().decalPrimaryColor, ShippedCatalogue().dyes.GetById(14)->color);
  EXPECT_EQ(ServerSkins().car_body.decal, 1u);  // not saved yet

  Back();
  Back();
  Back();
  ASSERT_EQ(ui->CurrentView(), View::Parts);
  Back();  // leaving saves, then the main menu loads
  ASSERT_TRUE(RunUntil([&] { return engine.ActiveScene().Name() == Redirar::kMainMenuScene; }));
  const auto saved = ServerSkins();
  EXPECT_EQ(saved.car_body.decal, 2u);
  EXPECT_EQ(saved.car_body.colors, (std::vector<std::uint32_t>{PlayerState::GetInstance()->GetSkins().car_body.colors[0], 14}));
  EXPECT_EQ(PlayerState::GetInstance()->GetSkins().car_body.decal, 2u);
  EXPECT_EQ(PlayerState::GetInstance()->GetSkinsTextures().carBody.decal, CustomizationDatabase::GetDecalTexture(2));
}

TEST_F(CustomizationScreen, TooFewCoinsOfferTheShopAndChangeNothing) {
  // Locally: 100 coins do not cover 150, so nothing is asked of the server. Then a device
  // that believes in 1 000 coins the server does not hold: the server's 402.
  struct Case {
    std::uint32_t localCoins;
    bool asksFirst;
  };
  for (const Case c : {Case{100, false}, Case{1000, true}}) {
    SCOPED_TRACE(c.localCoins);
    StartUp(c.localCoins);
    ASSERT_LT(serverCoins_, 150u);
    Open();
    Item("Car body");
    Item("Colors2");
    Item("Sprint");
    Accept();
    if (c.asksFirst) {
      ASSERT_TRUE(Popups().confirm->IsOpened());
      Popups().confirm->accept->Press();
    }
    ASSERT_TRUE(RunUntil([&] { return Popups().confirm->IsOpened() && !ui->loading->ActiveSelf(); }));
    EXPECT_EQ(Popups().confirm->question->text,
              "You don't have enough coins to purchase this customization.\nVisit the shop?");
    EXPECT_FALSE(PlayerState::GetInstance()->IsDecalUnlocked(2));
    EXPECT_EQ(GameSettings::GetInstance().Profile().wallet->GetCoins(), c.localCoins);
    EXPECT_EQ(Intro().coins, serverCoins_);
    EXPECT_EQ(ui->CurrentView(), View::DecalPreview);
    // Yes leads to the shop, in the main menu.
    Popups().confirm->accept->Press();
    ASSERT_TRUE(RunUntil([&] { return engine.ActiveScene().Name() == Redirar::kMainMenuScene; }));
  }
}

TEST_F(CustomizationScreen, PreviewsComeAndGoWithTheViewsAndTheCacheKeepsOneKind) {
  StartUp();
  Open();
  Item("Car body");
  Item("Colors2");
  const TexturePtr worn = Body().decalTex;
  ASSERT_NE(worn, nullptr);
  // A decal for sale, previewed, then back: the worn decal is shown again.
  Item("Apex");
  EXPECT_EQ(Body().decalTex, CustomizationDatabase::GetDecalTexture(3));
  EXPECT_EQ(ui->CachedType(), CachedTypes::CarDecalR);
  const std::size_t cached = ui->CacheSize();
  Back();
  EXPECT_EQ(Body().decalTex, worn);
  EXPECT_EQ(ui->CurrentView(), View::ColorsCount);
  // Another decal of the same group keeps the cache; one of another group empties it.
  Item("Colors2");
  Item("Slipstream");
  EXPECT_EQ(ui->CacheSize(), cached + 1);
  Back();
  Item("Colors3");
  ASSERT_EQ(ui->CurrentView(), View::Decals);  // the worn decal is not in this group
  // A tap on a decal whose texture is still loading, then on one already cached: the
  // late texture is kept under its own decal and never drawn over the one now shown.
  Item("Apex");
  EXPECT_EQ(ui->CachedType(), CachedTypes::CarDecalRG);
  ASSERT_EQ(ui->CacheSize(), 1u);
  for (const char* name : {"Classic", "Apex"})
    for (engine::Button* b : ui->bar->Items())
      if (b->gameObject().Name() == name) b->Press();
  Frames(3);
  EXPECT_EQ(ui->CacheSize(), 2u);
  EXPECT_EQ(Body().decalTex, CustomizationDatabase::GetDecalTexture(10));
  // An owned two-colour decal (Sprint of this group is free): three slots and the add-on.
  Item("Sprint");
  Accept();
  Frames(1);
  ASSERT_EQ(ui->CurrentView(), View::DecalColors);
  EXPECT_EQ(ItemNames(), (std::vector<std::string>{"main color", "color A", "color B", "addons"}));
}

TEST_F(CustomizationScreen, ASaveTheServerDoesNotTakeKeepsThePlayerOnTheScreen) {
  StartUp();
  Open();
  Item("Wheels");
  Item("Standard");
  Accept();
  ASSERT_EQ(ui->CurrentView(), View::DecalColors);
  ASSERT_TRUE(ui->PendingChanges());
  Back();
  Back();
  ASSERT_EQ(ui->CurrentView(), View::Parts);
  server_.reset();
  Back();
  ASSERT_TRUE(RunUntil([&] { return ui->errorPopup->IsOpened(); }));
  EXPECT_EQ(engine.ActiveScene().Name(), kCustomizerScene);
  EXPECT_FALSE(ui->loading->ActiveSelf());
  EXPECT_EQ(PlayerState::GetInstance()->GetSkinsTextures().wheels.decal, CustomizationDatabase::GetDecalTexture(27));
}

TEST_F(CustomizationScreen, KeysAloneWalkTheViews) {
  // Tab and the arrows move the focus, Return presses, Escape is back: the keyboard's
  // and a gamepad's way through the screen (the pad's A and B are Return and Escape).
  engine::Input input(engine, std::make_unique<engine::ScriptedInput>());
  auto& keys = static_cast<engine::ScriptedInput&>(input.Source());
  engine::FocusNavigator focus(engine);
  StartUp();
  Open();
  for (engine::Canvas* canvas : engine.ActiveScene().FindComponents<engine::Canvas>(true)) canvas->SetScreenSize({1280, 720});
  Frames(1);
  auto tap = [&](engine::Key key) {
    keys.TapKey(key);
    Frames(3);
  };
  tap(engine::Key::Tab);
  ASSERT_NE(focus.Focused(), nullptr);
  EXPECT_EQ(focus.Focused()->gameObject().Name(), "Car body");
  tap(engine::Key::RightArrow);
  EXPECT_EQ(focus.Focused()->gameObject().Name(), "Wheels");
  tap(engine::Key::Return);
  EXPECT_EQ(ui->CurrentPart(), Parts::Wheels);
  EXPECT_EQ(ui->CurrentView(), View::DecalPreview);  // the worn tyre pattern, chosen
  tap(engine::Key::Escape);
  EXPECT_EQ(ui->CurrentView(), View::Parts);
  EXPECT_EQ(FindPart(*ui->car, Parts::Wheels)->material.decalTex, CustomizationDatabase::GetDecalTexture(27));
}

TEST(OrbitControls, KeysWheelAndDragsOverTheCarTurnTheCameraButATapOnTheMenuDoesNot) {
  engine::Engine engine;
  engine.RegisterScene("Studio", [](engine::Scene& scene) {
    engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>().SetScreenSize({1280, 720});
    canvas.AddComponent<engine::RectTransform>().Stretch();
    engine::GameObject& back = scene.CreateObject("Back", &canvas);
    auto& rect = back.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.sizeDelta = {200, 60};
    back.AddComponent<engine::Image>();
    back.AddComponent<engine::Button>();
    engine::GameObject& car = scene.CreateObject("DisplayCar");
    engine::GameObject& eye = scene.CreateObject("Camera");
    auto& camera = eye.AddComponent<CameraMove>();
    camera.target = &car;
    camera.distance = 8;
    camera.minDistance = 4;
    camera.maxDistance = 11;
    eye.AddComponent<OrbitControls>(&camera);
  });
  engine::Input input(engine, std::make_unique<engine::ScriptedInput>());
  auto& keys = static_cast<engine::ScriptedInput&>(input.Source());
  engine.LoadScene("Studio");
  engine.Frame(1.0f / 60);
  CameraMove& camera = *engine.ActiveScene().FindComponent<CameraMove>();
  const float yaw = camera.Yaw();

  keys.PressKey(engine::Key::D);
  for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);
  keys.ReleaseKey(engine::Key::D);
  EXPECT_NEAR(camera.Yaw() - yaw, camera.xSpeed * 0.55f, 3.0f);  // a second's turn

  // A finger that went down on the menu's button presses it, and the car stays put.
  const float turned = camera.Yaw();
  keys.TouchAt(0, {100, 30});
  engine.Frame(1.0f / 60);
  keys.TouchAt(0, {400, 30});
  engine.Frame(1.0f / 60);
  keys.Lift(0);
  engine.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(camera.Yaw(), turned);
  // One that went down over the car turns it.
  keys.TouchAt(0, {600, 400});
  engine.Frame(1.0f / 60);
  keys.TouchAt(0, {500, 400});
  engine.Frame(1.0f / 60);
  keys.Lift(0);
  engine.Frame(1.0f / 60);
  EXPECT_LT(camera.Yaw(), turned);

  keys.SetAxis("Mouse ScrollWheel", 2);
  engine.Frame(1.0f / 60);
  keys.SetAxis("Mouse ScrollWheel", 0);
  EXPECT_LT(camera.distance, 8.0f);
}

}  // namespace
}  // namespace Kestrix::Customizations
