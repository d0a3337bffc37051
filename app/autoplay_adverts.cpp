// The scripted player's road through the rewards: fuel and free coins for an advert.
#include <string>

#include "app/autoplay.h"
#include "app/autoplay_steps.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "fuel/fuel_state.h"
#include "progress/game_settings.h"
#include "widgets/popups.h"

namespace app {

using Outcome = Autoplay::Outcome;

void Autoplay::AddAdvertRewards() {
  // Fuel by an advert in the refuel screen the header's fuel button opens.
  AddStep(PressOn("MainMenu", "Fuel"));
  auto tank = [] {
    const Kestrix::FuelState* fuel = Kestrix::FuelState::GetInstance();
    return fuel ? static_cast<int>(fuel->GetAmount()) : -1;
  };
  auto before = std::make_shared<int>(0);
  // A server with no house promotion has no advert to offer: the screen says so, and a
  // player reads it and goes without.
  auto noAdvert = std::make_shared<bool>(false);
  AddStep({"watch an advert for fuel", [tank, before, noAdvert](Autoplay& a) {
             if (!a.OpenPopup("RefuelScreen")) return Outcome::Wait();
             const Kestrix::FuelState* fuel = Kestrix::FuelState::GetInstance();
             if (fuel && !fuel->HasFreeCapacity(fuel->GetRewardedFuelAmount()))
               return Outcome::Fail("the tank is too full for an advert's fuel");
             engine::Button* watch = a.FindButtonIn("RefuelScreen", "WatchAdvert");
             if (!watch) {
               if (a.CaptionOf("WatchAdvert").find("No advert right now") == std::string::npos) return Outcome::Wait();
               a.Out() << "refuel: no advert right now\n";
               *noAdvert = true;
               return Outcome::Done();
             }
             *before = tank();
             return a.Press(*watch) ? Outcome::Done() : Outcome::Fail("\"Watch an advert\" did not respond");
           },
           60});
  AddStep({"the advert pays out in fuel", [tank, before, noAdvert](Autoplay& a) {
             if (*noAdvert) return Outcome::Done();
             if (a.OpenPopup("RewardedVideo") || tank() <= *before) return Outcome::Wait();
             a.Out() << "refuel: tank " << *before << " -> " << tank() << " by an advert\n";
             return Outcome::Done();
           },
           // The advert plays its length in the game's real time, frame by frame: a loaded
           // machine's slow frames stretch it, as they stretch a race.
           300});
  // The free canister too, when it is ready and the tank has room for it.
  auto poured = std::make_shared<bool>(false);
  AddStep({"pour the free canister if it fits", [tank, before, poured](Autoplay& a) {
             engine::GameObject* screen = a.OpenPopup("RefuelScreen");
             engine::GameObject* timer = screen ? screen->FindChild("Canister/FreeFuel/CanisterTimer") : nullptr;
             if (*poured) {
               if (!timer || !timer->ActiveInHierarchy() || tank() <= *before) return Outcome::Wait();
               a.Out() << "refuel: tank " << *before << " -> " << tank() << " from the free canister\n";
               if (!a.screenshotDirectory.empty()) a.shotDue_ = a.screenshotDirectory + "/RefuelScreen-Canister.png";
               return Outcome::Done();
             }
             engine::Button* pour = a.FindButtonIn("RefuelScreen", "Pour");
             if (!pour) return Outcome::Done();
             *before = tank();
             *poured = true;
             return a.Press(*pour) ? Outcome::Wait() : Outcome::Fail("\"Pour\" did not respond");
           },
           30});
  AddStep({"close the refuel screen", [](Autoplay& a) {
             engine::Button* close = a.FindButtonIn("RefuelScreen", "Close");
             if (!close) return Outcome::Wait();
             return a.Press(*close) ? Outcome::Done() : Outcome::Fail("\"Close\" did not respond");
           }});
  // Free coins from the header, for another advert watched to the end.
  auto coins = std::make_shared<std::uint32_t>(0);
  AddStep({"claim free coins", [coins, noAdvert](Autoplay& a) {
             if (a.MenuScreen() != "MainMenu") return Outcome::Wait();
             if (*noAdvert) {
               a.Out() << "free coins: no advert right now\n";
               return Outcome::Done();
             }
             engine::Button* claim = a.FindButton("ClaimFreeCoins");
             if (!claim) return Outcome::Wait();
             *coins = GameSettings::GetInstance().Wallet()->GetCoins();
             return a.Press(*claim) ? Outcome::Done() : Outcome::Fail("\"Free coins\" did not respond");
           },
           60});
  AddStep({"the free coins are credited", [coins, noAdvert](Autoplay& a) {
             if (*noAdvert) return Outcome::Done();
             engine::GameObject* timer = a.Engine().ActiveScene().Find("MainMenuCanvas/Header/FreeCoinsSlot/FreeCoins");
             timer = timer ? timer->FindChild("FreeCoinsTimer") : nullptr;
             const std::uint32_t now = GameSettings::GetInstance().Wallet()->GetCoins();
             if (a.OpenPopup("RewardedVideo") || !timer || !timer->ActiveSelf() || now <= *coins) return Outcome::Wait();
             a.Out() << "free coins: +" << now - *coins << "\n";
             return Outcome::Done();
           },
           300});
}

}  // namespace app
