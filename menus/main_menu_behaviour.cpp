/*
 * Start-up work runs once in OnStart, after which the header card is fed in two ways: coins
 * through a wallet subscription held between enable and disable, the other fields by reading the
 * player each frame. The same frame step catches the back key on the main screen and turns it into
 * the quit question. Achievements pass through a sign-in check and an interstitial before the
 * screen changes.
 */
#include "menus/main_menu_behaviour.h"

#include "economy/currency.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/state_machine.h"
#include "engine/ui/graphic.h"
#include "menus/menu_player.h"
#include "menus/menu_state_machine.h"
#include "widgets/menu_style.h"
#include "widgets/popups.h"
#include "progress/game_progress.h"
#include "services/advert_manager.h"
#include "progress/game_settings.h"
#include "saves/player_preferences.h"
#include "services/analytics_initializer.h"
#include "startup/scene_loader.h"

namespace Redirar {

void MainMenuBehaviour::OnStart() {
  Kestrix::Saves::PlayerPreferences prefs =
      preferences ? Kestrix::Saves::PlayerPreferences(*preferences) : Kestrix::Saves::PlayerPreferences();
  GameProgress(prefs, analytics ? *analytics : Tracking::AnalyticsInitializer::GetInstance().analytics()).Log("mainMenu");
  GameSettings::GetInstance().ApplyOptions();
}

void MainMenuBehaviour::ShowAchievementsAfterAd() {
  if (!signedIn || !signedIn()) {
    achievementsUnavailable.Invoke();
    return;
  }
  Kestrix::Adverts::AdvertManager::GetInstance().ShowInterstitial(liveness_.Guard([this] { ShowAchievements(); }));
}

// The desktop's games service has no screen of its own: the menu's achievements screen
// shows what it keeps.
void MainMenuBehaviour::ShowAchievements() {
  if (menu) menu->ChangeScreen("Achievements");
}

void MainMenuBehaviour::AskToQuit() {
  if (!popups) return;
  popups->OpenConfirm("Do you want to quit the game?", [] { SceneLoader::GetInstance().Quit(); }, [] {});
}

// The event reports later changes only, so the current balance is written first. With no player or
// wallet at this moment the coins stay as they are until the next enable.
void MainMenuBehaviour::OnEnable() {
  if (!player || !player->wallet) return;
  shown_ = player->wallet;
  ShowCoins(shown_->GetCoins());
  wallet_.Add(shown_->OnChange, [this](std::uint32_t balance) { ShowCoins(balance); });
}

// The subscription goes before the wallet reference, since dropping the last reference first would
// destroy the event it is attached to.
void MainMenuBehaviour::OnDisable() {
  wallet_.Clear();
  shown_.reset();
}

void MainMenuBehaviour::ShowCoins(std::uint32_t balance) {
  if (coins) coins->text = Player::Currency(balance, 10000).ToString();
}

void MainMenuBehaviour::OnFrame() {
  if (player) {
    const MenuPlayerFacts& f = player->Facts();
    if (nickname) nickname->text = f.nickname.empty() ? "Driver" : f.nickname;
    // An empty flag name disables the image as well as clearing its sprite.
    if (flag) {
      flag->sprite = f.flag;
      flag->SetEnabled(!f.flag.empty());
    }
    if (trophies) trophies->text = std::to_string(player->TrophyCount());
  }
  const engine::Input* input = engine::Input::Current();
  if (!menu || !menu->machine || !input || !input->BackKeyDown()) return;
  // The menu fired "Back" for this key; on the main screen it leads nowhere but the question.
  if (menu->machine->IsInState("MainMenu") && menu->machine->IsTriggerSet("Back")) {
    // The trigger is consumed here so that it does not stay set and act on a later transition.
    menu->machine->ResetTrigger("Back");
    AskToQuit();
  }
}

}  // namespace Redirar
