#include "menus/main_menu_scene.h"
#include "menus/achievement_toast.h"
#include "economy/free_coins.h"
#include "fuel/refuel.h"
#include "menus/free_coins_button.h"
#include "menus/fuel_popup_tutorial.h"
#include "menus/refuel_screen.h"
#include "menus/achievements_screen.h"
#include "menus/rate_our_game.h"
#include "startup/player_state.h"

#include <spdlog/spdlog.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "economy/daily_bonus.h"
#include "economy/unlocks.h"
#include "fuel/fuel_consumption_in_race.h"
#include "fuel/fuel_gate.h"
#include "fuel/fuel_header_button.h"
#include "fuel/fuel_source_list.h"
#include "ghosts/ghosts_popup.h"
#include "progress/game_settings.h"
#include "menus/difficulty_tiles.h"
#include "menus/leaderboards_screen.h"
#include "menus/leaderboard_tutorial.h"
#include "menus/main_menu_behaviour.h"
#include "menus/menu_screen_states.h"
#include "menus/menu_state_machine.h"
#include "menus/max_width.h"
#include "menus/menu_sounds.h"
#include "widgets/menu_style.h"
#include "menus/multiplayer_screens.h"
#include "menus/multiplayer_tile.h"
#include "menus/options_behaviour.h"
#include "menus/player_screens.h"
#include "widgets/popup_builders.h"
#include "widgets/popups.h"
#include "startup/benchmark_behaviour.h"
#include "startup/initialized_settings_popup.h"
#include "menus/screen_music.h"
#include "menus/shop_screen.h"
#include "menus/tile_container.h"
#include "menus/tile_menu.h"
#include "menus/track_trophy.h"
#include "menus/trophies_button.h"
#include "model/nationalities.h"
#include "startup/player_behaviour.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

namespace {

// The header's height in reference pixels; toasts sit below it.
constexpr float kHeaderHeight = 150;

std::shared_ptr<const engine::StateMachineAsset> MenuAsset() {
  static const bool registered = [] {
    RegisterMenuStates(engine::StateObjectRegistry::Default());
    RegisterMusicStates(engine::StateObjectRegistry::Default());
    return true;
  }();
  (void)registered;
  return engine::StateMachineAsset::LoadResource("state_machines/main_menu.json");
}

std::uint32_t EntryFee() {
  try {
    std::ifstream in(CatalogueDirectory() / "fuel.json");
    return nlohmann::json::parse(in).value("entryFee", 1u);
  } catch (const std::exception& e) {
    spdlog::warn("Fuel catalogue: {}; the entry fee shows as 1", e.what());
    return 1;
  }
}

engine::Button& FooterButton(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                             const std::string& caption, engine::Vector2 anchor, float x, engine::Color color = kCardRaised,
                             float width = 220) {
  engine::Button& b = Button(scene, parent, name, caption, color, 22);
  Place(b.gameObject(), anchor, anchor, anchor, {x, 0}, {width, 50});
  return b;
}

struct TileLook {
  engine::Color color;
  std::string icon;
  std::string subtitle;
};

TileLook LookOf(const std::string& title) {
  if (title == "Race") return {kAccent, "▶", "Time trials against the clock"};
  if (title == "Rankings") return {{0.2f, 0.38f, 0.74f, 1}, "★", "World and national boards"};
  if (title == "My profile") return {{0.13f, 0.52f, 0.47f, 1}, "☺", "Your record"};
  if (title == "Car customizer") return {{0.45f, 0.27f, 0.66f, 1}, "✎", "Paint, decals and add-ons"};
  if (title == "Options") return {{0.27f, 0.31f, 0.4f, 1}, "⚙", "Controls, sound, graphics"};
  return {{0.3f, 0.17f, 0.2f, 1}, "✕", "See you on the grid"};
}

engine::GameObject& MainMenuTile(engine::Scene& scene, engine::GameObject& parent, const Tile& tile) {
  const TileLook look = LookOf(tile.title);
  engine::Button& b = Button(scene, parent, "Tile " + tile.title, tile.title, look.color, 30);
  engine::GameObject& o = b.gameObject();
  o.GetComponent<engine::Image>()->cornerRadius = 18;
  auto* text = o.FindChild("Text")->GetComponent<engine::Text>();
  text->alignment = TextAnchor::LowerLeft;
  Place(text->gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 46}, {-40, 40});
  engine::Text& icon = Label(scene, o, "Icon", look.icon, 54, {1, 1, 1, 0.9f}, TextAnchor::UpperLeft);
  Place(icon.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -18}, {-40, 70});
  engine::Text& sub = Label(scene, o, "Subtitle", look.subtitle, 16, {1, 1, 1, 0.72f}, TextAnchor::LowerLeft);
  Place(sub.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-40, 24});
  return o;
}

// The footer's multiplayer button as a tile: its caption while open; greyed with the
// trophies it needs while locked (the button still takes the click, to say so).
MultiplayerTileBehaviour& MultiplayerTile(engine::Scene& scene, engine::Button& button, MenuPlayer& player) {
  engine::GameObject& o = button.gameObject();
  auto& tile = o.AddComponent<MultiplayerTileBehaviour>();
  tile.trophyRequirement = MultiplayerTrophyRequirement();
  tile.player = &player;
  tile.unlockedTile = o.FindChild("Text");
  engine::Image& locked = Panel(scene, o, "Locked", kCardRaised, 10);
  locked.raycastTarget = false;
  Fill(locked.gameObject());
  engine::Text& caption = Label(scene, locked.gameObject(), "Caption", "Multiplayer", 22, kMuted, TextAnchor::MiddleLeft);
  Place(caption.gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {18, 0}, {-90, 0});
  engine::Text& star = Label(scene, locked.gameObject(), "Star", "★", 22, kGold, TextAnchor::MiddleRight, true);
  Place(star.gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-46, 1}, {30, 0});
  tile.trophyNumber = &Label(scene, locked.gameObject(), "Trophies", "", 22, kGold, TextAnchor::MiddleLeft, true);
  Place(tile.trophyNumber->gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-8, 0}, {32, 0});
  tile.lockedTile = &locked.gameObject();
  return tile;
}

engine::Text& Row(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& label,
                  float y, float height = 46) {
  engine::GameObject& row = Node(scene, parent, name);
  Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {0, height});
  engine::Text& l = Label(scene, row, "Label", label, 20, kMuted, TextAnchor::MiddleLeft);
  Place(l.gameObject(), {0, 0}, {0.45f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
  engine::Text& v = Label(scene, row, "Value", "", 22, kText, TextAnchor::MiddleRight, true);
  Place(v.gameObject(), {0.45f, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {0, 0});
  return v;
}

// "◀ value ▶" on a row of the options screen.
HorizontalSelectBehaviour& Selector(engine::Scene& scene, engine::GameObject& column, const std::string& name,
                                    const std::string& label, float y,
                                    std::vector<std::pair<std::string, float>> options) {
  engine::GameObject& row = Node(scene, column, name);
  Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {0, 48});
  engine::Text& l = Label(scene, row, "Label", label, 20, kMuted, TextAnchor::MiddleLeft);
  Place(l.gameObject(), {0, 0}, {0.42f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
  engine::Button& prev = Button(scene, row, "Previous", "◀", kCardRaised, 18);
  Place(prev.gameObject(), {0.42f, 0.5f}, {0.42f, 0.5f}, {0, 0.5f}, {0, 0}, {44, 40});
  engine::Button& next = Button(scene, row, "Next", "▶", kCardRaised, 18);
  Place(next.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {44, 40});
  engine::Text& value = Label(scene, row, "Value", "", 20, kText, TextAnchor::MiddleCenter, true);
  Place(value.gameObject(), {0.42f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, 0});
  return row.AddComponent<HorizontalSelectBehaviour>(std::move(options), &value, &prev, &next);
}

engine::Toggle& Checkbox(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                         const std::string& caption, engine::Vector2 anchor, float x) {
  engine::Image& box = Panel(scene, parent, name, kCardRaised, 8);
  Place(box.gameObject(), anchor, anchor, {0, 0.5f}, {x, 0}, {230, 44});
  auto& toggle = box.gameObject().AddComponent<engine::Toggle>();
  toggle.targetGraphic = &box;
  engine::Text& mark = Label(scene, box.gameObject(), "Check", "✓", 24, kSuccess, TextAnchor::MiddleCenter, true);
  Place(mark.gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {30, 40});
  toggle.checkmark = &mark;
  engine::Text& text = Label(scene, box.gameObject(), "Text", caption, 18, kText, TextAnchor::MiddleLeft);
  Place(text.gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {44, 0}, {-50, 0});
  return toggle;
}

void BuildHeader(engine::Scene& scene, engine::GameObject& header, MenuStateMachine*& menuRef,
                 MainMenuBehaviour*& behaviourRef, engine::Text*& nickname, engine::Text*& coins,
                 engine::Text*& trophies, engine::Button*& trophiesButton) {
  header.AddComponent<engine::Image>().SetColor(kHeader);
  engine::Image& stripe = Panel(scene, header, "Stripe", kAccent, 0);
  Place(stripe.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 4});
  engine::Text& logo = Label(scene, header, "Logo", "REDIRAR", 58, kText, TextAnchor::MiddleLeft, true);
  Place(logo.gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {48, 12}, {480, 70});
  engine::Text& tagline = Label(scene, header, "Tagline", "TIME-TRIAL RACING", 18, kAccent, TextAnchor::MiddleLeft, true);
  Place(tagline.gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {52, -36}, {480, 26});

  engine::Image& card = Panel(scene, header, "PlayerCard", kCard, 16);
  Place(card.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-40, 0}, {430, 96});
  nickname = &Label(scene, card.gameObject(), "Nickname", "Driver", 24, kText, TextAnchor::MiddleLeft, true);
  Place(nickname->gameObject(), {0, 1}, {1, 1}, {0, 1}, {20, -10}, {-40, 36});
  engine::Text& coinIcon = Label(scene, card.gameObject(), "CoinIcon", "●", 22, kGold, TextAnchor::MiddleLeft);
  Place(coinIcon.gameObject(), {0, 0}, {0, 0}, {0, 0}, {20, 12}, {30, 36});
  coins = &Label(scene, card.gameObject(), "Coins", "0", 22, kGold, TextAnchor::MiddleLeft, true);
  Place(coins->gameObject(), {0, 0}, {0, 0}, {0, 0}, {46, 12}, {100, 36});
  trophiesButton = &Button(scene, card.gameObject(), "TrophiesButton", "", kCardRaised, 20);
  Place(trophiesButton->gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {150, 68});
  engine::Text& caption = *trophiesButton->gameObject().FindChild("Text")->GetComponent<engine::Text>();
  caption.text = "★";
  caption.fontSize = 34;
  caption.SetColor(kGold);
  caption.alignment = TextAnchor::MiddleLeft;
  Place(caption.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {14, 2}, {40, 0});
  trophies = &Label(scene, trophiesButton->gameObject(), "Count", "0", 28, kText, TextAnchor::MiddleLeft, true);
  Place(trophies->gameObject(), {0, 0.5f}, {1, 1}, {0, 0}, {58, -2}, {-58, 0});
  engine::Text& word = Label(scene, trophiesButton->gameObject(), "Word", "trophies", 14, kMuted, TextAnchor::UpperLeft);
  Place(word.gameObject(), {0, 0}, {1, 0.5f}, {0, 0}, {58, 2}, {-58, 0});
  (void)menuRef;
  (void)behaviourRef;
}

}  // namespace

void BuildMainMenuScene(engine::Scene& scene, const MainMenuOptions& options) {
  engine::GameObject& catalogue = scene.CreateObject("Catalogue");
  auto& tracks = catalogue.AddComponent<TracksListBehaviour>(ShippedTracks());
  auto& difficulties = catalogue.AddComponent<DifficultiesBehaviour>(ShippedDifficulties());
  // The player as the start-up left them: the stored profile and the server's facts.
  NationalitiesCatalogue countries;
  try {
    countries = ShippedNationalities();
  } catch (const std::exception& e) {
    spdlog::warn("Nationalities: {}; the profile shows no country", e.what());
  }
  auto& nationalities = catalogue.AddComponent<NationalitiesListBehaviour>(
      countries.nationalities, countries.defaultNationalityId, countries.blankNationalityFlag);
  engine::GameObject& playerObject = scene.CreateObject("Player");
  auto& playerBehaviour = playerObject.AddComponent<PlayerBehaviour>(&nationalities, &tracks);
  std::function<MenuPlayerFacts()> facts = options.facts;
  if (!facts)
    facts = [&playerBehaviour] {
      const PlayerBehaviour& p = playerBehaviour;
      MenuPlayerFacts f;
      f.nickname = p.nickname();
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
  canvas.scaler.enabled = true;
  canvas.scaler.referenceResolution = {1280, 720};
  canvas.scaler.match = 0.5f;
  root.AddComponent<engine::RectTransform>().Stretch();
  auto& machine = root.AddComponent<engine::StateMachine>(MenuAsset());

  engine::Image& background = Panel(scene, root, "Background", kBackground, 0);
  (void)background;
  engine::GameObject& header = scene.CreateObject("Header", &root);
  Place(header, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kHeaderHeight});
  engine::GameObject& content = scene.CreateObject("Content", &root);
  Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, -kHeaderHeight}, {0, 494});
  engine::GameObject& footer = scene.CreateObject("Footer", &root);
  Place(footer, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 76});

  MenuStateMachine* menu = nullptr;
  MainMenuBehaviour* mainMenu = nullptr;
  engine::Text *nickname = nullptr, *coins = nullptr, *trophyCount = nullptr;
  engine::Button* trophiesButton = nullptr;
  BuildHeader(scene, header, menu, mainMenu, nickname, coins, trophyCount, trophiesButton);

  // Content screens, named as the states' content names.
  auto screen = [&](const std::string& name) -> engine::GameObject& {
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
  footer.AddComponent<engine::Image>().SetColor(kFooter);
  engine::Button& back = FooterButton(scene, footer, "Back", "◀  Back", {0, 0.5f}, 24);
  engine::Button& accept = FooterButton(scene, footer, "Accept", "Save  ✓", {1, 0.5f}, -24, engine::Color{0.18f, 0.55f, 0.33f, 1});
  engine::GameObject& socials = Node(scene, footer, "Socials");
  engine::Button& credits = FooterButton(scene, socials, "Credits", "Credits", {0.5f, 0.5f}, -120, kCardRaised, 200);
  engine::Button& cabinetButton = FooterButton(scene, socials, "Trophies", "★  Trophies", {0.5f, 0.5f}, -340, kCardRaised, 200);
  engine::GameObject& trackButtons = Node(scene, footer, "TrackButtons");
  engine::Button& leaderboard = FooterButton(scene, trackButtons, "Leaderboard", "Leaderboard", {0.5f, 0.5f}, -130);
  engine::Button& ghosts = FooterButton(scene, trackButtons, "Ghosts", "Ghosts", {0.5f, 0.5f}, 130);
  engine::GameObject& multiplayerButtons = Node(scene, footer, "MultiplayerButtons");
  engine::Button& multiplayer =
      FooterButton(scene, multiplayerButtons, "Multiplayer", "Multiplayer", {0.5f, 0.5f}, 130, {0.2f, 0.38f, 0.74f, 1});
  auto& multiplayerTile = MultiplayerTile(scene, multiplayer, player);
  // Only the main screen offers it, where the footer's left end is free of the back button.
  engine::Button& achievements =
      FooterButton(scene, multiplayerButtons, "Achievements", "Achievements", {0.5f, 0.5f}, -540, kCardRaised, 180);
  achievements.gameObject().FindChild("Text")->GetComponent<engine::Text>()->fontSize = 18;
  engine::GameObject& shopButtons = Node(scene, footer, "ShopButtons");
  engine::Button& shop = FooterButton(scene, shopButtons, "Shop", "Shop", {1, 0.5f}, -24, {0.62f, 0.45f, 0.1f, 1}, 200);

  // Main menu: the tile menu.
  std::function<void(const Tile&)> openTile;
  engine::GameObject& tileMenu = scene.CreateObject("TileMenu", &mainScreen);
  Place(tileMenu, {0, 1}, {1, 1}, {0.5f, 1}, {0, -6}, {-80, 400});
  tileMenu.AddComponent<MaxWidth>(1100, 40);  // four columns, at 16:9 and 4:3 alike
  tileMenu.AddComponent<MenuBehaviour>(20, 200, MainMenuTile, [&openTile](const Tile& t) {
    if (openTile) openTile(t);
  });
  Tutorials::AddLeaderboardTutorial(scene, tileMenu, playerBehaviour);

  // Race: the difficulty tiles.
  ScreenTitle(scene, raceScreen, "Choose a level");
  engine::GameObject& levels = Node(scene, raceScreen, "Levels");
  Fill(levels, 40, 10, 40, 70);
  engine::GameObject& levelTiles = scene.CreateObject("Tiles", &levels);
  levelTiles.AddComponent<engine::RectTransform>();
  auto& levelLayout = levels.AddComponent<FixedTilesBehaviour>(levelTiles.GetComponent<engine::RectTransform>());
  levelLayout.maxSlotWidth = 340;
  levelLayout.maxSlotHeight = 360;

  // Tracks: the track tiles of one level.
  ScreenTitle(scene, tracksScreen, "Tracks");
  engine::GameObject& trackList = Node(scene, tracksScreen, "TrackList");
  Fill(trackList, 40, 10, 40, 70);
  engine::GameObject& trackTiles = scene.CreateObject("Tiles", &trackList);
  trackTiles.AddComponent<engine::RectTransform>();
  auto& trackLayout = trackList.AddComponent<FixedTilesBehaviour>(trackTiles.GetComponent<engine::RectTransform>());
  trackLayout.maxSlotWidth = 360;
  trackLayout.maxSlotHeight = 360;

  // Track: the detail.
  TrackDetailTexts texts;
  texts.trackName = &Label(scene, trackScreen, "TrackName", "", 44, kText, TextAnchor::MiddleLeft, true);
  Place(texts.trackName->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -22}, {-96, 60});
  engine::Image& previewCard = Panel(scene, trackScreen, "Preview", kCard, 18);
  Place(previewCard.gameObject(), {0, 0}, {0.5f, 1}, {0, 0}, {48, 24}, {-72, -120});
  engine::GameObject& previewLine = Node(scene, previewCard.gameObject(), "Outline");
  Fill(previewLine, 40, 40, 40, 40);
  auto& preview = previewLine.AddComponent<engine::Polyline>();
  preview.width = 6;
  preview.SetColor(kAccent);
  engine::GameObject& badge = Node(scene, previewCard.gameObject(), "Trophy");
  Place(badge, {1, 1}, {1, 1}, {1, 1}, {-16, -16}, {84, 84});
  badge.AddComponent<engine::Image>().raycastTarget = false;
  auto& trophy = badge.AddComponent<TrackTrophyBehaviour>();

  engine::Image& timesCard = Panel(scene, trackScreen, "TrophyTimes", kCard, 18);
  Place(timesCard.gameObject(), {0.5f, 1}, {1, 1}, {0, 1}, {24, -98}, {-72, 240});
  engine::Text& timesTitle = Label(scene, timesCard.gameObject(), "Title", "Trophy times", 22, kMuted, TextAnchor::MiddleLeft, true);
  Place(timesTitle.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -12}, {-48, 34});
  const char* kinds[4] = {"Bronze", "Silver", "Gold", "Platinum"};
  for (int i = 0; i < 4; ++i) {
    const float y = -54 - 46.0f * static_cast<float>(3 - i);  // platinum on top
    engine::GameObject& row = Node(scene, timesCard.gameObject(), kinds[i]);
    Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {-48, 42});
    engine::Text& dot = Label(scene, row, "Dot", "●", 24, TrophyColor(static_cast<TrophyType>(i)), TextAnchor::MiddleLeft);
    Place(dot.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {30, 0});
    engine::Text& name = Label(scene, row, "Name", kinds[i], 22, kText, TextAnchor::MiddleLeft);
    Place(name.gameObject(), {0, 0}, {0.5f, 1}, {0, 0.5f}, {34, 0}, {-34, 0});
    texts.trophyTimes[i] = &Label(scene, row, "Time", "", 22, kText, TextAnchor::MiddleRight, true);
    Place(texts.trophyTimes[i]->gameObject(), {0.4f, 0}, {1, 1}, {1, 0.5f}, {-44, 0}, {-44, 0});
    texts.trophyMarks[i] = &Label(scene, row, "Won", "", 24, kSuccess, TextAnchor::MiddleRight, true);
    Place(texts.trophyMarks[i]->gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {36, 0});
  }
  engine::Image& statsCard = Panel(scene, trackScreen, "Stats", kCard, 18);
  Place(statsCard.gameObject(), {0.5f, 1}, {1, 1}, {0, 1}, {24, -358}, {-72, 146});
  engine::GameObject& statsLeft = Node(scene, statsCard.gameObject(), "Left");
  Fill(statsLeft, 24, 0, 0, 0);
  statsLeft.GetComponent<engine::RectTransform>()->anchorMax = {0.5f, 1};
  engine::GameObject& statsRight = Node(scene, statsCard.gameObject(), "Right");
  Fill(statsRight, 24, 0, 24, 0);
  statsRight.GetComponent<engine::RectTransform>()->anchorMin = {0.5f, 0};
  texts.personalBest = &Row(scene, statsLeft, "Best", "Best time", -10, 40);
  texts.nextTrophy = &Row(scene, statsLeft, "Next", "Next trophy", -52, 40);
  texts.worldRank = &Row(scene, statsRight, "WorldRank", "World rank", -10, 40);
  texts.nationalRank = &Row(scene, statsRight, "NationalRank", "National rank", -52, 40);
  texts.worldRecord = &Row(scene, statsLeft, "WorldRecord", "World record", -94, 40);
  texts.nationalRecord = &Row(scene, statsRight, "NationalRecord", "National rec.", -94, 40);
  engine::Button& start = Button(scene, trackScreen, "Start", "RACE  ▶", kAccent, 32);
  Place(start.gameObject(), {0.5f, 0}, {1, 0}, {0, 0}, {24, 24}, {-72, 84});
  AddRaceButtonMarker(scene, start, texts);

  // Trophies.
  ScreenTitle(scene, trophiesScreen, "Trophies", "What your best times hold");
  auto& cabinet = trophiesScreen.AddComponent<TrophiesScreenBehaviour>(&player);
  for (int i = 0; i < 4; ++i) {
    engine::Image& card = Panel(scene, trophiesScreen, std::string(kinds[i]) + "Card", kCard, 18);
    const float x = 0.125f + 0.25f * static_cast<float>(i);
    Place(card.gameObject(), {x, 1}, {x, 1}, {0.5f, 1}, {0, -118}, {250, 200});
    engine::GameObject& pic = Node(scene, card.gameObject(), "Picture");
    Place(pic, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -14}, {96, 96});
    auto& image = pic.AddComponent<engine::Image>();
    auto& picture = pic.AddComponent<TrackTrophyBehaviour>();
    image.sprite = picture.GetSpriteByTrophyType(static_cast<TrophyType>(i));
    cabinet.counts[i] = &Label(scene, card.gameObject(), "Count", "0", 40, TrophyColor(static_cast<TrophyType>(i)),
                               TextAnchor::MiddleCenter, true);
    Place(cabinet.counts[i]->gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {0, 50});
    engine::Text& name = Label(scene, card.gameObject(), "Name", kinds[i], 18, kMuted);
    Place(name.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 12}, {0, 26});
  }
  cabinet.total = &Label(scene, trophiesScreen, "Total", "", 24, kGold, TextAnchor::MiddleRight, true);
  Place(cabinet.total->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-96, 40});
  engine::Image& byTrack = Panel(scene, trophiesScreen, "ByTrack", kCard, 18);
  Place(byTrack.gameObject(), {0.5f, 0}, {0.5f, 1}, {0.5f, 0}, {0, 24}, {560, -350});
  cabinet.trackNames = &Label(scene, byTrack.gameObject(), "Names", "", 19, kText, TextAnchor::MiddleRight);
  Place(cabinet.trackNames->gameObject(), {0, 0}, {0.6f, 1}, {0, 0.5f}, {0, 0}, {-20, -24});
  cabinet.trackTrophies = &Label(scene, byTrack.gameObject(), "Trophies", "", 19, kGold, TextAnchor::MiddleLeft, true);
  Place(cabinet.trackTrophies->gameObject(), {0.6f, 0}, {1, 1}, {0, 0.5f}, {20, 0}, {-20, -24});

  // Options: graphics on the left, driving on the right, sound and ghosts below.
  ScreenTitle(scene, optionsScreen, "Options");
  OptionsControls controls;
  engine::Image& left = Panel(scene, optionsScreen, "Graphics", kCard, 18);
  Place(left.gameObject(), {0, 1}, {0.5f, 1}, {0, 1}, {48, -86}, {-72, 350});
  engine::Text& gTitle = Label(scene, left.gameObject(), "Title", "Graphics", 22, kAccent, TextAnchor::MiddleLeft, true);
  Place(gTitle.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-40, 36});
  engine::GameObject& gRows = Node(scene, left.gameObject(), "Rows");
  Fill(gRows, 20, 10, 20, 50);
  controls.antialiasing = &Selector(scene, gRows, "Antialiasing", "Anti-aliasing", 0,
                                    {{"Off", 0}, {"2x", 2}, {"4x", 4}, {"8x", 8}});
  controls.textures = &Selector(scene, gRows, "Textures", "Textures", -58,
                                {{"Full", 0}, {"Half", 1}, {"Quarter", 2}, {"Eighth", 3}});
  controls.shadows = &Selector(scene, gRows, "Shadows", "Shadows", -116, {{"Off", 0}, {"On", 1}});
  controls.details = &Selector(scene, gRows, "Details", "Car details", -174, {{"Low", 0}, {"High", 1}});
  engine::Image& right = Panel(scene, optionsScreen, "Driving", kCard, 18);
  Place(right.gameObject(), {0.5f, 1}, {1, 1}, {0, 1}, {24, -86}, {-72, 350});
  engine::Text& dTitle = Label(scene, right.gameObject(), "Title", "Driving", 22, kAccent, TextAnchor::MiddleLeft, true);
  Place(dTitle.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-40, 36});
  engine::GameObject& dRows = Node(scene, right.gameObject(), "Rows");
  Fill(dRows, 20, 10, 20, 50);
  {
    engine::GameObject& row = Node(scene, dRows, "ControlsScheme");
    Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 48});
    engine::Text& l = Label(scene, row, "Label", "Controls", 20, kMuted, TextAnchor::MiddleLeft);
    Place(l.gameObject(), {0, 0}, {0.22f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    std::vector<ControlsSchemeSelectBehaviour::Choice> choices;
    // The keyboard (and gamepad) first: the desktop's own scheme.
    for (auto [scheme, caption, x] : {std::tuple{ControlsScheme::Keyboard, "Keyboard", 0.22f},
                                      std::tuple{ControlsScheme::Touch, "Touch", 0.48f},
                                      std::tuple{ControlsScheme::Tilt, "Tilt", 0.74f}}) {
      engine::Button& b = Button(scene, row, caption, caption, kCardRaised, 17);
      Place(b.gameObject(), {x, 0}, {x + 0.26f, 1}, {0, 0.5f}, {4, 0}, {-6, -6});
      // The caption keeps clear of the check mark at the right.
      if (engine::GameObject* text = b.gameObject().FindChild("Text"))
        Place(*text, {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {-22, 0});
      engine::Text& check = Label(scene, b.gameObject(), "Check", "", 18, kSuccess, TextAnchor::MiddleRight, true);
      Place(check.gameObject(), {0, 0}, {1, 1}, {1, 0.5f}, {-10, 0}, {-10, 0});
      choices.push_back({scheme, &b, &check});
    }
    controls.controlsScheme = &row.AddComponent<ControlsSchemeSelectBehaviour>(std::move(choices));
  }
  {
    engine::GameObject& row = Node(scene, dRows, "Sensitivity");
    Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, -58}, {0, 48});
    engine::Text& l = Label(scene, row, "Label", "Steering", 20, kMuted, TextAnchor::MiddleLeft);
    Place(l.gameObject(), {0, 0}, {0.42f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    engine::Button& prev = Button(scene, row, "Less", "−", kCardRaised, 22);
    Place(prev.gameObject(), {0.42f, 0.5f}, {0.42f, 0.5f}, {0, 0.5f}, {0, 0}, {44, 40});
    engine::Button& next = Button(scene, row, "More", "+", kCardRaised, 22);
    Place(next.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {44, 40});
    engine::Text& value = Label(scene, row, "Value", "", 20, kText, TextAnchor::MiddleCenter, true);
    Place(value.gameObject(), {0.42f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, 0});
    controls.sensitivity = &row.AddComponent<IncrementalSelectBehaviour>(&value, &prev, &next, 0, 100, 10, "{0:0.00}");
  }
  controls.cameraTilt = &Selector(scene, dRows, "CameraTilt", "Camera tilt", -116, {{"Off", 0}, {"On", 1}});
  controls.speedUnit = &Selector(scene, dRows, "SpeedUnit", "Speed unit", -174, {{"km/h", 0}, {"mph", 1}});
  controls.camera = &Selector(scene, dRows, "Camera", "Camera", -232,
                              {{"Behind pilot", 0}, {"Cockpit", 1}, {"Under car", 2}, {"Behind car", 3}, {"Far behind", 4},
                               {"Orbit", 5}, {"Top-down", 6}});
  engine::Image& bottom = Panel(scene, optionsScreen, "SoundAndGhosts", kCard, 18);
  Place(bottom.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -460}, {-96, 150});
  {
    engine::Text& l = Label(scene, bottom.gameObject(), "SoundLabel", "Sound", 20, kMuted, TextAnchor::MiddleLeft);
    Place(l.gameObject(), {0, 1}, {0, 1}, {0, 1}, {20, -12}, {160, 44});
    engine::Image& track = Panel(scene, bottom.gameObject(), "Volume", {0.09f, 0.11f, 0.17f, 1}, 8);
    Place(track.gameObject(), {0, 1}, {1, 1}, {0, 1}, {180, -18}, {-300, 32});
    controls.soundValue = &Label(scene, bottom.gameObject(), "SoundValue", "", 20, kText, TextAnchor::MiddleRight, true);
    Place(controls.soundValue->gameObject(), {1, 1}, {1, 1}, {1, 1}, {-24, -12}, {90, 44});
    engine::Image& fill = Panel(scene, track.gameObject(), "Fill", kAccent, 8);
    fill.raycastTarget = false;
    auto& slider = track.gameObject().AddComponent<engine::Slider>();
    slider.targetGraphic = &track;
    slider.fill = &fill;
    engine::Image& knob = Panel(scene, track.gameObject(), "Handle", kText, 13);
    knob.raycastTarget = false;
    slider.handle = &Place(knob.gameObject(), {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {26, 26});
    controls.sound = &slider;
    engine::Text& g = Label(scene, bottom.gameObject(), "GhostsLabel", "Ghosts", 20, kMuted, TextAnchor::MiddleLeft);
    Place(g.gameObject(), {0, 0}, {0, 0}, {0, 0}, {20, 20}, {160, 44});
    const char* names[4] = {"Personal best", "National best", "World best", "Next trophy"};
    for (int i = 0; i < 4; ++i) {
      // Each a fifth of the panel, so they share any width without overlapping.
      const float x = 0.15f + 0.2125f * static_cast<float>(i);
      engine::Toggle& t = Checkbox(scene, bottom.gameObject(), std::string("Ghost ") + names[i], names[i], {x, 0}, 0);
      Place(t.gameObject(), {x, 0}, {x + 0.2f, 0}, {0, 0}, {0, 20}, {0, 44});
      controls.ghosts[i] = &t;
    }
  }
  auto& optionsBehaviour = optionsScreen.AddComponent<OptionsBehaviour>(controls);

  BuildAchievementsScreen(scene, achievementsScreen, options.achievements);

  // Credits, profile, and the screens that come later.
  ScreenTitle(scene, creditsScreen, "Credits");
  engine::Text& creditsText = Label(scene, creditsScreen, "Text",
                                    "REDIRAR\n\nGame design, code and tracks\nthe Redirar team\n\n"
                                    "Text set in DejaVu Sans\nPhysics by Bullet  ·  Windows by SDL  ·  UI through Dear ImGui\n\n"
                                    "Thanks for racing.",
                                    22, kText, TextAnchor::MiddleCenter);
  Place(creditsText.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -30}, {-96, -100});

  ScreenTitle(scene, profileScreen, "Profile");
  auto& profile = profileScreen.AddComponent<ProfileScreenBehaviour>(&player);
  engine::Image& idCard = Panel(scene, profileScreen, "IdCard", kCard, 18);
  Place(idCard.gameObject(), {0, 0}, {0.45f, 1}, {0, 0}, {48, 24}, {-72, -110});
  profile.nickname = &Label(scene, idCard.gameObject(), "Nickname", "", 34, kText, TextAnchor::MiddleLeft, true);
  Place(profile.nickname->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-48, 50});
  profile.factNames = &Label(scene, idCard.gameObject(), "FactNames", "", 22, kMuted, TextAnchor::UpperLeft);
  Place(profile.factNames->gameObject(), {0, 0}, {0.55f, 1}, {0, 0}, {24, 20}, {-24, -100});
  profile.factValues = &Label(scene, idCard.gameObject(), "FactValues", "", 22, kText, TextAnchor::UpperRight, true);
  Place(profile.factValues->gameObject(), {0.55f, 0}, {1, 1}, {1, 0}, {-24, 20}, {-24, -100});
  engine::Image& bestsCard = Panel(scene, profileScreen, "Bests", kCard, 18);
  Place(bestsCard.gameObject(), {0.45f, 0}, {1, 1}, {0, 0}, {24, 24}, {-72, -110});
  engine::Text& bestsTitle = Label(scene, bestsCard.gameObject(), "Title", "Best times", 22, kAccent, TextAnchor::MiddleLeft, true);
  Place(bestsTitle.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -16}, {-48, 36});
  profile.bestNames = &Label(scene, bestsCard.gameObject(), "Names", "", 21, kText, TextAnchor::UpperLeft);
  Place(profile.bestNames->gameObject(), {0, 0}, {1, 1}, {0, 0}, {24, 20}, {-48, -80});
  profile.bestTimes = &Label(scene, bestsCard.gameObject(), "Times", "", 21, kGold, TextAnchor::UpperRight, true);
  Place(profile.bestTimes->gameObject(), {0, 0}, {1, 1}, {1, 0}, {-24, 20}, {-48, -80});

  BuildMenuLeaderboards(scene, leaderboardsScreen, machine, tracks, nationalities);
  MultiplayerScreens rooms = BuildMultiplayerScreens(scene, multiplayerScreen, lobbyScreen, tracks, nationalities);

  // Popups over everything.
  engine::Canvas& popupCanvas = AddPopupCanvas(scene, "MainMenuPopups");
  PopupsBehaviour& popups = BuildPopups(scene, popupCanvas.gameObject());
  ErrorPopupBehaviour& info = BuildErrorPopup(scene, popupCanvas.gameObject(), "InfoPopup");
  // After the launch that measured the frame rate: the graphics preset, told when it is low.
  InitializedSettingsPopup& presetPopup = BuildInitializedSettingsPopup(scene, popupCanvas.gameObject());
  auto& performance = popupCanvas.gameObject().AddComponent<PerformanceSettingsBehaviour>(&presetPopup);
  ShopScreen coinShop =
      BuildShopScreen(scene, shopScreen, popupCanvas.gameObject(), playerBehaviour, popups, info);
  auto& queue = popupCanvas.gameObject().AddComponent<PopupQueue>(&performance);
  queue.dailyBonusReady = [bonus = coinShop.dailyBonus] { return bonus->IsReady(); };
  queue.showDailyBonus = [bonus = coinShop.dailyBonus] { bonus->ShowPopup(); };
  RateOurGamePopupBehaviour& rating = BuildRateOurGamePopup(scene, popupCanvas.gameObject());
  BuildAchievementToast(scene, kHeaderHeight + 14);
  rating.storePage = options.storePage;
  popupCanvas.gameObject().AddComponent<RateOurGameBehaviour>(
      &rating, std::make_shared<Kestrix::Saves::PlayerPreferences>(), [&scene]() -> std::optional<std::uint64_t> {
        const Kestrix::PlayerState* state = Kestrix::PlayerState::GetInstance();
        if (!state) return std::nullopt;
        return state->GetRegisteredTime(static_cast<float>(scene.engine().time().realtimeSinceStartup));
      });

  // The controller last: it takes the content's children as its screens when made.
  menu = &root.AddComponent<MenuStateMachine>(&machine, header.GetComponent<engine::RectTransform>(),
                                              content.GetComponent<engine::RectTransform>(),
                                              footer.GetComponent<engine::RectTransform>());
  menu->back = &back;
  menu->accept = &accept;
  menu->socials = &socials;
  menu->trackButtons = &trackButtons;
  menu->multiplayerButtons = &multiplayerButtons;
  menu->shopButtons = &shopButtons;
  // Coins buy tracks and levels through the server; a label stands while it answers.
  engine::Image& unlocking = Panel(scene, popupCanvas.gameObject(), "Unlocking", {0, 0, 0, 0.55f}, 0);
  Place(unlocking.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Label(scene, unlocking.gameObject(), "Text", "Unlocking...", 30, kText, TextAnchor::MiddleCenter, true);
  unlocking.gameObject().SetActive(false);
  auto& unlocker = root.AddComponent<Kestrix::UnlockBehaviour>(&playerBehaviour, &popups, &unlocking.gameObject(), nullptr);
  raceScreen.AddComponent<DifficultyTilesBehaviour>(menu, &player, levelTiles.GetComponent<engine::RectTransform>())
      .unlocker = &unlocker;
  tracksScreen.AddComponent<TracksBehaviour>(menu, &player, trackTiles.GetComponent<engine::RectTransform>(),
                                             tracksScreen.FindChild("Title")->GetComponent<engine::Text>(),
                                             options.outlines);
  auto& detail = trackScreen.AddComponent<TrackDetailBehaviour>(menu, &player, &trophy, &preview, texts, &leaderboard,
                                                                &ghosts, &start, options.outlines);
  detail.unlocker = &unlocker;
  detail.firstLapDone = [&playerBehaviour] { return playerBehaviour.tutorial().FirstLap(); };
  detail.entryFee = EntryFee();
  // The fuel gate stands before the race: an empty tank opens the refuel popup instead.
  ConfirmPopupBehaviour& refuelPopup = BuildConfirmPopup(scene, popupCanvas.gameObject(), "RefuelPopup", "Refuel", "Not now");
  engine::GameObject& fuel = scene.CreateObject("Fuel");
  auto& fuelSources = fuel.AddComponent<Kestrix::FuelSourceListBehaviour>();
  fuel.AddComponent<Kestrix::Fuel::FuelConsumptionReset>();
  Kestrix::RefuelPopupBehaviour& refuel = BuildRefuelScreen(scene, popupCanvas.gameObject(), &fuelSources);
  auto& gate = fuel.AddComponent<Kestrix::FuelGateBehaviour>(&refuelPopup, &refuel, [&playerBehaviour] {
    return playerBehaviour.tutorial().FirstLap();
  });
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
  Place(freeCoinsSlot, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-486, 0}, {240, 56});
  BuildFreeCoinsButton(scene, freeCoinsSlot, playerBehaviour, {240, 56});
  detail.startRace = [&gate, start = options.startRace](const TrackData& track) {
    if (gate.PassToStart() && start) start(track);
  };
  // Which shadows race with the player, chosen before the race as in the pause menu.
  GhostsPopupBehaviour& ghostChoice = GhostsPopupTemplate(scene, popupCanvas.gameObject(), &GameSettings::GetInstance());
  detail.openGhosts = [&ghostChoice](const TrackData&, TrackTime best) { ghostChoice.Open(best); };

  // The menu's music, and a click for every press and a tick for every focus move.
  auto& speaker = scene.CreateObject("MenuMusic", &root).AddComponent<engine::AudioSource>();
  root.AddComponent<ScreenMusicBehaviour>(&speaker, "Music/menu", &machine);
  AddMenuSounds(scene);

  mainMenu = &root.AddComponent<MainMenuBehaviour>(menu, &player, &popups);
  mainMenu->nickname = nickname;
  mainMenu->coins = coins;
  mainMenu->trophies = trophyCount;

  back.onClick.Subscribe([menu] {
    if (menu->machine->IsInState("Multiplayer"))
      menu->ExitMultiplayer();
    else
      menu->ChangeScreen("Back");
  });
  accept.onClick.Subscribe([menu, &optionsBehaviour] {
    optionsBehaviour.Save();
    menu->ChangeScreen("Back");
  });
  credits.onClick.Subscribe([menu] { menu->ChangeScreen("Credits"); });
  achievements.onClick.Subscribe([menu] { menu->ChangeScreen("Achievements"); });
  multiplayer.onClick.Subscribe([&multiplayerTile] { multiplayerTile.OnClick(); });
  multiplayerTile.enterMultiplayer.Subscribe([menu] { menu->EnterMultiplayer(); });
  multiplayerTile.notEnoughTrophies.Subscribe([&info](std::uint32_t requirement, std::uint32_t trophies) {
    info.Open(NotEnoughTrophiesText(requirement, trophies));
  });
  shop.onClick.Subscribe([menu] { menu->EnterShop(); });
  ConnectMultiplayerScreens(rooms, *menu, info, options.startRoomRace);
  cabinetButton.onClick.Subscribe([menu] { menu->ChangeScreen("Trophies"); });
  // The header's trophy count asks the server for its ranking, with a one-time hint.
  engine::Text& asking = Label(scene, trophiesButton->gameObject(), "Asking", "…", 20, kMuted, TextAnchor::LowerRight);
  Place(asking.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-8, 4}, {-16, -8});
  asking.gameObject().SetActive(false);
  auto& ranking = trophiesButton->gameObject().AddComponent<TrophiesButtonBehaviour>(&info, &asking.gameObject());
  trophiesButton->onClick.Subscribe([&ranking] { ranking.OnClick(); });
  engine::Image& hint = Panel(scene, trophiesButton->gameObject(), "Tooltip", kGold, 10);
  hint.raycastTarget = false;
  Place(hint.gameObject(), {1, 0}, {1, 0}, {1, 1}, {0, -8}, {230, 34});
  engine::Text& hintText = Label(scene, hint.gameObject(), "Text", "See where your trophies rank", 14, kBackground,
                                 TextAnchor::MiddleCenter, true);
  auto& tooltip = hint.gameObject().AddComponent<TooltipBehaviour>(&hintText);
  hint.gameObject().SetActive(false);
  trophiesButton->gameObject().AddComponent<TrophiesPositionsTutorialBehaviour>(&tooltip, &playerBehaviour, &player,
                                                                              trophiesButton);
  openTile = [menu, mainMenu, &info](const Tile& tile) {
    if (tile.title == "Race") menu->ChangeScreen("Race");
    else if (tile.title == "Rankings") menu->ChangeScreen("Leaderboards");
    else if (tile.title == "My profile") menu->ChangeScreen("Profile");
    else if (tile.title == "Options") menu->ChangeScreen("Options");
    else if (tile.title == "Quit") mainMenu->AskToQuit();
    else if (!tile.level.empty() && menu->engine().HasScene(tile.level)) SceneLoader::GetInstance().LoadSceneAfterAdvert(tile.level);
    else info.Open("The car customizer is coming soon.");
  };
  // The tile menu's callback outlives this function.
  tileMenu.GetComponent<MenuBehaviour>()->open = openTile;
}

void RegisterMainMenuScene(engine::Engine& engine, MainMenuOptions options) {
  engine.RegisterScene(kMainMenuSceneName, [options](engine::Scene& scene) { BuildMainMenuScene(scene, options); });
}

}  // namespace Redirar
