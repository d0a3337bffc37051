/*
 * The builder assembles the whole menu in one pass: catalogues and player first, then canvas,
 * header, content screens and footer, then popups, and last the controller and the handlers that
 * join them. Most parts are made by their own builders and return pointers or references, which
 * are wired together here. Data flows from the player components into the screens, while presses
 * go through MenuStateMachine or open a popup. The order matters, because later parts take the
 * addresses of earlier ones and the controller collects the content's children when it is made.
 */
#include "menus/main_menu_scene.h"

#include <spdlog/spdlog.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "economy/daily_bonus.h"
#include "economy/free_coins.h"
#include "economy/unlocks.h"
#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "fuel/fuel_consumption_in_race.h"
#include "fuel/fuel_gate.h"
#include "fuel/fuel_header_button.h"
#include "fuel/fuel_source_list.h"
#include "fuel/refuel.h"
#include "ghosts/ghosts_popup.h"
#include "menus/achievement_toast.h"
#include "menus/achievements_screen.h"
#include "menus/trophies_positions_popup.h"
#include "menus/credits_screen.h"
#include "menus/difficulty_tiles.h"
#include "menus/free_coins_button.h"
#include "menus/fuel_popup_tutorial.h"
#include "menus/lap_choices.h"
#include "menus/track_replays.h"
#include "menus/leaderboards_screen.h"
#include "menus/main_menu_behaviour.h"
#include "menus/main_screen.h"
#include "menus/menu_footer.h"
#include "menus/menu_header.h"
#include "menus/menu_screen_states.h"
#include "menus/menu_sounds.h"
#include "menus/menu_state_machine.h"
#include "menus/multiplayer_screens.h"
#include "menus/multiplayer_tile.h"
#include "menus/options_behaviour.h"
#include "menus/options_screen.h"
#include "menus/profile_screen.h"
#include "menus/rate_our_game.h"
#include "menus/refuel_screen.h"
#include "menus/screen_music.h"
#include "menus/shop_screen.h"
#include "menus/tile_menu.h"
#include "menus/tiles_screen.h"
#include "menus/track_detail_screen.h"
#include "menus/trophies_button.h"
#include "menus/trophies_screen.h"
#include "model/nationalities.h"
#include "progress/game_settings.h"
#include "startup/benchmark_behaviour.h"
#include "startup/initialized_settings_popup.h"
#include "startup/player_behaviour.h"
#include "startup/player_state.h"
#include "widgets/menu_style.h"
#include "widgets/popup_builders.h"
#include "widgets/popups.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

namespace {

// The header's height in reference pixels; toasts sit below it.
constexpr float kHeaderHeight = 150;

// The local static makes the registration run once per process, before the first load of the
// asset, however often the menu scene is built.
std::shared_ptr<const engine::StateMachineAsset> MenuAsset() {
  static const bool registered = [] {
    RegisterMenuStates(engine::StateObjectRegistry::Default());
    RegisterMusicStates(engine::StateObjectRegistry::Default());
    return true;
  }();
  (void)registered;
  return engine::StateMachineAsset::LoadResource("state_machines/main_menu.json");
}

// Reading the fee cannot stop the menu from building. A missing file makes the parse throw, and so
// does a value of the wrong type; both end in the catch with 1. A valid file without "entryFee"
// also gives 1, but without the warning.
std::uint32_t EntryFee() {
  try {
    std::ifstream in(CatalogueDirectory() / "fuel.json");
    return nlohmann::json::parse(in).value("entryFee", 1u);
  } catch (const std::exception& e) {
    spdlog::warn("Fuel catalogue: {}; the entry fee shows as 1", e.what());
    return 1;
  }
}

}  // namespace

void BuildMainMenuScene(engine::Scene& scene, const MainMenuOptions& options) {
  // The lists come first because the player, the boards and the room screens below are given their
  // addresses.
  engine::GameObject& catalogue = scene.CreateObject("Catalogue");
  auto& tracks = catalogue.AddComponent<TracksListBehaviour>(ShippedTracks());
  auto& difficulties = catalogue.AddComponent<DifficultiesBehaviour>(ShippedDifficulties());
  // The player as the start-up left them: the stored profile and the server's facts.
  NationalitiesCatalogue countries;
  // On failure countries stays as default-constructed, and the nationalities component is still
  // created, so the code below can take its address either way.
  try {
    countries = ShippedNationalities();
  } catch (const std::exception& e) {
    spdlog::warn("Nationalities: {}; the profile shows no country", e.what());
  }
  auto& nationalities = catalogue.AddComponent<NationalitiesListBehaviour>(
      countries.nationalities, countries.defaultNationalityId, countries.blankNationalityFlag);
  engine::GameObject& playerObject = scene.CreateObject("Player");
  auto& playerBehaviour = playerObject.AddComponent<PlayerBehaviour>(&nationalities, &tracks);
  // Facts supplied by the caller replace the default source completely. The default reads the
  // player behaviour each time it is called, so a changed nickname or unlock appears without
  // rebuilding the scene.
  std::function<MenuPlayerFacts()> facts = options.facts;
  if (!facts)
    facts = [&playerBehaviour] {
      const PlayerBehaviour& p = playerBehaviour;
      MenuPlayerFacts f;
      f.nickname = p.nickname();
      f.flag = p.nationalities ? p.nationalities->getFlag(p.nationalityId) : "";
      // An unknown nationality leaves only the country empty; the unlocked tracks and difficulties
      // after it are still filled in.
      try {
        f.country = p.GetNationality().name;
      } catch (const UnknownNationality&) {
      }
      f.unlockedTracks = p.unlockedTracks();
      if (p.playerState) f.unlockedDifficulties = p.playerState->GetUnlockedDifficulties();
      return f;
    };
  auto& player = playerObject.AddComponent<MenuPlayer>(&tracks, &difficulties, facts);

  engine::GameObject& root = scene.CreateObject("MainMenuCanvas");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.scaler = engine::CanvasScaler::Fitting({1280, 720});
  root.AddComponent<engine::RectTransform>().Stretch();
  auto& machine = root.AddComponent<engine::StateMachine>(MenuAsset());

  engine::Image& background = Panel(scene, root, "Background", kBackground, 0);
  (void)background;
  engine::GameObject& header = scene.CreateObject("Header", &root);
  Place(header, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kHeaderHeight});
  engine::GameObject& content = scene.CreateObject("Content", &root);
  // The three bands share the 720 units of reference height: 150 for the header and 76 for the
  // footer leave 494 for the content. Changing one height means changing this number too. The
  // content hangs from the top edge, moved down by the header's height.
  Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, -kHeaderHeight}, {0, 494});
  engine::GameObject& footer = scene.CreateObject("Footer", &root);
  Place(footer, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 76});

  // Both are assigned further down. The handlers copy these pointers by value, so a handler
  // written before the assignment would keep null.
  MenuStateMachine* menu = nullptr;
  MainMenuBehaviour* mainMenu = nullptr;
  const MenuHeader top = BuildMenuHeader(scene, header);
  engine::Button* trophiesButton = top.trophiesButton;

  // Content screens, named as the states' content names.
  auto screen = [&](const std::string& name) -> engine::GameObject& {
    // Screens start inactive and are direct children of content, which is where the controller
    // looks for them. The name given here is what ties a screen to its state.
    engine::GameObject& s = Node(scene, content, name);
    s.SetActive(false);
    return s;
  };
  engine::GameObject& mainScreen = screen("MainMenu");
  engine::GameObject& raceScreen = screen("Race");
  engine::GameObject& tracksScreen = screen("Tracks");
  engine::GameObject& trackScreen = screen("Track");
  engine::GameObject& trophiesScreen = screen("Trophies");
  engine::GameObject& optionsScreen = screen("Options");
  engine::GameObject& creditsScreen = screen("Credits");
  engine::GameObject& achievementsScreen = screen("Achievements");
  engine::GameObject& profileScreen = screen("Profile");
  engine::GameObject& leaderboardsScreen = screen("Leaderboards");
  engine::GameObject& shopScreen = screen("Shop");
  engine::GameObject& multiplayerScreen = screen("Multiplayer");
  engine::GameObject& lobbyScreen = screen("MultiplayerLobby");

  // The footer.
  const MenuFooter bottom = BuildMenuFooter(scene, footer, player);
  // The footer builder must fill these pointers, since they are dereferenced at once and the
  // references are used until the end of this function.
  engine::Button& back = *bottom.back;
  engine::Button& accept = *bottom.accept;
  engine::GameObject& socials = *bottom.socials;
  engine::Button& credits = *bottom.credits;
  engine::Button& cabinetButton = *bottom.trophies;
  engine::GameObject& trackButtons = *bottom.trackButtons;
  engine::Button& leaderboard = *bottom.leaderboard;
  engine::Button& ghosts = *bottom.ghosts;
  engine::GameObject& multiplayerButtons = *bottom.multiplayerButtons;
  engine::Button& multiplayer = *bottom.multiplayer;
  MultiplayerTileBehaviour& multiplayerTile = *bottom.multiplayerTile;
  engine::Button& achievements = *bottom.achievements;
  engine::GameObject& shopButtons = *bottom.shopButtons;
  engine::Button& shop = *bottom.shop;

  // The screens, each from its own builder; what they need of each other joins below.
  MenuBehaviour& tileMenu = BuildMainScreen(scene, mainScreen, playerBehaviour);
  engine::RectTransform& levelTiles = BuildTilesScreen(scene, raceScreen, "Choose a level", "Levels", 340, 360);
  engine::RectTransform& trackTiles = BuildTilesScreen(scene, tracksScreen, "Tracks", "TrackList", 360, 360);
  const TrackDetailScreen trackDetail = BuildTrackDetailScreen(scene, trackScreen);
  BuildTrophiesScreen(scene, trophiesScreen, player);
  auto& optionsBehaviour = BuildOptionsScreen(scene, optionsScreen);
  BuildAchievementsScreen(scene, achievementsScreen, options.achievements);
  BuildCreditsScreen(scene, creditsScreen);
  BuildProfileScreen(scene, profileScreen, player);
  // The board gets the engine's state machine directly, because the menu's controller does not
  // exist until the content is complete.
  LeaderboardBehaviour& menuBoard = BuildMenuLeaderboards(scene, leaderboardsScreen, machine, tracks, nationalities);
  MultiplayerScreens rooms = BuildMultiplayerScreens(scene, multiplayerScreen, lobbyScreen, tracks, nationalities);

  // Popups over everything.
  engine::Canvas& popupCanvas = AddPopupCanvas(scene, "MainMenuPopups");
  PopupsBehaviour& popups = BuildPopups(scene, popupCanvas.gameObject());
  ErrorPopupBehaviour& info = BuildErrorPopup(scene, popupCanvas.gameObject(), "InfoPopup");
  // A row of a track's board: race against its lap or compare it with the player's best.
  ConnectLapChoices(scene, menuBoard, popupCanvas.gameObject(), tracks, info);
  // After the launch that measured the frame rate: the graphics preset, told when it is low.
  InitializedSettingsPopup& presetPopup = BuildInitializedSettingsPopup(scene, popupCanvas.gameObject());
  auto& performance = popupCanvas.gameObject().AddComponent<PerformanceSettingsBehaviour>(&presetPopup);
  ShopScreen coinShop =
      BuildShopScreen(scene, shopScreen, popupCanvas.gameObject(), playerBehaviour, popups, info);
  auto& queue = popupCanvas.gameObject().AddComponent<PopupQueue>(&performance);
  // The daily bonus is copied into each closure, as coinShop is a local that is gone when the
  // queue asks.
  queue.dailyBonusReady = [bonus = coinShop.dailyBonus] { return bonus->IsReady(); };
  queue.showDailyBonus = [bonus = coinShop.dailyBonus] { bonus->ShowPopup(); };
  RateOurGamePopupBehaviour& rating = BuildRateOurGamePopup(scene, popupCanvas.gameObject());
  // The offset is 150 + 14 = 164, which leaves a gap of 14 units under the header.
  BuildAchievementToast(scene, kHeaderHeight + 14);
  rating.storePage = options.storePage;
  popupCanvas.gameObject().AddComponent<RateOurGameBehaviour>(
      &rating, std::make_shared<Kestrix::Saves::PlayerPreferences>(), [&scene]() -> std::optional<std::uint64_t> {
        // The player state is looked up at each call, not captured, and its absence is reported as
        // no value instead of as a time of zero.
        const Kestrix::PlayerState* state = Kestrix::PlayerState::GetInstance();
        if (!state) return std::nullopt;
        return state->GetRegisteredTime(static_cast<float>(scene.engine().time().realtimeSinceStartup));
      });

  // The controller last: it takes the content's children as its screens when made.
  menu = &root.AddComponent<MenuStateMachine>(&machine, header.GetComponent<engine::RectTransform>(),
                                              content.GetComponent<engine::RectTransform>(),
                                              footer.GetComponent<engine::RectTransform>());
  // These buttons and groups belong to the footer, outside the content children the controller
  // collects, so they are handed over one by one.
  menu->back = &back;
  menu->accept = &accept;
  menu->socials = &socials;
  menu->trackButtons = &trackButtons;
  menu->multiplayerButtons = &multiplayerButtons;
  menu->shopButtons = &shopButtons;
  // Coins buy tracks and levels through the server; a label stands while it answers.
  engine::Image& unlocking = Panel(scene, popupCanvas.gameObject(), "Unlocking", {0, 0, 0, 0.55f}, 0);
  // Anchors at opposite corners with zero extra size stretch the panel across the whole popup
  // canvas. It is hidden below until the unlocker, which receives the object, needs it.
  Place(unlocking.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Label(scene, unlocking.gameObject(), "Text", "Unlocking...", 30, kText, TextAnchor::MiddleCenter, true);
  unlocking.gameObject().SetActive(false);
  auto& unlocker = root.AddComponent<Kestrix::UnlockBehaviour>(&playerBehaviour, &popups, &unlocking.gameObject(), nullptr);
  // The level tiles, the track tiles and the track detail share this one unlocker, so purchases
  // from the three places use the same popup and waiting label.
  raceScreen.AddComponent<DifficultyTilesBehaviour>(menu, &player, &levelTiles).unlocker = &unlocker;
  // The heading is found by the name "Title" and dereferenced straight away, so BuildTilesScreen
  // must go on making a child with that name and a Text component.
  tracksScreen.AddComponent<TracksBehaviour>(menu, &player, &trackTiles,
                                             tracksScreen.FindChild("Title")->GetComponent<engine::Text>(),
                                             options.outlines);
  auto& detail = trackScreen.AddComponent<TrackDetailBehaviour>(menu, &player, trackDetail.trophy, trackDetail.preview,
                                                                trackDetail.texts, &leaderboard, &ghosts,
                                                                trackDetail.start, options.outlines);
  detail.unlocker = &unlocker;
  AddTrackReplays(scene, trackScreen, detail, popupCanvas.gameObject());
  // The tutorial step is asked for when needed instead of being stored now, so finishing the first
  // lap counts without rebuilding the menu.
  detail.firstLapDone = [&playerBehaviour] { return playerBehaviour.tutorial().FirstLap(); };
  // The fee is read once per scene build; an edit to the catalogue shows after the menu is loaded
  // again.
  detail.entryFee = EntryFee();
  // The fuel gate stands before the race: an empty tank opens the refuel popup instead.
  ConfirmPopupBehaviour& refuelPopup = BuildConfirmPopup(scene, popupCanvas.gameObject(), "RefuelPopup", "Refuel", "Not now");
  engine::GameObject& fuel = scene.CreateObject("Fuel");
  auto& fuelSources = fuel.AddComponent<Kestrix::FuelSourceListBehaviour>();
  fuel.AddComponent<Kestrix::Fuel::FuelConsumptionReset>();
  Kestrix::RefuelPopupBehaviour& refuel = BuildRefuelScreen(scene, popupCanvas.gameObject(), &fuelSources);
  // The gate gets both popups and the first-lap test, and it must exist before startRace is set
  // below, since that closure refers to it.
  auto& gate = fuel.AddComponent<Kestrix::FuelGateBehaviour>(&refuelPopup, &refuel, [&playerBehaviour] {
    return playerBehaviour.tutorial().FirstLap();
  });
  // The fuel button and its tutorial depend on the header having a "PlayerCard" child. Without one
  // both are left out, and the gate and the refuel popup still work.
  if (engine::GameObject* card = header.FindChild("PlayerCard")) {
    engine::Button& fuelButton = Button(scene, *card, "Fuel", "Fuel", kCardRaised, 18);
    Place(fuelButton.gameObject(), {0, 0}, {0, 0}, {0, 0}, {146, 10}, {112, 40});
    fuel.AddComponent<Kestrix::FuelHeaderButtonBehaviour>(
        &fuelButton, fuelButton.gameObject().FindChild("Text")->GetComponent<engine::Text>(), &refuel,
        [&playerBehaviour] { return playerBehaviour.tutorial().FirstLap(); });
    Tutorials::AddFuelPopupTutorial(scene, fuelButton, playerBehaviour);
  }
  // Free coins beside the player's card, where the balance is.
  engine::GameObject& freeCoinsSlot = Node(scene, header, "FreeCoinsSlot");
  // The slot is anchored to the header's right edge and its offset counts from there. At a width
  // of 1280 its right side is at 1280 - 486 = 794 and its left side at 794 - 240 = 554.
  Place(freeCoinsSlot, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-486, 0}, {240, 56});
  BuildFreeCoinsButton(scene, freeCoinsSlot, playerBehaviour, {240, 56});
  // The gate is asked first, and a refusal ends the attempt before start is reached. start is
  // copied because options is only a reference, and it may be empty, in which case passing the
  // gate starts nothing.
  detail.startRace = [&gate, start = options.startRace](const TrackData& track) {
    if (gate.PassToStart() && start) start(track);
  };
  // Which shadows race with the player, chosen before the race as in the pause menu.
  GhostsPopupBehaviour& ghostChoice = GhostsPopupTemplate(scene, popupCanvas.gameObject(), &GameSettings::GetInstance());
  // The popup needs only the best time, so the track argument is ignored.
  detail.openGhosts = [&ghostChoice](const TrackData&, TrackTime best) { ghostChoice.Open(best); };

  // The menu's music, and a click for every press and a tick for every focus move.
  auto& speaker = scene.CreateObject("MenuMusic", &root).AddComponent<engine::AudioSource>();
  root.AddComponent<ScreenMusicBehaviour>(&speaker, "Music/menu", &machine);
  AddMenuSounds(scene);

  mainMenu = &root.AddComponent<MainMenuBehaviour>(menu, &player, &popups);
  mainMenu->nickname = top.nickname;
  mainMenu->flag = top.flag;
  mainMenu->coins = top.coins;
  mainMenu->trophies = top.trophies;

  // menu is captured by value because the local variable ends with this function while the handler
  // lives on. The multiplayer state leaves through ExitMultiplayer; other states send the plain
  // "Back" trigger.
  back.onClick.Subscribe([menu] {
    if (menu->machine->IsInState("Multiplayer"))
      menu->ExitMultiplayer();
    else
      menu->ChangeScreen("Back");
  });
  // The options are saved before the screen changes. The back button's handler sends the same
  // trigger without this Save call.
  accept.onClick.Subscribe([menu, &optionsBehaviour] {
    optionsBehaviour.Save();
    menu->ChangeScreen("Back");
  });
  credits.onClick.Subscribe([menu] { menu->ChangeScreen("Credits"); });
  // The source is queried at every press, so signing in while the menu is open takes effect. An
  // unset source or an empty result counts as signed out.
  mainMenu->signedIn = [source = options.achievements] { return source && source().has_value(); };
  mainMenu->achievementsUnavailable.Subscribe([&info] {
    info.Open("Achievements are kept by the games service.\nTurn it on in the settings to earn them.");
  });
  achievements.onClick.Subscribe([mainMenu] { mainMenu->ShowAchievementsAfterAd(); });
  multiplayer.onClick.Subscribe([&multiplayerTile] { multiplayerTile.OnClick(); });
  // The press goes to the tile, and entering multiplayer hangs on the tile's own event, so the
  // trophy requirement is not decided here.
  multiplayerTile.enterMultiplayer.Subscribe([menu] { menu->EnterMultiplayer(); });
  multiplayerTile.notEnoughTrophies.Subscribe([&info](std::uint32_t requirement, std::uint32_t trophies) {
    info.Open(NotEnoughTrophiesText(requirement, trophies));
  });
  shop.onClick.Subscribe([menu] { menu->EnterShop(); });
  ConnectMultiplayerScreens(rooms, *menu, info, options.startRoomRace);
  cabinetButton.onClick.Subscribe([menu] { menu->ChangeScreen("Trophies"); });
  // The header's trophy count asks the server for its ranking, with a one-time hint.
  engine::Text& asking = Label(scene, trophiesButton->gameObject(), "Asking", "…", 20, kMuted, TextAnchor::LowerRight);
  // The label is inset by 16 units on the right and 8 at the bottom. On a button of 200 by 60 it
  // is 184 by 52, spanning 0 to 184 across and 8 to 60 upwards.
  Place(asking.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-8, 4}, {-16, -8});
  asking.gameObject().SetActive(false);
  auto& ranking = trophiesButton->gameObject().AddComponent<TrophiesButtonBehaviour>(
      &BuildTrophiesPositionsPopup(scene, popupCanvas.gameObject()), &asking.gameObject());
  trophiesButton->onClick.Subscribe([&ranking] { ranking.OnClick(); });
  engine::Image& hint = Panel(scene, trophiesButton->gameObject(), "Tooltip", kGold, 10);
  // The hint takes no pointer hits, so it cannot catch presses meant for what lies beneath it.
  hint.raycastTarget = false;
  // The hint's top right corner is pinned to the button's bottom right corner and moved 8 units
  // down, so it hangs below the count and grows to the left.
  Place(hint.gameObject(), {1, 0}, {1, 0}, {1, 1}, {0, -8}, {230, 34});
  engine::Text& hintText = Label(scene, hint.gameObject(), "Text", "See where your trophies rank", 14, kBackground,
                                 TextAnchor::MiddleCenter, true);
  auto& tooltip = hint.gameObject().AddComponent<TooltipBehaviour>(&hintText);
  hint.gameObject().SetActive(false);
  trophiesButton->gameObject().AddComponent<TrophiesPositionsTutorialBehaviour>(&tooltip, &playerBehaviour, &player,
                                                                              trophiesButton);
  // The tile menu's callback outlives this function.
  tileMenu.open = [menu, mainMenu, &info](const Tile& tile) {
    // Tiles are told apart by their title text, so a renamed tile must be renamed here as well. A
    // title without a match loads its level if the engine has that scene, after an advert; an
    // empty or unregistered level ends at the message.
    if (tile.title == "Race") menu->ChangeScreen("Race");
    else if (tile.title == "Rankings") menu->ChangeScreen("Leaderboards");
    else if (tile.title == "My profile") menu->ChangeScreen("Profile");
    else if (tile.title == "Options") menu->ChangeScreen("Options");
    else if (tile.title == "Quit") mainMenu->AskToQuit();
    else if (!tile.level.empty() && menu->engine().HasScene(tile.level)) SceneLoader::GetInstance().LoadSceneAfterAdvert(tile.level);
    else info.Open("The car customizer is coming soon.");
  };
}

// The options are copied into the closure, because the scene is built when it is loaded, which can
// be long after this call and more than once.
void RegisterMainMenuScene(engine::Engine& engine, MainMenuOptions options) {
  engine.RegisterScene(kMainMenuSceneName, [options](engine::Scene& scene) { BuildMainMenuScene(scene, options); });
}

}  // namespace Redirar
