#include "app/autoplay.h"
#include "app/autoplay_steps.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <utility>

#include "api/api.h"
#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_report.h"
#include "engine/ui/text_metrics.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "fuel/fuel_state.h"
#include "customizations/customization_interface.h"
#include "customizations/customizer_scene.h"
#include "customizations/orbit_controls.h"
#include "engine/ui/scroll_view.h"
#include "leaderboards/leaderboard_screen.h"
#include "ghosts/ghosts_popup.h"
#include "menus/multiplayer_tile.h"
#include "widgets/popups.h"
#include "progress/game_settings.h"
#include "multiplayer/end_multiplayer_race_interface.h"
#include "model/track_time.h"
#include "progress/track_catalogue.h"
#include "replay/replay_viewer.h"
#include "startup/intro_scene.h"
#include "startup/player_state.h"
#include "startup/player_behaviour.h"
#include "startup/scene_loader.h"

namespace app {

using Outcome = Autoplay::Outcome;

// Waits for the menu to show `screen`, then presses the button named or captioned `button`.
Autoplay::Step PressOn(const std::string& screen, const std::string& button) {
  return {"press \"" + button + "\" on " + screen, [screen, button](Autoplay& a) {
            // A wrong screen or a missing button means "not yet": the screen may still be
            // changing, or a popup may cover the button. The step's time limit ends a wait that
            // lasts too long; only a button that was found and refuses the press fails at once.
            if (a.MenuScreen() != screen) return Outcome::Wait();
            engine::Button* b = a.FindButton(button);
            if (!b) return Outcome::Wait();
            return a.Press(*b) ? Outcome::Done() : Outcome::Fail("\"" + button + "\" did not respond");
          }};
}

Autoplay::Step WaitForScreen(const std::string& screen) {
  return {"reach " + screen, [screen](Autoplay& a) { return a.MenuScreen() == screen ? Outcome::Done() : Outcome::Wait(); }};
}

namespace {

// Frames into a screen when its layout is checked again: a leaderboard's rows come a
// second of game time after it opens.
constexpr int kLayoutRecheck = 60;

Kestrix::Customizations::CustomizationInterface* Customizer(engine::Engine& engine) {
  if (engine.ActiveScene().Name() != Kestrix::Customizations::kCustomizerScene) return nullptr;
  return engine.ActiveScene().FindComponent<Kestrix::Customizations::CustomizationInterface>();
}

std::string CustomizerView(engine::Engine& engine) {
  const auto* ui = Customizer(engine);
  if (!ui || ui->CurrentView() == Kestrix::Customizations::CustomizationInterface::View::Loading) return "";
  return Kestrix::Customizations::CustomizationInterface::ViewName(ui->CurrentView());
}

// Waits for the customizer to show `view`, then presses the button named or captioned `button`.
Autoplay::Step PressInCustomizer(const std::string& view, const std::string& button) {
  return {"press \"" + button + "\" on the customizer's " + view, [view, button](Autoplay& a) {
            if (CustomizerView(a.Engine()) != view || a.OpenPopup("ConfirmPopup")) return Outcome::Wait();
            engine::Button* b = a.FindButton(button);
            if (!b) return Outcome::Wait();
            return a.Press(*b) ? Outcome::Done() : Outcome::Fail("\"" + button + "\" did not respond");
          }};
}
// Through the results as a player goes: the trophy splash's pages (Continue skips
// them), then the statistics, whose race time it notes before leaving for the menu.
// On the tour it opens the lap analysis from the statistics first, and comes back.
Autoplay::Step FinishTheRace(bool tour) {
  auto analysed = std::make_shared<bool>(!tour);
  return Autoplay::Step{"finish the race", [analysed](Autoplay& a) {
             // Seen (and pictured) for a moment before the run ends with the reason.
             if (a.OpenPopup("RefuelPopup") && a.FramesOnScreen() > std::max(a.framesOnScreen, 4))
               return Outcome::Fail("the tank is empty: the race button asks to refuel");
             engine::Scene& scene = a.Engine().ActiveScene();
             engine::GameObject* splash = scene.Find("EndRaceInterface/Splash");
             if (splash && splash->ActiveInHierarchy()) {
               if (engine::Button* skip = a.FindButton("Continue")) a.Press(*skip);
               return Outcome::Wait();
             }
             engine::GameObject* stats = scene.Find("EndRaceInterface/RaceStats");
             if (!stats || !stats->ActiveInHierarchy()) return Outcome::Wait();
             // Read, as a player reads it, once it has slid into place.
             if (a.Screen() == "LapAnalysis") {
               engine::Button* next = a.FindButtonIn("LapAnalysis", "Continue");
               if (next && a.Press(*next)) *analysed = true;
               return Outcome::Wait();
             }
             if (a.Screen() != "Results") return Outcome::Wait();
             if (!*analysed) {
               engine::Button* analysis = a.FindButton("Analysis");
               if (!analysis) return Outcome::Wait();
               if (!a.Press(*analysis)) *analysed = true;  // nothing to compare the lap with
               return Outcome::Wait();
             }
             engine::GameObject* time = scene.Find("EndRaceInterface/RaceStats/Scroll/Content/RaceTime/Value");
             const auto* text = time ? time->GetComponent<engine::Text>() : nullptr;
             engine::Button* menu = a.FindButton("Menu");
             if (!menu) return Outcome::Wait();
             a.Out() << "race: " << scene.Name() << " " << (text ? text->text : "(no time)") << "\n";
             a.CountRace();
             return a.Press(*menu) ? Outcome::Done() : Outcome::Fail("\"Menu\" did not respond");
           },
           300};
}


}  // namespace

Autoplay::Autoplay(engine::Engine& engine, int rounds, std::ostream& out, bool tour)
    : engine_(engine), out_(out), tour_(tour) {
  token_ = engine_.beginFrame.Subscribe([this] { Tick(); });
  AddSignIn();
  AddShopping();
  if (tour) AddTour();
  for (int r = 0; r < rounds; ++r) AddRound(r);
  // A run for a room alone has no rounds, and its room is what it is for.
  if (rounds > 0) {
    AddUnlockRaceAndBoard();
    AddAdvertRewards();
    AddCustomization();
  }
  AddStep(WaitForScreen("MainMenu"));
}

// The subscribed callback holds `this`; left in place it would call into a destroyed object on the
// next frame.
Autoplay::~Autoplay() { engine_.beginFrame.Unsubscribe(token_); }

void Autoplay::AddSignIn() {
  // A name no other run took; a taken one gets another digit.
  nickname_ = "Autoplay" + std::to_string(std::random_device{}() % 100000);
  // One step covers the whole start-up. Each call deals with the popup it finds open and returns
  // Wait, so popups may come in another order or not at all, and the 120 seconds are shared by all
  // of them. Maintenance and update notices are checked first because no answer gets past them.
  AddStep({"sign in through the start-up", [](Autoplay& a) {
             if (a.MenuScreen() == "MainMenu") return Outcome::Done();
             if (a.Engine().ActiveScene().Name() != Redirar::kIntroScene) return Outcome::Wait();
             if (a.OpenPopup("ServerMaintenance")) return Outcome::Fail("the server is in maintenance");
             if (a.OpenPopup("GameUpdatePopup")) return Outcome::Fail("the server asks for a newer game version");
             if (engine::GameObject* popup = a.OpenPopup("NationalityPopup")) {
               engine::Button* country = nullptr;
               if (engine::GameObject* list = popup->FindChild("Countries"))
                 for (engine::GameObject* cell : list->Children())
                   if (auto* b = cell->GetComponent<engine::Button>(); b && !country) country = b;
               // The list may not be filled yet, so an absent country means another try, not a
               // failure.
               if (!country) return Outcome::Wait();
               a.Press(*country);
               // If Accept cannot be pressed yet, the next call presses the same first country
               // again and then retries.
               if (engine::Button* ok = a.FindButtonIn("NationalityPopup", "Accept")) a.Press(*ok);
               return Outcome::Wait();
             }
             if (engine::GameObject* popup = a.OpenPopup("NicknamePopup")) {
               auto* field = popup->GetComponentInChildren<engine::InputField>();
               if (!field) return Outcome::Fail("the nickname popup has no field");
               engine::GameObject* error = popup->FindChild("Error");
               const auto* errorText = error ? error->GetComponent<engine::Text>() : nullptr;
               // An error counts against the name only while the field holds that very name. It
               // then grows by one digit, say Autoplay417 to Autoplay4178, which makes the field
               // differ and so leads to the retyping below.
               if (errorText && !errorText->text.empty() && field->GetText() == a.nickname_)
                 a.nickname_ += std::to_string(std::random_device{}() % 10);
               // Accept is left for a later call, once the field reads back the full name. A field
               // that does not take all of it keeps this branch running until the time limit.
               if (field->GetText() != a.nickname_) {
                 field->Press();
                 while (!field->GetText().empty()) field->Backspace();
                 field->Type(a.nickname_);
                 return Outcome::Wait();
               }
               if (engine::Button* ok = a.FindButtonIn("NicknamePopup", "Accept")) a.Press(*ok);
               return Outcome::Wait();
             }
             if (a.OpenPopup("LinkAccountsPopup")) {
               if (engine::Button* fresh = a.FindButtonIn("LinkAccountsPopup", "Cancel")) a.Press(*fresh);
               return Outcome::Wait();
             }
             if (engine::GameObject* popup = a.OpenPopup("ConfirmPopup")) {
               engine::GameObject* question = popup->FindChild("Question");
               const std::string text = question && question->GetComponent<engine::Text>()
                                            ? question->GetComponent<engine::Text>()->text
                                            : "";
               // Only the question about playing offline is accepted. Any other one ends the run
               // with its text as the reason, instead of agreeing to something unknown.
               if (text.find("offline") == std::string::npos) return Outcome::Fail("the start-up asks: " + text);
               if (engine::Button* offline = a.FindButtonIn("ConfirmPopup", "Accept")) a.Press(*offline);
             }
             return Outcome::Wait();
           },
           120});
}

void Autoplay::AddShopping() {
  // The day's first start shows the daily bonus over the menu; the player collects it.
  AddStep({"collect the daily bonus", [](Autoplay& a) {
             if (a.MenuScreen() != "MainMenu") return Outcome::Wait();
             if (!a.OpenPopup("DailyBonusPopup")) {
               // Still due: it follows the graphics preset's popup after a moment.
               const Kestrix::PlayerState* state = Kestrix::PlayerState::GetInstance();
               return state && state->GetDailyBonusCount() != 0 ? Outcome::Wait() : Outcome::Done();
             }
             if (a.FramesOnScreen() <= std::max(a.framesOnScreen, 4)) return Outcome::Wait();
             engine::Button* collect = a.FindButtonIn("DailyBonusPopup", "Collect");
             return collect && a.Press(*collect) ? Outcome::Done() : Outcome::Wait();
           }});
  // A pack from the test store, booked at the server: the balance grows by its coins.
  auto coins = std::make_shared<std::optional<std::uint32_t>>();
  AddStep(PressOn("MainMenu", "Shop"));
  AddStep({"buy 6 000 coins in the test store", [coins](Autoplay& a) {
             // A second on the screen first: the daily bonus has rolled into the balance by then.
             if (a.MenuScreen() != "Shop" || a.FramesOnScreen() <= std::max(a.framesOnScreen, 60)) return Outcome::Wait();
             if (a.OpenPopup("ConfirmPopup")) return Outcome::Fail("the purchase could not be booked");
             const std::uint32_t balance = GameSettings::GetInstance().Wallet()->GetCoins();
             // Buying needs the store and the server that books it.
             engine::GameObject* unavailable = a.Engine().ActiveScene().Find("MainMenuCanvas/Content/Shop/Unavailable");
             if (!*coins && ((unavailable && unavailable->ActiveInHierarchy()) || !Redirar::Api::GetInstance().authenticated())) {
               a.Out() << "shop: " << (unavailable && unavailable->ActiveInHierarchy() ? "the store is unavailable" : "offline")
                       << ", nothing bought\n";
               return Outcome::Done();
             }
             if (!*coins) {
               // On sale, the pack's tile sells the sale product.
               engine::Button* pack = a.FindButton("coins6000");
               if (!pack) pack = a.FindButton("coins6000_sale");
               if (!pack) return Outcome::Wait();
               a.Out() << "buying: " << pack->gameObject().Name() << "\n";
               *coins = balance;
               return a.Press(*pack) ? Outcome::Wait() : Outcome::Fail("the pack did not respond");
             }
             if (balance != **coins + 6000) return Outcome::Wait();
             a.Out() << "bought: 6000 coins, balance " << balance << "\n";
             return Outcome::Done();
           },
           60});
  AddStep(PressOn("Shop", "Back"));
  AddStep(WaitForScreen("MainMenu"));
}

void Autoplay::AddTour() {
  // Each screen reached the way a player reaches it, and left with the footer's Back.
  const std::vector<std::pair<std::string, std::string>> visits{
      {"Tile Options", "Options"},       {"Tile My profile", "Profile"}, {"Tile Rankings", "Leaderboards"},
      {"Trophies", "Trophies"},    {"Credits", "Credits"},         {"Achievements", "Achievements"},
      {"Shop", "Shop"}};
  for (const auto& [button, screen] : visits) {
    AddStep(PressOn("MainMenu", button));
    AddStep(PressOn(screen, "Back"));
  }
  // A locked level and a locked track: each asks before it spends coins or sends to the
  // shop; the tour says no.
  auto declineUnlock = [](const std::string& where) {
    return Step{"decline the unlock question on " + where, [](Autoplay& a) {
                  if (!a.OpenPopup("ConfirmPopup") || a.FramesOnScreen() <= std::max(a.framesOnScreen, 4))
                    return Outcome::Wait();
                  engine::Button* no = a.FindButtonIn("ConfirmPopup", "Decline");
                  return no && a.Press(*no) ? Outcome::Done() : Outcome::Wait();
                }};
  };
  AddStep(PressOn("MainMenu", "Tile Race"));
  AddStep(PressOn("Race", "Difficulty2"));
  AddStep(declineUnlock("Race"));
  AddStep(PressOn("Race", "Difficulty1"));
  // The ghost choice before a race, on the first track (its OK is answered like any other).
  AddStep(PressOn("Tracks", "track-01"));
  AddStep(PressOn("Track", "Ghosts"));
  AddStep(PressOn("Track", "Back"));
  AddStep(PressOn("Tracks", "track-03"));
  AddStep(PressOn("Track", "Start"));
  AddStep(declineUnlock("Track"));
  AddStep(PressOn("Track", "Back"));
  AddStep(PressOn("Tracks", "Back"));
  AddStep(PressOn("Race", "Back"));
  // Finding a room spends fuel, so the tour looks at the multiplayer screen only; a new
  // player's tile is still locked and says how many trophies it needs.
  // The locked tile's answer is an explanation, which the player answers on the way
  // (before any step looks): the step sees that it came up and went.
  auto answers = std::make_shared<int>(0);
  AddStep({"press \"Multiplayer\" on MainMenu", [answers](Autoplay& a) {
             if (a.MenuScreen() != "MainMenu") return Outcome::Wait();
             engine::Button* b = a.FindButton("Multiplayer");
             if (!b) return Outcome::Wait();
             *answers = a.TimesSeen("MainMenu-InfoPopup");
             return a.Press(*b) ? Outcome::Done() : Outcome::Fail("\"Multiplayer\" did not respond");
           }});
  AddStep({"look at the multiplayer screen or the locked tile's answer", [answers](Autoplay& a) {
             if (a.MenuScreen() == "Multiplayer") {
               engine::Button* back = a.FindButton("Back");
               return back && a.Press(*back) ? Outcome::Done() : Outcome::Wait();
             }
             const bool answered = a.TimesSeen("MainMenu-InfoPopup") > *answers && !a.OpenPopup("InfoPopup");
             return a.MenuScreen() == "MainMenu" && answered ? Outcome::Done() : Outcome::Wait();
           }});
  AddStep(WaitForScreen("MainMenu"));
}

void Autoplay::AddRound(int round) {
  AddStep({"start round", [round](Autoplay& a) {
             a.round_ = round;
             return Outcome::Done();
           }});
  AddStep(PressOn("MainMenu", "Tile Race"));
  AddStep(PressOn("Race", "Difficulty1"));
  // An open track: the tile of a locked one says so. Each round takes the next open one.
  AddStep({"choose an open track", [](Autoplay& a) {
             if (a.MenuScreen() != "Tracks") return Outcome::Wait();
             std::vector<engine::Button*> open;
             for (engine::Button* b : a.PressableButtons())
               // A locked tile says so, or offers the unlock once the coins cover it.
               if (IsTrackSceneName(b->gameObject().Name()) && Caption(*b).find("Locked") == std::string::npos &&
                   Caption(*b).find("Unlock") == std::string::npos)
                 open.push_back(b);
             if (open.empty()) return Outcome::Wait();
             engine::Button& pick = *open[static_cast<std::size_t>(a.Round()) % open.size()];
             return a.Press(pick) ? Outcome::Done() : Outcome::Fail("the track tile did not respond");
           }});
  AddStep(PressOn("Track", "Start"));
  AddStep(FinishTheRace(tour_));
  AddStep(WaitForScreen("MainMenu"));
}

void Autoplay::AddCustomization() {
  AddStep(PressOn("MainMenu", "Tile Car customizer"));
  AddStep(PressInCustomizer("Parts", "Car body"));
  AddStep(PressInCustomizer("ColorsCount", "Colors2"));
  // The cheapest decal for sale that the coins cover, previewed, then bought.
  auto bought = std::make_shared<Kestrix::Customizations::CarDecal>();
  AddStep({"choose a decal the earned coins buy", [bought](Autoplay& a) {
             auto* ui = Customizer(a.Engine());
             const std::string view = CustomizerView(a.Engine());
             if (!ui || (view != "Decals" && view != "DecalPreview") || a.FramesOnScreen() < 2) return Outcome::Wait();
             const Kestrix::PlayerState* state = Kestrix::PlayerState::GetInstance();
             if (!state || !ui->player) return Outcome::Fail("the customizer has no player state");
             const std::uint32_t coins = ui->player->currency();
             const Kestrix::Customizations::CarDecal* pick = nullptr;
             for (const auto& d : ui->CarDecals().at(1))
               if (!state->IsDecalUnlocked(d.id) && d.price > 0 && d.price <= coins && (!pick || d.price < pick->price))
                 pick = &d;
             if (!pick) return Outcome::Fail("no decal for sale within the " + std::to_string(coins) + " coins earned");
             engine::Button* b = a.FindButton(pick->name);
             if (!b) return Outcome::Wait();
             *bought = *pick;
             return a.Press(*b) ? Outcome::Done() : Outcome::Fail("the decal did not respond");
           }});
  AddStep(PressInCustomizer("DecalPreview", "Accept"));
  AddStep({"confirm the purchase", [](Autoplay& a) {
             engine::GameObject* popup = a.OpenPopup("ConfirmPopup");
             if (!popup || a.FramesOnScreen() <= std::max(a.framesOnScreen, 2)) return Outcome::Wait();
             engine::GameObject* question = popup->FindChild("Question");
             const auto* text = question ? question->GetComponent<engine::Text>() : nullptr;
             if (text && text->text.find("enough coins") != std::string::npos) return Outcome::Fail(text->text);
             engine::Button* yes = a.FindButtonIn("ConfirmPopup", "Accept");
             return yes && a.Press(*yes) ? Outcome::Done() : Outcome::Wait();
           }});
  AddStep({"see the decal bought", [bought](Autoplay& a) {
             if (a.OpenPopup("ErrorPopup")) return Outcome::Fail("the purchase failed");
             const Kestrix::PlayerState* state = Kestrix::PlayerState::GetInstance();
             if (CustomizerView(a.Engine()) != "DecalColors" || !state || !state->IsDecalUnlocked(bought->id))
               return Outcome::Wait();
             a.Out() << "customized: bought " << bought->name << " (decal " << bought->id << ") for " << bought->price
                     << " coins\n";
             return Outcome::Done();
           }});
  // Colour A in black, so the decal stands out from the white body.
  AddStep(PressInCustomizer("DecalColors", "color A"));
  AddStep(PressInCustomizer("ColorPreview", "black"));  // the worn colour comes up chosen
  AddStep(PressInCustomizer("ColorPreview", "Accept"));
  // The car from another side: a drag across the screen, as a player turns it.
  auto frames = std::make_shared<int>(0);
  AddStep({"turn the car round", [frames](Autoplay& a) {
             auto* orbit = a.Engine().ActiveScene().FindComponent<Kestrix::Customizations::OrbitControls>();
             if (!orbit) return Outcome::Fail("the customizer has no orbit camera");
             if (CustomizerView(a.Engine()) != "DecalColors") return Outcome::Wait();
             const int frame = (*frames)++;
             const bool pictures = !a.screenshotDirectory.empty();
             if (frame == 10 && pictures) a.shotDue_ = a.screenshotDirectory + "/Customizer-Painted.png";
             if (frame == 12) orbit->touch.OnDrag({{{900, 400}, {-380, -30}}});
             // The camera eases there in about a second.
             if (frame < 100) return Outcome::Wait();
             if (pictures) a.shotDue_ = a.screenshotDirectory + "/Customizer-Orbited.png";
             return Outcome::Done();
           }});
  AddStep(PressInCustomizer("DecalColors", "Back"));
  AddStep(PressInCustomizer("DecalPreview", "Back"));  // the decal list, with the bought one chosen
  AddStep(PressInCustomizer("ColorsCount", "Back"));
  AddStep(PressInCustomizer("Parts", "Back"));
  AddStep({"come back wearing it", [bought](Autoplay& a) {
             if (a.MenuScreen() != "MainMenu") return Outcome::Wait();
             const Kestrix::PlayerState* state = Kestrix::PlayerState::GetInstance();
             if (!state || state->GetSkins().car_body.decal != bought->id)
               return Outcome::Fail("the car body does not wear the decal bought");
             const auto& colors = state->GetSkins().car_body.colors;
             a.Out() << "customized: wearing decal " << bought->id << " with colour A "
                     << (colors.size() > 1 ? std::to_string(colors[1]) : "none") << "\n";
             return Outcome::Done();
           }});
}

void Autoplay::AddUnlockRaceAndBoard() {
  // The track bought, or (when the coins cover none) the first open one, whose board is paged.
  auto track = std::make_shared<std::string>();
  auto bought = std::make_shared<bool>(false);
  AddStep(PressOn("MainMenu", "Tile Race"));
  AddStep(PressOn("Race", "Difficulty1"));
  AddStep({"open a track the coins can buy", [track, bought](Autoplay& a) {
             if (a.MenuScreen() != "Tracks") return Outcome::Wait();
             engine::Button* pick = nullptr;
             for (engine::Button* b : a.PressableButtons()) {
               if (!IsTrackSceneName(b->gameObject().Name())) continue;
               const std::string caption = Caption(*b);
               if (caption.find("Unlock") != std::string::npos) {
                 pick = b;
                 *bought = true;
                 break;
               }
               if (!pick && caption.find("Locked") == std::string::npos) pick = b;
             }
             if (!pick) return Outcome::Wait();
             *track = pick->gameObject().Name();
             a.Out() << "unlock: " << (*bought ? *track : "the coins cover no track yet") << "\n";
             return a.Press(*pick) ? Outcome::Done() : Outcome::Fail("the track tile did not respond");
           }});
  AddStep({"buy it on its detail", [bought](Autoplay& a) {
             if (a.MenuScreen() != "Track" && a.MenuScreen() != "Track-ConfirmPopup") return Outcome::Wait();
             if (!*bought) return Outcome::Done();
             if (engine::Button* yes = a.FindButtonIn("ConfirmPopup", "Accept")) {
               a.Press(*yes);
               return Outcome::Wait();
             }
             engine::Button* start = a.FindButton("Start");
             if (!start) return Outcome::Wait();
             if (Caption(*start).rfind("RACE", 0) == 0) {
               a.Out() << "unlock: bought\n";
               a.Picture("Track-Bought");
               return Outcome::Done();
             }
             if (!a.OpenPopup("ConfirmPopup") && a.FramesOnScreen() > 2) a.Press(*start);
             return Outcome::Wait();
           }});
  AddStep(PressOn("Track", "Start"));
  AddStep(FinishTheRace(tour_));
  AddTrackBoard(track);
  // Down the list until the last page is in: each page arrives as the end of the list is reached.
  auto first = std::make_shared<bool>(true);
  AddStep({"page the track's leaderboard", [first](Autoplay& a) {
             if (a.MenuScreen() != "TrackLeaderboards") return Outcome::Wait();
             auto* board = a.Engine().ActiveScene().FindComponent<LeaderboardBehaviour>();
             if (!board || board->Loading()) return Outcome::Wait();
             if (*first) {
               a.Out() << "leaderboard: " << board->RowsShown() << " rows, you " << board->player->placement->text << "\n";
               a.Picture("TrackLeaderboards-FirstPage");
               *first = false;
               return Outcome::Wait();  // pictured before it scrolls
             }
             // All in: on down to the last row before it is pictured.
             if (board->allLoaded && (board->scrollRect->NormalizedPosition().y <= 0.001f ||
                                     board->scrollRect->ScrollableExtent().y <= 0)) {
               a.Out() << "leaderboard: " << board->RowsShown() << " rows after paging\n";
               a.Picture("TrackLeaderboards-LastPage");
               return Outcome::Done();
             }
             if (engine::Button* down = a.FindButton("ScrollDown")) a.Press(*down);
             return Outcome::Wait();
           },
           60});
  AddStep(PressOn("TrackLeaderboards", "Back"));
  AddStep(PressOn("Track", "Back"));
  AddStep(PressOn("Tracks", "Back"));
  AddStep(PressOn("Race", "Back"));
  AddWatchALap(track);
}

void Autoplay::AddTrackBoard(std::shared_ptr<std::string> track) {
  AddStep(PressOn("MainMenu", "Tile Race"));
  AddStep(PressOn("Race", "Difficulty1"));
  AddStep({"open the raced track", [track](Autoplay& a) {
             if (a.MenuScreen() != "Tracks") return Outcome::Wait();
             engine::Button* b = a.FindButton(*track);
             return b && a.Press(*b) ? Outcome::Done() : Outcome::Wait();
           }});
  AddStep(PressOn("Track", "Leaderboard"));
}

void Autoplay::AddWatchALap(std::shared_ptr<std::string> track) {
  AddTrackBoard(track);
  // The top row is the player's own lap, raced with its ghost.
  AddStep({"press the board's top row", [](Autoplay& a) {
             auto* board = a.Engine().ActiveScene().FindComponent<LeaderboardBehaviour>();
             if (a.MenuScreen() != "TrackLeaderboards" || !board || board->Loading()) return Outcome::Wait();
             // Rows come from a pool: the top one is the row showing rank 1.
             for (engine::GameObject* row : board->rows->Children())
               if (const auto* shown = row->GetComponent<LeaderboardRowBehaviour>(); shown && shown->lap && shown->lap->rank == 1)
                 if (auto* button = row->GetComponent<engine::Button>()) return a.Press(*button) ? Outcome::Done() : Outcome::Wait();
             return Outcome::Wait();
           }});
  auto pictured = std::make_shared<bool>(false);
  AddStep({"watch the row's lap", [pictured](Autoplay& a) {
             if (!a.OpenPopup("LapChoice") || a.FramesOnScreen() < std::max(a.framesOnScreen, 2)) return Outcome::Wait();
             // Pictured with the choice still open; pressed a frame later.
             if (!std::exchange(*pictured, true)) {
               a.Picture("TrackLeaderboards-LapChoice");
               return Outcome::Wait();
             }
             engine::Button* watch = a.FindButton("Watch");
             return watch && a.Press(*watch) ? Outcome::Done() : Outcome::Fail("\"Watch this lap\" did not respond");
           }});
  // Half a second of the lap, pictured, then (a frame later) back to the menu.
  auto frames = std::make_shared<int>(0);
  AddStep({"watch the lap in the replay viewer", [frames](Autoplay& a) {
             const auto* viewer = a.Engine().ActiveScene().FindComponent<Replay::ReplayViewer>();
             if (!viewer) return Outcome::Wait();
             const int shown = ++*frames, enough = std::max(a.framesOnScreen, 30);
             if (shown < enough) return Outcome::Wait();
             if (shown == enough) {
               a.Out() << "watched: " << viewer->Laps().front().label << " "
                       << TrackTime(viewer->Laps().front().ghost.list.back().raceTime).ToString() << " at "
                       << TrackTime(viewer->Time()).ToString() << "\n";
               a.Picture("Replay");
               return Outcome::Wait();
             }
             engine::Button* back = a.FindButton("Back");
             return back && a.Press(*back) ? Outcome::Done() : Outcome::Fail("the viewer's Back did not respond");
           }});
  AddStep(WaitForScreen("MainMenu"));
}

void Autoplay::RaceFirst(int round) {
  // Built into a list of their own (the running step's list must not move meanwhile);
  // Tick puts them before the step that asked.
  std::vector<Step> running;
  running.swap(steps_);
  AddRound(round);
  queued_ = std::move(steps_);
  steps_ = std::move(running);
}

void Autoplay::AddRoom() {
  // Multiplayer opens at the tile's trophies: a player short of them races for them first.
  auto rounds = std::make_shared<int>(0);
  AddStep({"win the trophies the multiplayer tile asks for", [rounds](Autoplay& a) {
             if (a.MenuScreen() != "MainMenu") return Outcome::Wait();
             const auto* tile = a.Engine().ActiveScene().FindComponent<Redirar::MultiplayerTileBehaviour>();
             if (!tile) return Outcome::Wait();
             if (tile->isUnlocked()) return Outcome::Done();
             if (*rounds >= 3) return Outcome::Fail("three races did not win the trophies multiplayer needs");
             a.Out() << "multiplayer: locked, " << static_cast<int>(tile->trophyRequirement)
                     << " trophies needed; racing for them" << std::endl;
             ++*rounds;
             a.RaceFirst(a.RacesRun());
             return Outcome::Wait();
           }});
  AddStep(PressOn("MainMenu", "Multiplayer"));
  AddStep(PressOn("Multiplayer", "FindRoom"));
  auto text = [](Autoplay& a, const std::string& path) -> std::string {
    engine::GameObject* o = a.Engine().ActiveScene().Find(path);
    const auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "";
  };
  auto shown = [](Autoplay& a, const std::string& path) {
    engine::GameObject* o = a.Engine().ActiveScene().Find(path);
    return o && o->ActiveInHierarchy();
  };
  // The lobby fills and counts down; the window's opening takes the player to the track.
  AddStep({"wait in the lobby for the race window", [text](Autoplay& a) {
             if (IsTrackSceneName(a.Engine().ActiveScene().Name())) return Outcome::Done();
             const std::string screen = a.MenuScreen();
             if (screen == "Multiplayer") {
               std::string why;
               for (const auto* popup : a.Engine().ActiveScene().FindComponents<Redirar::ErrorPopupBehaviour>(true))
                 if (popup->gameObject().Name() == "InfoPopup" && popup->message) why = popup->message->text;
               return Outcome::Fail("no room: " + why);
             }
             if (screen != "MultiplayerLobby") return Outcome::Wait();
             const std::string line = text(a, "MainMenuCanvas/Content/MultiplayerLobby/Title") + ", start " +
                                      text(a, "MainMenuCanvas/Content/MultiplayerLobby/Start/Text");
             if (line != a.lobbyLine_) a.Out() << "lobby: " << (a.lobbyLine_ = line) << std::endl;
             return Outcome::Wait();
           },
           900});
  AddStep({"race the room's track", [shown, text](Autoplay& a) {
             const std::string root = "EndMultiplayerInterface/";
             if (shown(a, root + "MultiplayerSplash")) {
               if (a.Engine().ActiveScene().FindComponents<MultiplayerSplashScreen>().front()->Playing())
                 return Outcome::Wait();
               if (engine::Button* next = a.FindButton("Continue")) a.Press(*next);
               return Outcome::Wait();
             }
             if (!shown(a, root + "Lobby")) return Outcome::Wait();
             // After the run the lobby waits for the window to close; the final lobby has
             // the room's points and only the way back.
             engine::GameObject* start = a.Engine().ActiveScene().Find(root + "Lobby/Start");
             if (start && start->ActiveInHierarchy()) return Outcome::Wait();
             if (!shown(a, root + "Lobby/Row0/RacePointsBox")) return Outcome::Wait();
             a.Out() << "Standings:\n";
             for (int i = 0; i < 8; ++i) {
               const std::string row = root + "Lobby/Row" + std::to_string(i) + "/";
               if (!shown(a, row + "Nickname")) break;
               a.Out() << text(a, row + "Place") << ". " << text(a, row + "Nickname") << "  " << text(a, row + "Time")
                       << "  " << text(a, row + "RacePointsBox/RacePoints") << " (" << text(a, row + "Points")
                       << " points)\n";
             }
             a.Out() << std::flush;
             a.CountRace();
             engine::Button* menu = a.FindButton("Menu");
             return menu && a.Press(*menu) ? Outcome::Done() : Outcome::Wait();
           },
           900});
  AddStep(WaitForScreen("MainMenu"));
}

void Autoplay::NoteScreen() {
  std::string screen = MenuScreen();
  const std::string scene = engine_.ActiveScene().Name();
  if (screen.empty() && scene == Kestrix::Customizations::kCustomizerScene) {
    const std::string view = CustomizerView(engine_);
    if (!view.empty()) screen = "Customizer" + view;
  }
  if (screen.empty() && scene == Redirar::kIntroScene) {
    screen = "StartUp";
    for (const char* popup : {"NationalityPopup", "NicknamePopup", "LinkAccountsPopup", "ConfirmPopup"})
      if (OpenPopup(popup)) screen = popup;
  }
  // A question over a menu screen is a screen of its own to the player.
  if (!screen.empty())
    for (const char* popup : {"ConfirmPopup", "RefuelPopup", "RefuelScreen", "RateOurGamePopup", "DailyBonusPopup",
                              "SalePopup", "SpecialOfferPopup", "InfoPopup"})
      if (OpenPopup(popup)) screen += std::string("-") + popup;
  if (!screen.empty() && !engine_.ActiveScene().FindComponents<GhostsPopupBehaviour>().empty()) screen += "-GhostsPopup";
  // An advert covers whatever screen asked for it.
  for (const char* advert : {"Interstitial", "RewardedVideo"})
    if (OpenPopup(advert)) screen = advert;
  const bool trackScreen = screen.empty() && IsTrackSceneName(scene);
  if (screen.empty() && IsTrackSceneName(scene)) {
    engine::GameObject* roomSplash = engine_.ActiveScene().Find("EndMultiplayerInterface/MultiplayerSplash");
    engine::GameObject* roomLobby = engine_.ActiveScene().Find("EndMultiplayerInterface/Lobby");
    engine::GameObject* roomStart = engine_.ActiveScene().Find("EndMultiplayerInterface/Lobby/Start");
    engine::GameObject* roomPoints = engine_.ActiveScene().Find("EndMultiplayerInterface/Lobby/Row0/RacePointsBox");
    engine::GameObject* roomInfo = engine_.ActiveScene().Find("EndMultiplayerInterface/MultiplayerSplash/Info");
    if (roomSplash && roomSplash->ActiveInHierarchy()) {
      // Named once its timeline has shown the place and what the room paid.
      screen = roomInfo && roomInfo->ActiveInHierarchy() ? "RoomResults" : lastScreen_;
    } else if (roomLobby && roomLobby->ActiveInHierarchy()) {
      // Named once it has slid in (and, at the end, shows the room's points).
      const auto* slide = roomLobby->GetComponent<EndScreen>();
      const bool final = !(roomStart && roomStart->ActiveInHierarchy());
      if ((slide && slide->Progress() < 1) || (final && !(roomPoints && roomPoints->ActiveInHierarchy())))
        screen = lastScreen_;
      else
        screen = final ? "RoomStandings" : "RoomLobby";
    }
  }
  if (screen.empty() && IsTrackSceneName(scene)) {
    engine::GameObject* splash = engine_.ActiveScene().Find("EndRaceInterface/Splash");
    engine::GameObject* stats = engine_.ActiveScene().Find("EndRaceInterface/RaceStats");
    // The statistics are named once they have slid into place, so their picture and
    // layout check see them where the player reads them.
    const auto* statsRect = stats ? stats->GetComponent<engine::RectTransform>() : nullptr;
    const bool statsShown = stats && stats->ActiveInHierarchy();
    engine::GameObject* analysis = engine_.ActiveScene().Find("LapAnalysis");
    screen = analysis && analysis->ActiveInHierarchy()               ? "LapAnalysis"
             : splash && splash->ActiveInHierarchy()                 ? "TrophySplash"
             : statsShown && statsRect && statsRect->anchoredPosition.x != 0 ? lastScreen_
             : statsShown                                            ? "Results"
                                                                     : scene;
  }
  // A message over the race's end (a room time refused) too.
  if (trackScreen && OpenPopup("InfoPopup") && screen.find("-InfoPopup") == std::string::npos) screen += "-InfoPopup";
  if (!screen.empty() && screen != lastScreen_) {
    out_ << "screen: " << screen << std::endl;
    ++seen_[screen];
    framesSinceScreen_ = 0;
  }
  if (!screen.empty()) lastScreen_ = screen;
  ++framesSinceScreen_;
  // A board is seen, pictured and checked once its rows are in, as a player waits for them.
  if (screen.find("Leaderboards") != std::string::npos)
    if (const auto* board = engine_.ActiveScene().FindComponent<LeaderboardBehaviour>(); board && board->Loading())
      framesSinceScreen_ = 1;
  // Once laid out, and again when what it waits for (a page of rows) has come in.
  if (checkLayout && !screen.empty() && (framesSinceScreen_ == std::max(framesOnScreen / 2, 2) || framesSinceScreen_ == kLayoutRecheck))
    CheckLayout(screen);
  // A few frames in, once the screen has laid itself out; each screen once.
  if (!screenshotDirectory.empty() && framesSinceScreen_ == std::max(framesOnScreen / 2, 2) && !screen.empty() &&
      std::find(shot_.begin(), shot_.end(), screen) == shot_.end()) {
    shot_.push_back(screen);
    shotDue_ = screenshotDirectory + "/" + screen + ".png";
  }
}

void Autoplay::CheckLayout(const std::string& screen) {
  if (std::find(laidOut_.begin(), laidOut_.end(), screen) == laidOut_.end()) {
    laidOut_.push_back(screen);
    out_ << "layout checked: " << screen << "\n";
  }
  for (const engine::LayoutEntry& fault : engine::LayoutFaults(engine_, engine::TextMetrics::Ui())) {
    const std::string line = screen + ": " + engine::Describe(fault);
    if (std::find(layoutFaults_.begin(), layoutFaults_.end(), line) != layoutFaults_.end()) continue;
    layoutFaults_.push_back(line);
    out_ << "layout fault: " << line << "\n";
  }
}

// Hands the path over and clears it, so one picture is asked for only once.
std::string Autoplay::ScreenshotDue() { return std::exchange(shotDue_, ""); }

void Autoplay::Picture(const std::string& name) {
  if (!screenshotDirectory.empty()) shotDue_ = screenshotDirectory + "/" + name + ".png";
}

void Autoplay::Tick() {
  if (finished_) return;
  // Wall-clock time: a headless run's frames pass faster than a server answers.
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  const double dt = lastClock_ > 0 ? now - lastClock_ : 0;
  lastClock_ = now;
  NoteScreen();
  if (current_ >= steps_.size()) {
    finished_ = true;
    engine_.Quit();
    return;
  }
  if (!stopAt.empty() && lastScreen_ == stopAt && framesSinceScreen_ > framesOnScreen) {
    finished_ = true;
    engine_.Quit();
    return;
  }
  Step& step = steps_[current_];
  stepTime_ += dt;
  if (framesSinceScreen_ <= framesOnScreen) return;
  if (AnswerExplanations()) return;
  const Outcome outcome = step.act(*this);
  if (!queued_.empty()) {
    // The step asked for these first; it comes again after them.
    steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(current_), std::make_move_iterator(queued_.begin()),
                  std::make_move_iterator(queued_.end()));
    queued_.clear();
    stepTime_ = 0;
    return;
  }
  if (outcome.kind == Outcome::Kind::Done) {
    ++current_;
    stepTime_ = 0;
    return;
  }
  if (outcome.kind == Outcome::Kind::Failed || stepTime_ > step.timeLimit) {
    failure_ = "step \"" + step.description + "\" " +
               (outcome.kind == Outcome::Kind::Failed ? "failed: " + outcome.reason
                                                      : "timed out after " + std::to_string(static_cast<int>(step.timeLimit)) +
                                                            " s on screen \"" + lastScreen_ + "\"");
    finished_ = true;
    engine_.Quit();
  }
}

}  // namespace app
