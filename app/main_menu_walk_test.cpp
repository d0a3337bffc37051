// Every screen of the main menu reached and left again, once with the keyboard only and
// once with the mouse only, as a player does: the keyboard through the focus (Tab, the
// arrows, Return) and Escape, the mouse through the pointer router's presses.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/pointer_router.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/event.h"
#include "engine/input.h"
#include "engine/state_machine.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "menus/main_menu_scene.h"
#include "menus/multiplayer_tile.h"
#include "widgets/popups.h"
#include "menus/sale_offers.h"
#include "progress/game_settings.h"
#include "startup/player_state.h"

namespace app {
namespace {

using engine::Key;

class MainMenuWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetDataDirectory(dir_.path());
    GameSettings::GetInstance().SetDataDirectory(dir_.path());
    // A silver time on the first track: the trophies that open multiplayer, not a level.
    SaveBest(50.0f);
    auto source = std::make_unique<engine::ScriptedInput>();
    keys = source.get();
    input = std::make_unique<engine::Input>(engine, std::move(source));
    focus = std::make_unique<engine::FocusNavigator>(engine);
    pointer = std::make_unique<PointerRouter>(engine);
    Redirar::RegisterMainMenuScene(engine, {});
    engine.LoadScene(Redirar::kMainMenuScene);
    Frames(3);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  // The stored best on track 01 (0: none), as races leave it.
  static void SaveBest(float seconds) {
    if (seconds <= 0) return GameSettings::GetInstance().Delete(Statistic("track-01").GetObjectId());
    Statistic best("track-01");
    best.RoundTime = seconds;
    GameSettings::GetInstance().save(best);
  }
  std::string Screen() {
    engine::GameObject* canvas = engine.ActiveScene().Find("MainMenuCanvas");
    return canvas ? canvas->GetComponent<engine::StateMachine>()->CurrentStateName() : "";
  }
  bool PopupOpen() {
    for (auto* p : engine.ActiveScene().FindComponents<Redirar::BasePopupBehaviour>(true))
      if (p->IsOpened()) return true;
    return false;
  }
  // A key pressed for one frame, let go, and a frame for the menu to follow.
  void Tap(Key key) {
    keys->TapKey(key);
    Frames(3);
  }
  std::string Focused() const {
    return focus->Focused() ? focus->Focused()->gameObject().Name() : "";
  }
  // Tab until the focus is on `name`, then Return.
  void KeyPress(const std::string& name) {
    for (int i = 0; i < 80 && Focused() != name; ++i) Tap(Key::Tab);
    ASSERT_EQ(Focused(), name) << "Tab never reached it on " << Screen();
    Tap(Key::Return);
  }
  // The top-most responding button of that name, as the pointer finds it.
  engine::Button* Pressable(const std::string& name) {
    for (engine::Button* b : engine.ActiveScene().FindComponents<engine::Button>()) {
      const auto* rect = b->gameObject().GetComponent<engine::RectTransform>();
      if (b->gameObject().Name() == name && rect && b->IsInteractable() &&
          engine::UiRaycast(engine, rect->ScreenRect().Center()).selectable == b)
        return b;
    }
    return nullptr;
  }
  void Click(const std::string& name) {
    engine::Button* b = Pressable(name);
    ASSERT_NE(b, nullptr) << "no \"" << name << "\" to click on " << Screen();
    ClickAt(b->gameObject().GetComponent<engine::RectTransform>()->ScreenRect().Center());
  }
  void ClickAt(engine::Vector2 at) {
    pointer->SetPointer(at, true);
    Frames(1);
    pointer->SetPointer(at, false);
    Frames(3);
  }

  engine::test_support::TempDir dir_;
  engine::Engine engine;
  engine::ScriptedInput* keys = nullptr;
  std::unique_ptr<engine::Input> input;
  std::unique_ptr<engine::FocusNavigator> focus;
  std::unique_ptr<PointerRouter> pointer;
};

// Each visit: the buttons pressed from the main menu, the screens they lead to in turn,
// and the screens that going back passes through on the way home.
struct Visit {
  std::vector<std::string> buttons;
  std::vector<std::string> screens;
  std::vector<std::string> backThrough;
};
const std::vector<Visit> kVisits{
    {{"Tile Race", "Difficulty1", "track-01"}, {"Race", "Tracks", "Track"}, {"Tracks", "Race", "MainMenu"}},
    {{"Tile Race", "Difficulty1", "track-02", "Leaderboard", "National", "World"},
     {"Race", "Tracks", "Track", "TrackLeaderboards", "LocalTrackLeaderboards", "TrackLeaderboards"},
     {"Track", "Tracks", "Race", "MainMenu"}},
    {{"Tile Options"}, {"Options"}, {"MainMenu"}},
    {{"Tile My profile"}, {"Profile"}, {"MainMenu"}},
    {{"Tile Rankings", "National", "World"}, {"Leaderboards", "LocalLeaderboards", "Leaderboards"}, {"MainMenu"}},
    {{"Trophies"}, {"Trophies"}, {"MainMenu"}},
    {{"Credits"}, {"Credits"}, {"MainMenu"}},
    {{"Shop"}, {"Shop"}, {"MainMenu"}},
    // Finding a room spends fuel at the server, so the walk stops before it.
    {{"Multiplayer"}, {"Multiplayer"}, {"MainMenu"}},
};

TEST_F(MainMenuWalk, EveryScreenAndBackWithTheKeyboardOnly) {
  ASSERT_EQ(Screen(), "MainMenu");
  // The arrows move between neighbouring tiles.
  KeyPress("Tile Race");
  ASSERT_EQ(Screen(), "Race");
  Tap(Key::Escape);
  ASSERT_EQ(Screen(), "MainMenu");
  for (int i = 0; i < 80 && Focused() != "Tile Race"; ++i) Tap(Key::Tab);
  Tap(Key::RightArrow);
  EXPECT_EQ(Focused(), "Tile Rankings");
  Tap(Key::DownArrow);
  EXPECT_EQ(Focused(), "Tile Options");

  for (const Visit& visit : kVisits) {
    for (std::size_t i = 0; i < visit.buttons.size(); ++i) {
      KeyPress(visit.buttons[i]);
      ASSERT_EQ(Screen(), visit.screens[i]) << "after " << visit.buttons[i];
    }
    for (const std::string& screen : visit.backThrough) {
      Tap(Key::Escape);
      ASSERT_EQ(Screen(), screen) << "going back from " << visit.screens.back();
    }
  }
  // The footer's Back is a button like any other.
  KeyPress("Tile Options");
  KeyPress("Back");
  EXPECT_EQ(Screen(), "MainMenu");

  // Back on the main menu asks before quitting; Escape answers no.
  Tap(Key::Escape);
  EXPECT_TRUE(PopupOpen());
  Tap(Key::Escape);
  EXPECT_FALSE(PopupOpen());
  EXPECT_EQ(Screen(), "MainMenu");
  EXPECT_FALSE(engine.QuitRequested());
  Tap(Key::Escape);
  Tap(Key::Return);
  EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(MainMenuWalk, EveryScreenAndBackWithTheMouseOnly) {
  for (const Visit& visit : kVisits) {
    for (std::size_t i = 0; i < visit.buttons.size(); ++i) {
      Click(visit.buttons[i]);
      ASSERT_EQ(Screen(), visit.screens[i]) << "after " << visit.buttons[i];
    }
    for (const std::string& screen : visit.backThrough) {
      Click("Back");
      ASSERT_EQ(Screen(), screen) << "going back from " << visit.screens.back();
    }
  }
  // A locked level and a locked track the coins do not cover offer the shop.
  Click("Tile Race");
  Click("Difficulty2");
  ASSERT_TRUE(PopupOpen());
  Click("Accept");
  EXPECT_EQ(Screen(), "Shop");
  Click("Back");
  Click("Tile Race");
  Click("Difficulty1");
  Click("track-03");
  ASSERT_EQ(Screen(), "Track") << "a locked track shows its detail first";
  Click("Start");
  ASSERT_TRUE(PopupOpen());
  Click("Accept");
  EXPECT_EQ(Screen(), "Shop");
  Click("Back");

  const engine::Vector2 race = Pressable("Tile Race")->gameObject().GetComponent<engine::RectTransform>()->ScreenRect().Center();
  Click("Tile Quit");
  ASSERT_TRUE(PopupOpen());
  ClickAt(race);  // the tile lies under the overlay: nothing happens
  EXPECT_EQ(Screen(), "MainMenu");
  Click("Decline");
  EXPECT_FALSE(PopupOpen());
  EXPECT_FALSE(engine.QuitRequested());
  Click("Tile Quit");
  Click("Accept");
  EXPECT_TRUE(engine.QuitRequested());
}

// The footer's multiplayer tile opens at its trophies; short of them it stays on the menu
// and says how many it takes. Trophies the server's tally holds without a stored time (an
// operator's grant) count too, and one the stored time also earns counts once.
TEST_F(MainMenuWalk, TheMultiplayerTileOpensOnlyAtItsTrophies) {
  struct Case {
    float best;  // on track 01
    const char* answer;  // the popup's text; "" when multiplayer opens
    std::optional<Trophies> server = std::nullopt;  // the start-up's tally from the server
  };
  engine::GameObject* button = engine.ActiveScene().Find("MainMenuCanvas/Footer/MultiplayerButtons/Multiplayer");
  ASSERT_NE(button, nullptr);
  const auto* tile = button->GetComponent<Redirar::MultiplayerTileBehaviour>();
  ASSERT_EQ(tile->trophyRequirement, 2) << "as authored in catalogue/multiplayer.json";
  const Trophies bronze({1, 0}, {}, {}, {}), silver({1, 1}, {1, 1}, {}, {});
  for (const Case& c : {Case{0, "Win 2 trophies to race in multiplayer rooms."},
                        Case{56.0f, "Win 2 trophies to race in multiplayer rooms. You have 1."}, Case{50.0f, ""},
                        Case{0, "", silver},
                        Case{56.0f, "Win 2 trophies to race in multiplayer rooms. You have 1.", bronze}}) {
    SaveBest(c.best);
    if (c.server)
      Kestrix::PlayerState::CreateFromServer("Granted", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, *c.server, {}, {}, {}, {}, 0);
    engine.LoadScene(Redirar::kMainMenuScene);
    Frames(3);
    button = engine.ActiveScene().Find("MainMenuCanvas/Footer/MultiplayerButtons/Multiplayer");
    const bool locked = *c.answer != 0;
    EXPECT_EQ(button->FindChild("Locked")->ActiveSelf(), locked) << c.best;
    EXPECT_EQ(button->FindChild("Locked/Trophies")->GetComponent<engine::Text>()->text, "2");
    Click("Multiplayer");
    EXPECT_EQ(Screen(), locked ? "MainMenu" : "Multiplayer") << c.best;
    Redirar::ErrorPopupBehaviour* info = nullptr;
    for (auto* popup : engine.ActiveScene().FindComponents<Redirar::ErrorPopupBehaviour>(true))
      if (popup->gameObject().Name() == "InfoPopup") info = popup;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->IsOpened(), locked) << c.best;
    if (locked) {
      EXPECT_EQ(info->message->text, c.answer);
      Click("Ok");
      EXPECT_FALSE(PopupOpen());
    }
  }
}

// An offer opens by itself over the menu a keyboard player is driving: the focus starts
// on "Not now", so the Return that carried the player through the screens never buys.
TEST_F(MainMenuWalk, AnOfferOpensWithTheFocusOnTheWayOut) {
  std::vector<std::string> pressed;
  engine::Subscriptions clicks;
  clicks.Add(engine::Selectable::AnyClicked(), [&](engine::Selectable& c) { pressed.push_back(c.gameObject().Name()); });
  Tap(Key::Tab);  // navigating with the keys
  ASSERT_FALSE(Focused().empty());
  struct Case {
    const char* offer;
    Redirar::BasePopupBehaviour* popup;
  };
  engine::Scene& menu = engine.ActiveScene();
  for (const Case& c : {Case{"sale", menu.FindComponent<Redirar::SalePopupBehaviour>(true)},
                        Case{"special offer", menu.FindComponent<Redirar::SpecialOfferPopupBehaviour>(true)}}) {
    ASSERT_NE(c.popup, nullptr) << c.offer;
    pressed.clear();
    c.popup->Open();
    Frames(2);
    EXPECT_EQ(Focused(), "Later") << c.offer;
    Tap(Key::Return);
    EXPECT_FALSE(c.popup->IsOpened()) << c.offer;
    EXPECT_EQ(pressed, std::vector<std::string>{"Later"}) << c.offer;
  }
}

}  // namespace
}  // namespace app
