/*
 * Assembles the free-coins button from two buttons that fill the same root, one for claiming and
 * one for the waiting time. The behaviours know each other through the pointers given to their
 * constructors, which fixes the building order: the server comes before the claim button, and the
 * behaviour on the root comes last because it takes the claim, the timer and the countdown. The
 * texts left empty here are handed to the behaviours that use them.
 */
#include "menus/free_coins_button.h"

#include "economy/free_coins.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "fuel/refuel.h"
#include "widgets/menu_style.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

Kestrix::FreeCoins::FreeCoinsButtonBehaviour& BuildFreeCoinsButton(engine::Scene& scene, engine::GameObject& container,
                                                                  PlayerBehaviour& player, engine::Vector2 size) {
  using namespace Kestrix::FreeCoins;
  // Created without a parent; the container is only passed on to FreeCoinsButtonBehaviour at the
  // end.
  engine::GameObject& root = scene.CreateObject("FreeCoins");
  Place(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
  // The default height of 40 gets the small text; 48 and above get the larger.
  const int fontSize = size.y < 48 ? 16 : 20;

  auto& server = root.AddComponent<ServerFreeCoinsBehaviour>();
  engine::Button& claimButton = Button(scene, root, "ClaimFreeCoins", "Free coins", kAccent, fontSize);
  Fill(claimButton.gameObject());
  engine::Text& label = *claimButton.gameObject().FindChild("Text")->GetComponent<engine::Text>();
  // Starts 10 units from the left and ends 60 before the right edge, which keeps the amount's
  // place free. At the default width of 200 the label runs from 10 to 140.
  Place(label.gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {10, 0}, {-70, 0});
  label.alignment = TextAnchor::MiddleLeft;
  engine::Text& amount = Label(scene, claimButton.gameObject(), "Amount", "", fontSize, kGold, TextAnchor::MiddleRight, true);
  Place(amount.gameObject(), {0, 0}, {1, 1}, {1, 0.5f}, {-10, 0}, {-20, 0});
  amount.gameObject().AddComponent<FreeCoinsAmountBehaviour>(&amount);
  engine::Text& loading = Label(scene, claimButton.gameObject(), "Loading", "Claiming...", fontSize, kText,
                                TextAnchor::MiddleCenter, true);
  auto& claim = claimButton.gameObject().AddComponent<ClaimButtonBehaviour>(&claimButton, &label, &loading.gameObject(),
                                                                          &server, &player);
  // A narrow button (the header's) leaves its label room for a short word beside the amount.
  if (size.x < 300) {
    claim.loadingText = "Loading...";
    claim.noAdvertText = "No advert";
  }

  engine::Button& timerButton = Button(scene, root, "FreeCoinsTimer", "Free coins in", kLocked, fontSize);
  Fill(timerButton.gameObject());
  engine::Text& timerLabel = *timerButton.gameObject().FindChild("Text")->GetComponent<engine::Text>();
  Place(timerLabel.gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {10, 0}, {-20, 0});
  timerLabel.alignment = TextAnchor::MiddleLeft;
  timerLabel.SetColor(kMuted);
  engine::Text& time = Label(scene, timerButton.gameObject(), "Time", "", fontSize, kText, TextAnchor::MiddleRight, true);
  Place(time.gameObject(), {0, 0}, {1, 1}, {1, 0.5f}, {-10, 0}, {-20, 0});
  // The timer behaviour is the one the fuel code uses, given this button and its time text.
  auto& timer = timerButton.gameObject().AddComponent<Kestrix::Fuel::TimerButtonBehaviour>(&time, &timerButton);

  auto& countdown = root.AddComponent<CountdownBehaviour>();
  return root.AddComponent<FreeCoinsButtonBehaviour>(&claim, &timer, &countdown, &container);
}

}  // namespace Redirar
