/*
 * Builds the end-of-race screens and wires them to a race already in the scene. The helpers lay
 * out widgets and collect pointers to them in RaceStatsTexts and SplashScreenParts, from which the
 * screens' components are constructed. AddEndOfRace makes the catalogue object with the shared
 * data holders first, then the canvases and screens, then the manager and the interface that are
 * given pointers to them, and attaches the button handlers last. The parts refer to each other by
 * raw pointer, so they have to stay alive together in the one scene.
 */
#include "endrace/end_race_scene.h"

#include "endrace/end_race_interface_behaviour.h"
#include "endrace/end_race_manager.h"
#include "endrace/race_stats_behaviour.h"
#include "endrace/rewards_system_behaviour.h"
#include "endrace/rolling_number.h"
#include "endrace/singleplayer_splash_screen.h"
#include "engine/game_object.h"
#include "engine/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "widgets/popup_builders.h"
#include "widgets/popups.h"
#include "progress/game_progress.h"
#include "progress/game_settings.h"
#include "scenes/race_behaviour.h"
#include "race/race_hud.h"
#include "car/desktop_controls.h"
#include "scenes/race_buttons.h"
#include "widgets/ui_builders.h"
#include "saves/player_preferences.h"
#include "services/analytics_initializer.h"
#include "startup/player_behaviour.h"

using Race::AddButton;
using Race::AddLabel;
using Race::AddPanel;

namespace {

const engine::Color kPanel{0.05f, 0.06f, 0.09f, 0.9f};
const engine::Color kRow{1, 1, 1, 0.06f};
const engine::Color kMuted{0.7f, 0.74f, 0.8f, 1};
const engine::Color kGold{0.98f, 0.82f, 0.3f, 1};
// The same colour as kGold at 14 percent opacity, so the gold notice text stands on a faint tint
// of itself.
const engine::Color kNotice{0.98f, 0.82f, 0.3f, 0.14f};

// The milestones' logger and its preferences, alive as long as the scene.
class ProgressHolder : public engine::Component {
 public:
  // Without preferences from the caller, PlayerPreferences is built by its default constructor;
  // either way this component owns the wrapper, while a passed engine::Preferences stays the
  // caller's and must outlive it.
  ProgressHolder(engine::Preferences* preferences, Tracking::Analytics& analytics)
      : prefs_(preferences ? std::make_unique<Kestrix::Saves::PlayerPreferences>(*preferences)
                           : std::make_unique<Kestrix::Saves::PlayerPreferences>()),
        progress(*prefs_, analytics) {}

 private:
  // Has to stay declared before progress: members are initialised in declaration order whatever
  // the initialiser list says, and progress is built from *prefs_. Destruction runs the other way,
  // so progress goes first and never sees its preferences gone.
  std::unique_ptr<Kestrix::Saves::PlayerPreferences> prefs_;

 public:
  GameProgress progress;
};

// Owns the reporter for the scene's lifetime, because the results interface gets only a bare
// pointer to it.
class AchievementsHolder : public engine::Component {
 public:
  explicit AchievementsHolder(Redirar::GamesService* service) : reporter(AchievementReporter::Create(service)) {}
  std::unique_ptr<AchievementReporter> reporter;
};

// AddLabel with the anchor fixed at the parent's centre, so `at` is an offset from the middle of
// the parent, plus an alignment and a colour.
engine::Text& Label(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Vector2 at,
                    engine::Vector2 size, int font, const std::string& text, engine::TextAnchor align,
                    engine::Color color = engine::Color::White()) {
  engine::Text& t = AddLabel(scene, parent, name, {0.5f, 0.5f}, at, size, font, text);
  t.alignment = align;
  t.SetColor(color);
  return t;
}

// A small green rounded panel with a bold number filling it. The returned component sits on the
// panel itself, so a caller hides the whole badge through its gameObject().
SplashAddition& Badge(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Vector2 at) {
  engine::GameObject& badge = AddPanel(scene, &parent, name, {0.5f, 0.5f}, at, {70, 34}, {0.16f, 0.62f, 0.3f, 1});
  auto* image = badge.GetComponent<engine::Image>();
  image->cornerRadius = 10;
  engine::Text& number = AddLabel(scene, badge, "Number", {0.5f, 0.5f}, {0, 0}, {70, 34}, 20);
  number.bold = true;
  return badge.AddComponent<SplashAddition>(&number, image);
}

// Lays out the statistics screen and appends its three buttons to `buttons`, without handlers;
// AddEndOfRace attaches those. The order in which they are appended is part of the contract, since
// the caller picks them by index.
RaceStatsBehaviour& BuildStats(engine::Scene& scene, engine::GameObject& parent, std::vector<engine::Button*>& buttons) {
  constexpr float kWidth = 640;
  engine::GameObject& screen = scene.CreateObject("RaceStats", &parent);
  Race::PlaceRect(screen, {0.5f, 0.5f}, {0, 0}, {kWidth, 680});
  screen.AddComponent<engine::Image>().SetColor(kPanel);
  screen.GetComponent<engine::Image>()->cornerRadius = 16;
  Label(scene, screen, "Title", {0, 298}, {600, 50}, 34, "RACE RESULTS", engine::TextAnchor::MiddleCenter, kGold)
      .bold = true;

  engine::GameObject& scroll = scene.CreateObject("Scroll", &screen);
  Race::PlaceRect(scroll, {0.5f, 0.5f}, {0, 15}, {kWidth - 40, 470});
  engine::GameObject& content = scene.CreateObject("Content", &scroll);
  // The content is as large as the viewport, 600 by 470, and the eight rows fit in it: the first
  // reaches up to 231 and the last down to -172, within the 235 on either side of the centre.
  auto& contentRect = Race::PlaceRect(content, {0.5f, 0.5f}, {0, 0}, {kWidth - 40, 470});
  auto& view = scroll.AddComponent<engine::ScrollView>();
  view.viewport = scroll.GetComponent<engine::RectTransform>();
  view.content = &contentRect;

  RaceStatsTexts texts;
  // Centre of the next row, moved down by each call of row: 46 of height and a gap of 5 make the
  // step of 51, so the rows stand at 208, 157, 106 and so on. The order of the calls is therefore
  // the order on the screen.
  float y = 208;
  auto row = [&](const std::string& name, const std::string& title) -> engine::Text& {
    engine::GameObject& r = AddPanel(scene, &content, name, {0.5f, 0.5f}, {0, y}, {kWidth - 60, 46}, kRow);
    r.GetComponent<engine::Image>()->cornerRadius = 8;
    engine::Text& caption = Label(scene, r, "Title", {-130, 0}, {300, 46}, 24, title, engine::TextAnchor::MiddleLeft,
                                  kMuted);
    (void)caption;
    engine::Text& value = Label(scene, r, "Value", {110, 0}, {340, 46}, 26, "", engine::TextAnchor::MiddleRight);
    value.bold = true;
    y -= 51;
    return value;
  };
  texts.bestTime = &row("BestTime", "Best time");
  texts.raceTime = &row("RaceTime", "Race time");
  // row returns only the value text, so the caption is looked up by name. The names have to match
  // those given in row, as the results of FindChild are used without a check.
  texts.raceTimeTitle = content.FindChild("RaceTime")->FindChild("Title")->GetComponent<engine::Text>();
  texts.reactionTime = &row("Reaction", "Reaction");
  texts.topSpeed = &row("TopSpeed", "Top speed");
  texts.totalPenalty = &row("Penalty", "Penalty");
  texts.nextGoal = &row("NextGoal", "Next goal");
  // An ordinary row whose value also rolls like a rank, with a badge for the change. The row's
  // panel is reached as the parent of the value text, which holds only while row puts the value
  // directly under the panel.
  auto rankRow = [&](const std::string& name, const std::string& title, RollingNumber*& number,
                     SplashAddition*& change) {
    engine::Text& value = row(name, title);
    engine::GameObject& r = *value.gameObject().Parent();
    number = &value.gameObject().AddComponent<RollingNumber>(&value, std::make_shared<RollingTrackRank>());
    // The rank ends on the same edge as every other value; its change stands after the
    // row's title, clear of the longest rank.
    change = &Badge(scene, r, "Change", {-60, 0});
    change->gameObject().SetActive(false);
  };
  // The six rows above leave y at -98, so these two stand at -98 and -149 and y ends at -200. The
  // notice below is centred 76.5 higher, at -123.5, midway between them, and its height of 97 is
  // one step of 51 plus a row's 46, which covers exactly both.
  rankRow("NationalRank", "National rank", texts.nationalRank, texts.nationalRankChange);
  rankRow("WorldRank", "World rank", texts.worldRank, texts.worldRankChange);
  // Over the two rank rows, for a time the server did not take.
  engine::GameObject& notice =
      AddPanel(scene, &content, "UploadNotice", {0.5f, 0.5f}, {0, y + 51 * 1.5f}, {kWidth - 60, 97}, kNotice);
  notice.GetComponent<engine::Image>()->cornerRadius = 8;
  texts.notice =
      &Label(scene, notice, "Text", {0, 0}, {kWidth - 100, 90}, 22, "", engine::TextAnchor::MiddleCenter, kGold);
  texts.notice->wrap = true;
  texts.noticePanel = &notice;
  notice.SetActive(false);

  // Constructed only now because the component is given the struct of text pointers, which has to
  // be complete by then.
  auto& stats = screen.AddComponent<RaceStatsBehaviour>(texts);
  stats.statsWidth = kWidth;
  stats.changeFormat = "+{0}";
  // These become buttons[0], [1] and [2] in AddEndOfRace: restart, analysis, menu. Inserting or
  // reordering one here means changing the indices there.
  buttons.push_back(&AddButton(scene, screen, "Restart", "Race again", {0.5f, 0}, {-205, 44}, {190, 56}));
  buttons.push_back(&AddButton(scene, screen, "Analysis", "Lap analysis", {0.5f, 0}, {0, 44}, {190, 56}));
  buttons.push_back(&AddButton(scene, screen, "Menu", "Menu", {0.5f, 0}, {205, 44}, {190, 56}));
  return stats;
}

// Builds the splash with two pages of 1280 by 720, the trophy and the rewards information, over a
// backdrop of 4000 by 4000 that reaches well past them. The button comes back through `skip`,
// still without a handler.
SingleplayerSplashScreen& BuildSplash(engine::Scene& scene, engine::GameObject& parent, engine::Button*& skip) {
  engine::GameObject& splash = AddPanel(scene, &parent, "Splash", {0.5f, 0.5f}, {0, 0}, {4000, 4000},
                                        {0.02f, 0.03f, 0.06f, 0.94f});
  SplashScreenParts parts;
  engine::GameObject& trophy = scene.CreateObject("Trophy", &splash);
  Race::PlaceRect(trophy, {0.5f, 0.5f}, {0, 0}, {1280, 720});
  engine::GameObject& disc = AddPanel(scene, &trophy, "Image", {0.5f, 0.5f}, {0, 70}, {220, 220}, kGold);
  parts.trophyImage = disc.GetComponent<engine::Image>();
  // Half of the side of 220, which turns the square panel into a circle; the rim does the same
  // with 75 on 150.
  parts.trophyImage->cornerRadius = 110;
  AddPanel(scene, &disc, "Rim", {0.5f, 0.5f}, {0, 0}, {150, 150}, {1, 1, 1, 0.18f})
      .GetComponent<engine::Image>()->cornerRadius = 75;
  parts.trophyName = &AddLabel(scene, trophy, "Name", {0.5f, 0.5f}, {0, -130}, {700, 110}, 44);
  parts.trophyName->bold = true;
  AddLabel(scene, trophy, "Won", {0.5f, 0.5f}, {0, 230}, {700, 50}, 28, "New trophy!").SetColor(kMuted);
  parts.trophyPage = &trophy;

  engine::GameObject& info = scene.CreateObject("Info", &splash);
  Race::PlaceRect(info, {0.5f, 0.5f}, {0, 0}, {1280, 720});
  AddLabel(scene, info, "Title", {0.5f, 0.5f}, {0, 250}, {800, 60}, 40, "REWARDS").SetColor(kGold);
  engine::GameObject& rewards = scene.CreateObject("Rewards", &info);
  Race::PlaceRect(rewards, {0.5f, 0.5f}, {0, 0}, {1280, 720});
  // The four boxes hang under this one object, while the notice is its sibling under the info
  // page, so the boxes can be hidden together and the notice still shown.
  parts.rewards = &rewards;
  // For a time the server did not take: no counts it has not given, but what became of it.
  parts.notice = &AddLabel(scene, info, "Notice", {0.5f, 0.5f}, {0, 20}, {760, 200}, 30, "");
  parts.notice->wrap = true;
  parts.notice->SetColor(kGold);
  parts.notice->gameObject().SetActive(false);
  // Makes one box of the upper row and writes its widgets into the references passed in, here
  // fields of `parts`. Centres at -170 and 170 with a width of 300 leave 40 between the boxes.
  auto column = [&](const std::string& name, float x, const std::string& title, RollingNumber*& number,
                    engine::Text*& addition, std::shared_ptr<const RollingNumberFormat> format) {
    engine::GameObject& box = AddPanel(scene, &rewards, name, {0.5f, 0.5f}, {x, 100}, {300, 190}, kPanel);
    box.GetComponent<engine::Image>()->cornerRadius = 14;
    AddLabel(scene, box, "Title", {0.5f, 0.5f}, {0, 60}, {280, 40}, 24, title).SetColor(kMuted);
    engine::Text& value = AddLabel(scene, box, "Value", {0.5f, 0.5f}, {0, 5}, {280, 60}, 44);
    value.bold = true;
    number = &value.gameObject().AddComponent<RollingNumber>(&value, std::move(format));
    number->alwaysAnimate = true;
    addition = &AddLabel(scene, box, "Addition", {0.5f, 0.5f}, {0, -55}, {280, 40}, 26);
    addition->SetColor({0.4f, 0.9f, 0.5f, 1});
  };
  column("Coins", -170, "Coins", parts.coinsBalance, parts.coinsAddition, std::make_shared<RollingSeparatedNumber>());
  column("Trophies", 170, "Trophies", parts.trophiesCount, parts.trophiesAddition,
         std::make_shared<RollingNumberFormat>());
  // The lower row's counterpart of column, with a line for the number of players. Its boxes span
  // -245 to -35 in height and the upper ones 5 to 195, so the gap of 40 is kept here too.
  auto rank = [&](const std::string& name, float x, const std::string& title, RollingNumber*& number,
                  engine::Text*& improvement, engine::Text*& players) {
    engine::GameObject& box = AddPanel(scene, &rewards, name, {0.5f, 0.5f}, {x, -140}, {300, 210}, kPanel);
    box.GetComponent<engine::Image>()->cornerRadius = 14;
    AddLabel(scene, box, "Title", {0.5f, 0.5f}, {0, 70}, {280, 40}, 24, title).SetColor(kMuted);
    engine::Text& value = AddLabel(scene, box, "Value", {0.5f, 0.5f}, {0, 15}, {280, 60}, 44);
    value.bold = true;
    number = &value.gameObject().AddComponent<RollingNumber>(&value, std::make_shared<RollingTrackRank>());
    number->alwaysAnimate = true;
    improvement = &AddLabel(scene, box, "Improvement", {0.5f, 0.5f}, {0, -40}, {280, 34}, 24);
    improvement->SetColor({0.4f, 0.9f, 0.5f, 1});
    players = &AddLabel(scene, box, "Players", {0.5f, 0.5f}, {0, -78}, {280, 30}, 20);
    players->SetColor(kMuted);
  };
  rank("World", -170, "World trophy rank", parts.worldPlacement, parts.worldRankImprovement, parts.worldPlayers);
  rank("National", 170, "National trophy rank", parts.nationalPlacement, parts.nationalRankImprovement,
       parts.nationalPlayers);
  // Found by the name given to the rank box above, so this must come after that call and follow
  // any renaming. At 118 and 36 wide, the flag ends at 136, inside the box's half width of 150.
  engine::GameObject& flag = scene.CreateObject("Flag", rewards.FindChild("National"));
  Race::PlaceRect(flag, {0.5f, 0.5f}, {118, 70}, {36, 24});
  parts.nationalFlag = &flag.AddComponent<engine::Image>();
  parts.infoPage = &info;
  // Only the trophy page is left active under the splash, so the two pages do not start out on top
  // of each other.
  info.SetActive(false);

  // A child of the splash rather than of a page, so it stays when the pages change.
  skip = &AddButton(scene, splash, "Continue", "Continue", {0.5f, 0.5f}, {0, -310}, {240, 56});
  auto& screen = splash.AddComponent<SingleplayerSplashScreen>(parts);
  splash.SetActive(false);
  return screen;
}

}  // namespace

// Expects a race scene that is already built: race.endRaceCanvas and race.manager are dereferenced
// without a check, whereas race.times may be null. `options` is only borrowed for the call, so
// whatever a handler needs later is copied out of it.
EndOfRace AddEndOfRace(engine::Scene& scene, RaceScene& race, const EndOfRaceOptions& options) {
  EndOfRace made;
  Tracking::Analytics& analytics = options.analytics ? *options.analytics : Tracking::AnalyticsInitializer::GetInstance().analytics();
  engine::GameObject& catalogue = scene.CreateObject("Rewards");
  auto& rewardsList = catalogue.AddComponent<RewardsListBehaviour>(ShippedRewards());
  NationalitiesCatalogue n = ShippedNationalities();
  auto& nations = catalogue.AddComponent<NationalitiesListBehaviour>(n.nationalities, n.defaultNationalityId,
                                                                     n.blankNationalityFlag);
  // The player keeps to the nations list made just above, so that component has to exist first.
  made.player = &scene.CreateObject("Player").AddComponent<PlayerBehaviour>(&nations, options.tracksList);
  auto& progress = catalogue.AddComponent<ProgressHolder>(options.preferences, analytics);
  auto& achievements = catalogue.AddComponent<AchievementsHolder>(options.gamesService);

  // The overlay and the retry question draw over everything of the race.
  engine::Canvas& overlayCanvas = Redirar::AddPopupCanvas(scene, "EndRaceOverlay", 40);
  Redirar::Fade& fade = Redirar::BuildFade(scene, overlayCanvas.gameObject());
  fade.duration = 0.6f;
  engine::Canvas& popupCanvas = Redirar::AddPopupCanvas(scene, "EndRacePopups", 60);
  Redirar::PopupsBehaviour& popups = Redirar::BuildPopups(scene, popupCanvas.gameObject());
  popups.info = &Redirar::BuildErrorPopup(scene, popups.gameObject(), "InfoPopup");

  engine::GameObject& results = race.endRaceCanvas->gameObject();
  std::vector<engine::Button*> buttons;
  // Both screens go on the race's own results canvas, not on the two canvases made here.
  made.stats = &BuildStats(scene, results, buttons);
  engine::Button* skip = nullptr;
  made.splash = &BuildSplash(scene, results, skip);

  // Gathers what the manager works with. The rewards system is the one entry that cannot be filled
  // yet, as its constructor takes the manager.
  EndRaceManagerData data;
  data.raceTimeController = race.clock;
  data.collector = race.collector;
  data.raceStateMachine = race.raceStateMachine;
  data.tracksList = options.tracksList;
  data.player = made.player;
  data.progress = &progress.progress;
  data.analytics = &analytics;
  data.popups = &popups;
  data.overlay = &fade;
  data.raceStats = made.stats;
  data.fuelInitializer = options.fuelInitializer;
  data.gamesService = options.gamesService;
  data.multiplayer = options.room;
  data.downloader = options.roomTimes;
  data.finisher = options.roomFinisher;
  data.raceTime = race.finishPanel;
  data.raceTimes = race.times ? &race.times->gameObject() : nullptr;
  data.car = race.car;
  data.setCamera = options.setCamera;
  made.manager = &race.manager->AddComponent<EndRaceManager>(data);
  made.rewards = &catalogue.AddComponent<RewardsSystemBehaviour>(options.raceBehaviour, &rewardsList, made.player,
                                                                  made.manager);
  // Closes the circle between the two: the manager is built first without a rewards system, the
  // rewards system is built with the manager, and the pointer is then put in. Nothing may need
  // data.rewardsSystem before this line.
  made.manager->data.rewardsSystem = made.rewards;

  EndRaceInterfaceData ui;
  ui.endRace = made.manager;
  ui.race = options.raceBehaviour;
  ui.rewardsList = &rewardsList;
  ui.splashScreen = made.splash;
  ui.raceStats = made.stats;
  ui.canvas = race.endRaceCanvas;
  ui.machine = race.raceStateMachine;
  ui.achievements = achievements.reporter.get();
  made.results = &results.AddComponent<EndRaceInterfaceBehaviour>(ui);

  // The handlers capture this plain pointer by value; capturing `made` by reference would leave
  // them with a dead local once the function returns.
  RaceStatsBehaviour* stats = made.stats;
  stats->toMenu = options.toMenu;
  stats->restart = options.restart;
  buttons[0]->onClickAdded.Subscribe([stats] { stats->RestartRace(); });
  buttons[2]->onClickAdded.Subscribe([stats] { stats->BackToMenu(); });
  engine::Button* analysis = buttons[1];
  if (options.lapAnalysis) {
    // A copy for the handler to own, since the caller's options may be gone by the time the button
    // is pressed.
    auto open = options.lapAnalysis;
    analysis->onClickAdded.Subscribe([open, analysis] {
      // False means there is no lap to compare with, so the button is greyed out after the first
      // try; nothing here enables it again. The empty callback is enough because this screen has
      // nothing to do when the page closes.
      if (!open([] {})) analysis->SetInteractable(false);
    });
  } else {
    // With no analysis to open, the button is hidden rather than disabled, and its neighbours keep
    // their places.
    analysis->gameObject().SetActive(false);
  }
  SingleplayerSplashScreen* splash = made.splash;
  skip->onClickAdded.Subscribe([splash] { splash->Skip(); });
  // Return and Space are bound to the same button, so the splash can be passed from the keyboard.
  skip->gameObject().AddComponent<Race::ButtonKeyBinding>(std::vector<engine::Key>{engine::Key::Return, engine::Key::Space});
  return made;
}
