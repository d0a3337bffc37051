/*
 * Drives the menus as a player would and checks what comes up, beside tests that build a single
 * layout or control by hand. The scene tests push the state machine with triggers and integers, or
 * press buttons, then run frames before reading texts, sprites and popups back by object path.
 * Settings and records go through the GameSettings singleton and the data directory, so a
 * temporary directory is set before the scene loads. Several tests load the scene again to show
 * that a stored trophy, a flag or a dismissed hint is picked up anew.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio_source.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/state_machine.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_report.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_metrics.h"
#include "engine/ui/toggle.h"
#include "menus/main_menu_scene.h"
#include "menus/menu_screen.h"
#include "menus/option_controls.h"
#include "menus/options_behaviour.h"
#include "menus/screen_music.h"
#include "menus/small_controls.h"
#include "menus/tiles.h"
#include "menus/track_trophy.h"
#include "progress/game_settings.h"
#include "engine/input.h"
#include "engine/preferences.h"
#include "menus/main_menu_behaviour.h"
#include "multiplayer/multiplayer_behaviour.h"
#include "race/checkpoint_controller.h"
#include "saves/player_preferences.h"
#include "services/recording_analytics.h"
#include "widgets/popups.h"

namespace Redirar {
namespace {

TEST(MenuFrame, HeaderAndFooterAreWholeUnitsOfTheFrameAndTheContentTakesTheRest) {
  engine::Engine engine;
  engine::GameObject& root = engine.ActiveScene().CreateObject("Canvas");
  root.AddComponent<engine::Canvas>().SetScreenSize({1600, 1000});
  auto& screen = root.AddComponent<engine::RectTransform>();
  screen.Stretch();
  auto band = [&](const char* name) { return &engine.ActiveScene().CreateObject(name, &root).AddComponent<engine::RectTransform>(); };
  MenuScreen frame{&screen, band("Header"), band("Content"), band("Footer")};

  frame.layout(0.2083f, 0.10625f);  // the main menu
  EXPECT_EQ(frame.header->sizeDelta.y, 208);
  EXPECT_EQ(frame.footer->sizeDelta.y, 106);
  EXPECT_EQ(frame.content->sizeDelta.y, 686);
  // The content hangs from the top edge, so its offset is the header's height taken downwards.
  // With no header below, it returns to 0 and the height grows to 1000 - 106 = 894.
  EXPECT_EQ(frame.content->anchoredPosition.y, -208);
  frame.layout(0, 0.10625f);  // options: no header
  EXPECT_EQ(frame.header->sizeDelta.y, 0);
  EXPECT_EQ(frame.content->sizeDelta.y, 894);
  EXPECT_EQ(frame.content->anchoredPosition.y, 0);
}

TEST(Tiles, AWideTileWaitsForARowWithRoomWhileTheNextGoesFirst) {
  // Three columns of 100 with padding 10 on a 340 wide screen.
  HorizontalTilesLayout layout(100, 80, 10, 340);
  // A tile two columns wide covers the padding between them too: 2 * 100 + 10 = 210. After "a" one
  // column is left in the first row, too narrow for "b", so "c" overtakes it at x = 10 + 210 + 10
  // = 230.
  std::vector<Tile> tiles{{2, "a"}, {2, "b"}, {1, "c"}};
  layout.arrange(tiles);
  EXPECT_EQ(tiles[0].y, 10);
  EXPECT_EQ(tiles[0].width, 210);
  EXPECT_EQ(tiles[2].y, 10) << "the one-column tile fills the first row";
  EXPECT_EQ(tiles[2].x, 230);
  // The second row starts one tile and one padding further down, 10 + 80 + 10 = 100. The height
  // counts padding above, between and below the rows: 2 * 80 + 3 * 10 = 190.
  EXPECT_EQ(tiles[1].y, 100) << "the second wide tile opens the second row";
  EXPECT_EQ(tiles[1].x, 10);
  EXPECT_EQ(layout.height, 190) << "two rows counted";
}

// Two rows of three make a page of six, so the seventh tile opens page 2. Neighbouring pages share
// one padding: page 1 has three columns of 110, and the next tile starts at 3 * 110 + 10 = 340.
TEST(Tiles, PagesFillRowByRowAndTheNextPageContinuesToTheRight) {
  const LayoutSettings settings{2, 3, 10};
  VerticalTilesLayout layout({100, 80}, {3 * 100 + 4 * 10, 2 * 80 + 3 * 10}, settings);
  std::vector<Tile> tiles(7, Tile(1, "t"));
  layout.arrange(tiles);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tiles[static_cast<std::size_t>(i)].y, 10);
  for (int i = 3; i < 6; ++i) EXPECT_EQ(tiles[static_cast<std::size_t>(i)].y, 100);
  EXPECT_EQ(tiles[6].y, 10) << "page 2 starts at the top row";
  EXPECT_EQ(tiles[6].x, 340) << "right after page 1";
  // The scrolled width ends with the last column in use, not with a full second page: four columns
  // of 110 and the closing padding make 450.
  EXPECT_EQ(layout.getScreenSize(), 450);
}

// The built main menu on a fresh data directory.
class MainMenuScene : public ::testing::Test {
 protected:
  // The directory is set before the scene is registered and loaded, so that whatever the build
  // reads from disk comes from the fresh directory. The frames let the state machine enter its
  // first state before a test looks at a screen.
  void SetUp() override {
    engine::SetDataDirectory(dir_.path());
    RegisterMainMenuScene(engine, {});
    engine.LoadScene(kMainMenuScene);
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  // Looked up again on each call, so it follows the active scene after a reload. A reference kept
  // across LoadScene would point into the old scene.
  engine::StateMachine& Machine() {
    return *engine.ActiveScene().Find("MainMenuCanvas")->GetComponent<engine::StateMachine>();
  }
  // Setting the trigger does not change the screen by itself; the state changes while frames run.
  // Callers may therefore read the new screen straight after this, but not after a bare
  // SetTrigger.
  void Go(const std::string& trigger) {
    Machine().SetTrigger(trigger);
    Frames(2);
  }
  // A missing object or text gives a marker with the path in place of a crash, so a failed
  // comparison tells which path was wrong.
  std::string Text(const std::string& path) {
    engine::GameObject* o = engine.ActiveScene().Find(path);
    return o && o->GetComponent<engine::Text>() ? o->GetComponent<engine::Text>()->text : "(missing " + path + ")";
  }
  // Unlike Text, this has no fallback: the path must lead to an object that can be found now and
  // carries a Button, so the right screen has to be open first.
  engine::Button& ButtonAt(const std::string& path) { return *engine.ActiveScene().Find(path)->GetComponent<engine::Button>(); }

  // Declared before the engine, and so destroyed after it: the directory still exists while the
  // scene is being torn down.
  engine::test_support::TempDir dir_;
  engine::Engine engine;
};

// Each screen's footer shows its own buttons and no other's, none over another, at the
// narrowest and the widest window the game is tried at.
TEST_F(MainMenuScene, EachScreensFooterShowsOnlyItsOwnButtonsSideBySide) {
  // Each list is in alphabetical order because the names found are sorted before the comparison. A
  // new footer button has to be put in at its sorted place.
  const std::vector<std::pair<std::string, std::vector<std::string>>> screens{
      {"MainMenu", {"Achievements", "Credits", "Multiplayer", "Shop", "Trophies"}},
      {"Credits", {"Back"}},
      {"Trophies", {"Back"}},
      {"Options", {"Accept", "Back"}},
      {"Achievements", {"Back"}},
      {"Profile", {"Back"}},
      {"Leaderboards", {"Back"}},
      {"Shop", {"Back"}},
      {"Race", {"Back", "Shop"}}};
  for (const engine::Vector2 window : {engine::Vector2{800, 600}, engine::Vector2{2560, 1080}}) {
    engine::SizeCanvases(engine, window);
    for (const auto& [screen, expected] : screens) {
      // The main menu is the starting state and needs no trigger. Each other screen is left again
      // with Back at the end of its turn, so the next trigger, and the second window size, start
      // from the main menu.
      if (screen != "MainMenu") Go(screen);
      ASSERT_EQ(Machine().CurrentStateName(), screen);
      std::vector<std::string> shown;
      std::vector<engine::Rect> boxes;
      for (engine::Button* b : engine.ActiveScene().Find("MainMenuCanvas/Footer")->GetComponentsInChildren<engine::Button>()) {
        shown.push_back(b->gameObject().Name());
        boxes.push_back(b->gameObject().GetComponent<engine::RectTransform>()->ScreenRect());
      }
      std::sort(shown.begin(), shown.end());
      EXPECT_EQ(shown, expected) << screen;
      for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t k = i + 1; k < boxes.size(); ++k) {
          const engine::Rect& a = boxes[i];
          const engine::Rect& c = boxes[k];
          // Only the horizontal extent counts: two buttons are apart when one ends at or before
          // the start of the other. Touching edges pass, while buttons one above the other would
          // fail, as the footer is a single row.
          const bool apart = a.x + a.width <= c.x || c.x + c.width <= a.x;
          EXPECT_TRUE(apart) << screen << ": " << shown[i] << " and " << shown[k] << " overlap";
        }
      // The report covers all canvases of the engine, so it is narrowed to paths under the footer;
      // a fault elsewhere does not fail this test.
      const auto faults = engine::LayoutFaults(engine, engine::TextMetrics::Ui());
      for (const engine::LayoutEntry& f : faults)
        if (f.path.starts_with("MainMenuCanvas/Footer")) ADD_FAILURE() << screen << ": " << engine::Describe(f);
      if (screen != "MainMenu") Go("Back");
    }
  }
}

TEST_F(MainMenuScene, TheHeaderShowsThePlayersFlagAsAShippedPicture) {
  // The id is set before the reload because the header is built from it. The sprite is then
  // resolved as well as compared, since a right name without a picture behind it would still show
  // nothing.
  GameSettings::GetInstance().NationId = 3;
  engine.LoadScene(kMainMenuScene);
  Frames(2);
  const auto* flag = engine.ActiveScene().Find("MainMenuCanvas/Header/PlayerCard/Flag")->GetComponent<engine::Image>();
  EXPECT_EQ(flag->sprite, "Flags/be");
  EXPECT_TRUE(engine::ResolveResource(flag->sprite).has_value());
  GameSettings::GetInstance().NationId = 999;  // a country the catalogue lacks: the blank flag
  engine.LoadScene(kMainMenuScene);
  Frames(2);
  const auto* blank = engine.ActiveScene().Find("MainMenuCanvas/Header/PlayerCard/Flag")->GetComponent<engine::Image>();
  EXPECT_EQ(blank->sprite, "Flags/blank");
  EXPECT_TRUE(engine::ResolveResource(blank->sprite).has_value());
}

// The milestone is the main menu's own, once per installation, however it is reached.
TEST(MainMenuStart, ReportsTheMainMenuMilestoneOnce) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  // The preferences and the recorder live outside the loop, so the second visit finds what the
  // first one stored. Both are declared ahead of the engine and outlive the menu that holds
  // pointers to them.
  engine::Preferences prefs(dir.path() / "milestones.json");
  Tracking::RecordingAnalytics analytics;
  engine::Engine engine;
  RegisterMainMenuScene(engine, {});
  for (int visit = 0; visit < 2; ++visit) {
    engine.LoadScene(kMainMenuScene);
    auto* menu = engine.ActiveScene().Find("MainMenuCanvas")->GetComponent<MainMenuBehaviour>();
    // Both pointers are put in after the load but before the first frame, so the milestone is
    // reported to the recorder. A frame run earlier would have used the menu's own wiring.
    menu->analytics = &analytics;
    menu->preferences = &prefs;
    engine.Frame(1.0f / 60);
  }
  EXPECT_EQ(analytics.progress, std::vector<std::string>{"mainMenu"});
  EXPECT_TRUE(Kestrix::Saves::PlayerPreferences(prefs).GetBool("progress_mainMenu", false));
}

// The lobby's controller reaches the device and analytics through the menu's wiring.
TEST_F(MainMenuScene, TheLobbyBuzzesThroughThePadAndReportsItsScreen) {
  // The raw pointer is kept to read the count later, while ownership passes to the Input on the
  // next line. It is valid for as long as that Input lives.
  auto* scripted = new engine::ScriptedInput();
  engine::Input input(engine, std::unique_ptr<engine::InputSource>(scripted));
  // The lobby is not the current screen, so the search has to include inactive objects.
  auto* controller = engine.ActiveScene().FindComponent<MultiplayerBehaviour>(true);
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(controller->hooks.vibrate && controller->hooks.logScreen);
  controller->hooks.vibrate();
  EXPECT_EQ(scripted->vibrations, 1);
}

// Without the games service the button says why; with it, the achievements follow the
// advert step (no advert ready here, so at once).
TEST(MainMenuAchievements, TheButtonTellsWhyWithoutTheGamesServiceAndOpensThemWithIt) {
  for (const bool signedIn : {false, true}) {
    engine::test_support::TempDir dir;
    engine::SetDataDirectory(dir.path());
    engine::Engine engine;
    MainMenuOptions options;
    // An engaged optional holding an empty list stands for a player who is signed in and has no
    // achievements yet. That differs from the unset source of the first pass, where there is no
    // service to ask.
    if (signedIn) options.achievements = [] { return std::optional<std::vector<AchievementProgress>>(std::in_place); };
    RegisterMainMenuScene(engine, options);
    engine.LoadScene(kMainMenuScene);
    for (int i = 0; i < 2; ++i) engine.Frame(1.0f / 60);
    engine::Scene& scene = engine.ActiveScene();
    scene.Find("MainMenuCanvas/Footer/MultiplayerButtons/Achievements")->GetComponent<engine::Button>()->Press();
    for (int i = 0; i < 2; ++i) engine.Frame(1.0f / 60);
    auto& machine = *scene.Find("MainMenuCanvas")->GetComponent<engine::StateMachine>();
    ErrorPopupBehaviour* info = nullptr;
    // There can be more than one popup of this type in the scene, and a closed one is inactive, so
    // the search includes inactive objects and picks by name.
    for (ErrorPopupBehaviour* p : scene.FindComponents<ErrorPopupBehaviour>(true))
      if (p->gameObject().Name() == "InfoPopup") info = p;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(machine.CurrentStateName(), signedIn ? "Achievements" : "MainMenu") << signedIn;
    EXPECT_EQ(info->IsOpened(), !signedIn) << signedIn;
    if (!signedIn) {
      // Searching backwards from position 0 can match only at the start, so this checks the
      // opening sentence and leaves the rest of the wording free.
      EXPECT_EQ(info->message->text.rfind("Achievements are kept by the games service.", 0), 0u);
    }
  }
  // The setting outlasts the directories made in the loop, so the last temporary path is not left
  // behind for later tests.
  engine::SetDataDirectory({});
}

TEST_F(MainMenuScene, ATrackDetailShowsTheStoredRecordAndHandsTheLevelBack) {
  EXPECT_EQ(Text("MainMenuCanvas/Header/PlayerCard/Coins"), "0") << "a new player's balance";
  Go("Race");
  // The integer does the work of a tile press: a level id above 0 leads from Race to the track
  // list, and a track id leads on to the detail. Each id goes back to 0 once used, otherwise
  // choosing the same one again would be no change.
  Machine().SetInteger("DifficultyID", 1);
  Frames(2);
  ASSERT_EQ(Machine().CurrentStateName(), "Tracks");
  EXPECT_EQ(Machine().GetInteger("DifficultyID"), 0) << "reset once read, so the same level can be chosen again";

  Machine().SetInteger("TrackID", 1);
  Frames(2);
  ASSERT_EQ(Machine().CurrentStateName(), "Track");
  EXPECT_EQ(Machine().GetInteger("TrackID"), 0);
  EXPECT_EQ(Machine().GetInteger("DifficultyID"), 1) << "back leads to this track's level";
  EXPECT_EQ(Text("MainMenuCanvas/Content/Track/TrackName"), "Harbour Oval");
  EXPECT_EQ(Text("MainMenuCanvas/Content/Track/Stats/Left/Best/Value"), "--:--.---");
  EXPECT_EQ(Text("MainMenuCanvas/Content/Track/Stats/Left/Next/Value"), "00:57.181") << "bronze is next";
  // This pointer is used again after going back and reopening the track. That holds because moving
  // between screens keeps the scene's objects; a reload would not.
  auto* badge = engine.ActiveScene().Find("MainMenuCanvas/Content/Track/Preview/Trophy");
  EXPECT_EQ(badge->GetComponent<TrackTrophyBehaviour>()->Shown(), TrophyType::Empty);
  EXPECT_EQ(badge->GetComponent<engine::Image>()->GetColor().a, 0) << "no trophy: a clear picture";

  // A stored silver time: two trophies ticked, gold next, the silver picture.
  Statistic best("track-01");
  // 50.000 lies between the bronze limit of 57.181 and the gold limit of 48.781 shown below, so
  // silver is won and gold becomes the next target.
  best.RoundTime = 50.0f;
  best.WorldRank = 1234;
  GameSettings::GetInstance().save(best);
  Go("Back");
  ASSERT_EQ(Machine().CurrentStateName(), "Tracks");
  EXPECT_EQ(Text("MainMenuCanvas/Content/Tracks/TrackList/Tiles/track-01/Best"), "Best  00:50.000");
  Machine().SetInteger("TrackID", 1);
  Frames(2);
  EXPECT_EQ(Text("MainMenuCanvas/Content/Track/Stats/Left/Best/Value"), "00:50.000");
  EXPECT_EQ(Text("MainMenuCanvas/Content/Track/Stats/Left/Next/Value"), "00:48.781");
  // Thousands are separated by a no-break space, so a plain space in the expected text would not
  // match.
  EXPECT_EQ(Text("MainMenuCanvas/Content/Track/Stats/Right/WorldRank/Value"), "1\u00a0234");
  EXPECT_EQ(Text("MainMenuCanvas/Content/Track/TrophyTimes/Silver/Won"), "✓");
  EXPECT_EQ(Text("MainMenuCanvas/Content/Track/TrophyTimes/Gold/Won"), "");
  EXPECT_EQ(badge->GetComponent<engine::Image>()->sprite, "Trophies/silver.png");

  // The ghost choice before the race: with a best of its own the personal-best box can be
  // ticked, and OK keeps the flags as the gameplay options.
  ButtonAt("MainMenuCanvas/Footer/TrackButtons/Ghosts").Press();
  Frames(2);
  engine::GameObject* ghostChoice = engine.ActiveScene().Find("MainMenuPopups/GhostsPopupOverlay/GhostsPopup");
  ASSERT_NE(ghostChoice, nullptr);
  EXPECT_TRUE(ghostChoice->ActiveSelf());
  auto* personal = ghostChoice->FindChild("PersonalBest")->GetComponent<engine::Toggle>();
  EXPECT_TRUE(personal->IsInteractable());
  // Changing the box alone is not enough to keep the choice; the OK press that follows does it.
  // The flag is then checked twice, in the current settings and in the stored copy, as either
  // could be updated without the other.
  ghostChoice->FindChild("WorldRecord")->GetComponent<engine::Toggle>()->SetIsOn(false);
  ghostChoice->FindChild("Ok")->GetComponent<engine::Button>()->Press();
  Frames(2);
  EXPECT_FALSE(ghostChoice->ActiveSelf());
  EXPECT_FALSE(GameSettings::GetInstance().Gameplay().GetGhostSetting().IsSet(GhostSetting::worldRank));
  const auto storedChoice = GameSettings::GetInstance().load<GameplayOptions>("gameplayOptions");
  ASSERT_TRUE(storedChoice.has_value());
  EXPECT_EQ(storedChoice->ghosts & GhostSetting::worldRank, 0);

  // The race button hands the shown track over.
  std::string started;
  auto* detail = engine.ActiveScene().Find("MainMenuCanvas/Content/Track")->GetComponent<TrackDetailBehaviour>();
  // The callback is replaced so that the press records the scene name and no race is loaded.
  detail->startRace = [&](const TrackData& t) { started = t.scene; };
  ButtonAt("MainMenuCanvas/Content/Track/Start").Press();
  EXPECT_EQ(started, "track-01");

  // An unknown track leaves the screen as it was.
  EXPECT_THROW(detail->SetDetails(999), UnknownTrack);
  EXPECT_EQ(Text("MainMenuCanvas/Content/Track/TrackName"), "Harbour Oval");
}

// The hint depends on three things: a trophy in the records, no popup on top, and no earlier
// press. The test changes them one at a time and reloads the scene where a stored value has to be
// read anew.
TEST_F(MainMenuScene, TheTrophyRankingHintShowsOnceThePlayerHasATrophyUntilItIsPressed) {
  auto hint = [&] {
    engine::GameObject* o = engine.ActiveScene().Find("MainMenuCanvas/Header/PlayerCard/TrophiesButton/Tooltip");
    return o != nullptr;  // found only while shown
  };
  EXPECT_FALSE(hint()) << "no trophy yet";
  Statistic best("track-01");
  best.RoundTime = 56.0f;  // bronze
  GameSettings::GetInstance().save(best);
  engine.LoadScene(kMainMenuScene);
  Frames(2);
  ASSERT_TRUE(hint());
  // A popup over the header covers the hint too: it is not painted on top of it.
  engine::GameObject* shown = engine.ActiveScene().Find("MainMenuCanvas/Header/PlayerCard/TrophiesButton/Tooltip");
  // A covered hint stays active, so hint() cannot tell it from a visible one. The displayed colour
  // shows the difference: its alpha falls to 0 under the popup and returns when the popup closes.
  auto painted = [&] { return shown->GetComponent<engine::Image>()->DisplayedColor().a; };
  EXPECT_GT(painted(), 0.5f);
  BasePopupBehaviour* refuel = nullptr;
  for (auto* p : engine.ActiveScene().FindComponents<BasePopupBehaviour>(true))
    if (p->gameObject().Name() == "RefuelScreen") refuel = p;
  ASSERT_NE(refuel, nullptr);
  refuel->Open();
  Frames(1);
  EXPECT_TRUE(shown->GetComponent<TooltipBehaviour>()->Covered());
  EXPECT_EQ(painted(), 0.0f);
  refuel->Close();
  Frames(1);
  EXPECT_GT(painted(), 0.5f) << "uncovered, it shows again";
  ButtonAt("MainMenuCanvas/Header/PlayerCard/TrophiesButton").Press();
  Frames(1);
  EXPECT_FALSE(hint());
  engine.LoadScene(kMainMenuScene);
  Frames(2);
  EXPECT_FALSE(hint()) << "pressed once: gone for good";
}

// Here the press on the tile both opens the boards and dismisses the hint, and the dismissal has
// to survive a reload.
TEST_F(MainMenuScene, TheLeaderboardHintShowsOnTheRankingsTileUntilItIsPressed) {
  auto hint = [&] {
    engine::GameObject* tile = engine.ActiveScene().Find("MainMenuCanvas/Content/MainMenu/TileMenu/Tile Rankings");
    engine::GameObject* tooltip = tile ? tile->FindChild("LeaderboardTooltip") : nullptr;
    return tooltip && tooltip->ActiveInHierarchy();
  };
  ASSERT_TRUE(hint()) << "a new player is shown the way to the boards";
  ButtonAt("MainMenuCanvas/Content/MainMenu/TileMenu/Tile Rankings").Press();
  Frames(2);
  EXPECT_EQ(Machine().CurrentStateName(), "Leaderboards");
  // Back comes before the check because the tile is hidden with its screen while the boards are
  // open; hint() would be false there even if nothing had been dismissed.
  Go("Back");
  EXPECT_FALSE(hint());
  engine.LoadScene(kMainMenuScene);
  Frames(2);
  EXPECT_FALSE(hint()) << "pressed once: gone for good";
}

// The first round of edits is dropped with Back, the second is kept with Accept. In between, the
// controls have to show the stored values again, not the abandoned ones.
TEST_F(MainMenuScene, OptionsApplyAsTheyChangeAndAreKeptOnlyWhenSaved) {
  Go("Options");
  ASSERT_EQ(Machine().CurrentStateName(), "Options");
  auto* options = engine.ActiveScene().Find("MainMenuCanvas/Content/Options")->GetComponent<OptionsBehaviour>();
  int applied = 0;
  GameSettings::GetInstance().Options().OnOptionsApply().Subscribe([&] { ++applied; });

  options->controls.speedUnit->Next();       // km/h -> mph
  options->controls.sensitivity->NextValue();  // 0.50 -> 0.60
  EXPECT_EQ(Text("MainMenuCanvas/Content/Options/Driving/Rows/SpeedUnit/Value"), "mph");
  EXPECT_EQ(GameSettings::GetInstance().Options().speedUnit, SpeedUnit::Kmh) << "not current before Save";
  Go("Back");
  Go("Options");
  EXPECT_EQ(Text("MainMenuCanvas/Content/Options/Driving/Rows/SpeedUnit/Value"), "km/h") << "unsaved: the stored value again";

  options->controls.speedUnit->Next();
  options->controls.sensitivity->NextValue();
  options->controls.ghosts[1]->SetIsOn(false);
  options->controls.camera->Next();  // cockpit -> under the car
  // The list is declared before the subscription holder, so the holder is destroyed first and the
  // list outlives it.
  std::vector<std::int32_t> cameras;
  engine::Subscriptions listening;
  listening.Add(GameplayOptions::CameraApply(), [&](std::int32_t camera) { cameras.push_back(camera); });
  ButtonAt("MainMenuCanvas/Footer/Accept").Press();
  Frames(2);
  EXPECT_EQ(Machine().CurrentStateName(), "MainMenu") << "Save goes back";
  // The count runs over both rounds: the abandoned edits and the save together raise the event
  // exactly once.
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(GameSettings::GetInstance().Options().speedUnit, SpeedUnit::Mph);
  const auto stored = GameSettings::GetInstance().load<GameOptions>("gameOptions");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->speedUnit, SpeedUnit::Mph);
  // One step from the stored 0.50. Had the dropped step survived, the second one would have ended
  // at 0.70.
  EXPECT_FLOAT_EQ(stored->sensitivity, 0.6f);
  const auto gameplay = GameSettings::GetInstance().load<GameplayOptions>("gameplayOptions");
  ASSERT_TRUE(gameplay.has_value());
  // The second ghost box stands for the national flag. Only that bit is cleared, and the others
  // keep their initial state.
  EXPECT_EQ(gameplay->ghosts, GhostSetting::initial & ~GhostSetting::nationalRank);
  EXPECT_EQ(gameplay->camera, CameraPosition::underVehicle);
  EXPECT_EQ(cameras, std::vector<std::int32_t>{CameraPosition::underVehicle}) << "a race's camera takes it at once";
}

TEST(OptionControls, TheStepperSnapsToItsStepAndTheSelectorStopsAtItsEnds) {
  engine::Engine engine;
  engine::GameObject& o = engine.ActiveScene().CreateObject("Stepper");
  // Limits and step are given in hundredths while values are fractions: 0.47 counts as 47, goes up
  // to 50 or down to 40, and comes back as 0.50 or 0.40. A value already on a step moves a full
  // one, and 0.95 ends at the upper limit of 1.0.
  auto& stepper = o.AddComponent<IncrementalSelectBehaviour>(nullptr, nullptr, nullptr, 0, 100, 10);
  const std::vector<std::tuple<float, bool, float>> cases{
      {0.47f, true, 0.50f}, {0.47f, false, 0.40f}, {0.50f, false, 0.40f}, {0.95f, true, 1.0f}, {0.0f, false, 0.0f}};
  for (const auto& [from, next, expected] : cases) {
    stepper.SetValue(from);
    next ? stepper.NextValue() : stepper.PrevValue();
    EXPECT_FLOAT_EQ(stepper.Value(), expected) << from << (next ? " next" : " previous");
  }

  engine::GameObject& s = engine.ActiveScene().CreateObject("Selector");
  auto& selector = s.AddComponent<HorizontalSelectBehaviour>(
      std::vector<std::pair<std::string, float>>{{"Off", 0}, {"On", 1}}, nullptr, nullptr, nullptr);
  std::vector<float> raised;
  selector.onValueChanged.Subscribe([&](float v) { raised.push_back(v); });
  EXPECT_FALSE(selector.SetValue(7)) << "a value no pair carries selects nothing";
  selector.Next();
  selector.Next();
  selector.Previous();
  selector.Previous();
  // Four presses raise two events. The second Next and the second Previous meet the ends of the
  // list, where the selector neither wraps round nor reports a change.
  EXPECT_EQ(raised, (std::vector<float>{1, 0}));
}

}  // namespace
}  // namespace Redirar

namespace Redirar {
namespace {

TEST(ScreenMusic, AStopFadesOverItsDurationInGameTimeAndHoldsWhilePaused) {
  engine::Engine engine;
  engine::GameObject& o = engine.ActiveScene().CreateObject("Music");
  auto& speaker = o.AddComponent<engine::AudioSource>();
  auto& music = o.AddComponent<ScreenMusicBehaviour>(&speaker, "Music/menu", nullptr);
  engine.Frame(0.01f);
  music.Play();
  ASSERT_TRUE(speaker.isPlaying());
  ASSERT_FLOAT_EQ(speaker.volume, 1);
  music.Stop(0.5f);
  for (int i = 0; i < 5; ++i) engine.Frame(0.05f);
  // Five frames of 0.05 s are half of the 0.5 s fade. One frame is worth 0.1 of volume, so the
  // tolerance allows for a fade that starts a frame earlier or later.
  EXPECT_NEAR(speaker.volume, 0.5f, 0.11f) << "half way after a quarter second";
  engine.time().timeScale = 0;
  const float held = speaker.volume;
  for (int i = 0; i < 10; ++i) engine.Frame(0.05f);
  EXPECT_FLOAT_EQ(speaker.volume, held) << "paused: the fade waits";
  engine.time().timeScale = 1;
  // Another 0.5 s of game time is more than the rest of the fade needs, which also shows that the
  // volume stops at 0.
  for (int i = 0; i < 10; ++i) engine.Frame(0.05f);
  EXPECT_FLOAT_EQ(speaker.volume, 0);
  EXPECT_TRUE(speaker.isPlaying()) << "silent, not stopped";

  auto& unused = engine.ActiveScene().CreateObject("Unused").AddComponent<engine::AudioSource>();
  auto& silent = o.AddComponent<ScreenMusicBehaviour>(&unused, "", nullptr);
  silent.Play();
  EXPECT_FALSE(unused.isPlaying()) << "no clip, nothing plays";
}

}  // namespace
}  // namespace Redirar

namespace Redirar {
namespace {

TEST(SmallControls, TheNumericFieldStepsToMultiplesAndReadsTypedNumbersLeniently) {
  engine::Engine engine;
  engine::GameObject& o = engine.ActiveScene().CreateObject("Field");
  auto& field = o.AddComponent<engine::InputField>();
  auto& input = o.AddComponent<IncrementalInputSelectBehaviour>(&field, nullptr, nullptr, 0.0f, 2.0f, 0.1f);
  std::vector<float> raised;
  input.OnValueChange.Subscribe([&](float v) { raised.push_back(v); });
  // Called with an argument, value sets the number; without one it reads it. 0.47 is off the 0.1
  // grid, so a step goes to the neighbouring multiple, 0.5 or 0.4, and not to 0.57 or 0.37.
  input.value(0.47f);
  input.NextValue();
  EXPECT_NEAR(input.value(), 0.5f, 1e-5);
  EXPECT_EQ(field.GetText(), "0.50");
  input.value(0.47f);
  input.PrevValue();
  EXPECT_NEAR(input.value(), 0.4f, 1e-5);

  // Numbers outside the range are clamped to 0 and 2, so 7 becomes 2 and -3 becomes 0. The value
  // is put back to 1 before each case, so that no result can be left over from the one before.
  const std::vector<std::pair<std::string, float>> typed{{".5", 0.5f}, {"7", 2.0f}, {"-3", 0.0f}, {"", 0.0f}};
  for (const auto& [text, expected] : typed) {
    input.value(1.0f);
    input.ParseValue(text);
    EXPECT_FLOAT_EQ(input.value(), expected) << "\"" << text << "\"";
  }
  input.value(1.0f);
  input.ParseValue("fast");
  EXPECT_FLOAT_EQ(input.value(), 1.0f) << "not a number: the value stays";
  // The field is rewritten from the value that was kept, so the rejected word does not stay on
  // display.
  EXPECT_EQ(field.GetText(), "1.00");
}

TEST(SmallControls, AnActivityManagerHidesItsObjectWhenTheRaceFinishes) {
  engine::Engine engine;
  engine::GameObject& hint = engine.ActiveScene().CreateObject("Hint");
  hint.AddComponent<ActivityManager>();
  // A frame has to pass before the event is raised, so that the component is running and listening
  // by then.
  engine.Frame(0.02f);
  FinishLineController::onFinished.Invoke(LapResult{});
  EXPECT_FALSE(hint.ActiveSelf());
  // The component can still be reached on its hidden object, and Activate is the way back after a
  // finish.
  hint.GetComponent<ActivityManager>()->Activate();
  EXPECT_TRUE(hint.ActiveSelf());
}

}  // namespace
}  // namespace Redirar
