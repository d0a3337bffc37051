/*
 * Builds the refuel popup: the tank's amount on top, a card for the free canister, a card for the
 * advert, and a close button. The helpers at the top give both cards the same shape, and the build
 * function hangs the fuel behaviours on their nodes and wires them to each other by pointer. Parts
 * are created in order of need, since a behaviour takes the addresses of the button, labels and
 * server behaviour it works with. Each card has its own refuelling behaviour, and both use the
 * same source list.
 */
#include "menus/refuel_screen.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "fuel/refuel.h"
#include "widgets/menu_style.h"
#include "widgets/popup_builders.h"

namespace Redirar {

namespace {

using namespace MenuStyle;
using engine::TextAnchor;

// A card of the screen with its heading and the line under it.
engine::GameObject& Card(engine::Scene& scene, engine::GameObject& panel, const std::string& name, float x,
                         const std::string& heading, const std::string& line) {
  engine::Image& card = Panel(scene, panel, name, kCard, 14);
  // Cards are 330 wide and placed at -175 and 175, so they span -340 to -10 and 10 to 340. That
  // leaves a gap of 20 between them and a margin of 50 in the 780 wide panel.
  Place(card.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {330, 200});
  engine::Text& title = Label(scene, card.gameObject(), "Heading", heading, 24, kText, TextAnchor::MiddleCenter, true);
  Place(title.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -14}, {-20, 34});
  // The name matters: the canister's countdown finds this text again as "Line" to change its
  // wording.
  engine::Text& sub = Label(scene, card.gameObject(), "Line", line, 17, kMuted, TextAnchor::MiddleCenter);
  Place(sub.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -50}, {-20, 26});
  return card.gameObject();
}

// A wide button along the card's bottom with its caption on the left and "+n" on the right.
engine::Button& CardButton(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                           const std::string& caption, engine::Color color, engine::Text** amount) {
  engine::Button& button = Button(scene, parent, name, caption, color, 21);
  Place(button.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 18}, {290, 64});
  // Moves the button's own caption to the left and narrows it by 90 to leave room for the amount.
  if (auto* text = button.gameObject().FindChild("Text")) {
    Place(*text, {0, 0}, {1, 1}, {0, 0.5f}, {18, 0}, {-90, 0});
    text->GetComponent<engine::Text>()->alignment = TextAnchor::MiddleLeft;
  }
  // Callers that pass null get no amount label; the others receive a pointer to an empty one, to
  // be filled later by the behaviour that owns the button.
  if (amount) {
    *amount = &Label(scene, button.gameObject(), "Amount", "", 24, kGold, TextAnchor::MiddleRight, true);
    Place((*amount)->gameObject(), {0, 0}, {1, 1}, {1, 0.5f}, {-18, 0}, {-36, 0});
  }
  return button;
}

engine::GameObject& Loading(engine::Scene& scene, engine::GameObject& card) {
  // Sits just above the card's button, which reaches from 18 to 82 over the bottom edge; this line
  // starts at 88.
  engine::Text& text = Label(scene, card, "Loading", "Refuelling...", 18, kGold, TextAnchor::MiddleCenter, true);
  Place(text.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 88}, {290, 28});
  return text.gameObject();
}

}  // namespace

Kestrix::RefuelPopupBehaviour& BuildRefuelScreen(engine::Scene& scene, engine::GameObject& parent,
                                                 const Kestrix::FuelSourceListBehaviour* sources) {
  using namespace Kestrix;
  // Everything below is placed inside this frame's panel, which also carries the popup behaviour
  // that is returned.
  PopupFrame frame = AddPopupFrame(scene, parent, "RefuelScreen", {780, 470}, "Refuel");
  engine::GameObject& panel = *frame.panel;
  auto& popup = panel.AddComponent<RefuelPopupBehaviour>();

  engine::Text& tankLabel = Label(scene, panel, "TankLabel", "Your tank", 18, kMuted, TextAnchor::MiddleRight);
  // The label ends 12 left of the centre and the amount starts at the centre, so the pair reads as
  // one line however long the number gets.
  Place(tankLabel.gameObject(), {0.5f, 1}, {0.5f, 1}, {1, 1}, {-12, -86}, {200, 40});
  engine::Text& tank = Label(scene, panel, "Tank", "", 30, kGold, TextAnchor::MiddleLeft, true);
  Place(tank.gameObject(), {0.5f, 1}, {0.5f, 1}, {0, 1}, {0, -84}, {200, 44});
  panel.AddComponent<Fuel::BarrelAmount>(&tank);

  // The free canister: pour while it is ready, else the time until it is.
  engine::GameObject& canister = Card(scene, panel, "Canister", -175, "Free canister", "Refills on a timer");
  engine::GameObject& freeFuel = Node(scene, canister, "FreeFuel");
  auto& pourServer = freeFuel.AddComponent<Fuel::ServerRefuelingBehaviour>();
  pourServer.fuelSourceList = sources;
  engine::Text* pourAmount = nullptr;
  // Fills pourAmount, so it has to be a statement of its own before the behaviour below receives
  // that pointer.
  engine::Button& pourButton = CardButton(scene, freeFuel, "Pour", "Pour", kSuccess, &pourAmount);
  auto& pour = pourButton.gameObject().AddComponent<Fuel::PourButtonBehaviour>(&pourButton, &Loading(scene, canister),
                                                                               pourAmount, &pourServer);
  // Lies on exactly the same spot as the pour button, since CardButton places both alike. Only one
  // of them should be visible at a time, which is why FreeFuelButtonBehaviour is given both along
  // with the countdown.
  engine::Button& timerButton = CardButton(scene, freeFuel, "CanisterTimer", "Ready in", kLocked, nullptr);
  // Takes the place of the amount label, which was declined with null above.
  engine::Text& timerText = Label(scene, timerButton.gameObject(), "Time", "", 22, kGold, TextAnchor::MiddleRight, true);
  Place(timerText.gameObject(), {0, 0}, {1, 1}, {1, 0.5f}, {-18, 0}, {-36, 0});
  auto& timer = timerButton.gameObject().AddComponent<Fuel::TimerButtonBehaviour>(&timerText, &timerButton);
  auto& countdown = freeFuel.AddComponent<CanisterCountdownBehaviour>();
  freeFuel.AddComponent<Fuel::FreeFuelButtonBehaviour>(&pour, &timer, &countdown);
  // The card's line says when the canister is ready; once a second is soon enough for that.
  engine::Text* line = canister.FindChild("Line")->GetComponent<engine::Text>();
  // The lambda keeps a plain pointer to the card's text, so the text must live as long as this
  // subscription; both belong to the canister card. Zero seconds means ready, and any other value
  // brings the timer wording back.
  freeFuel.AddComponent<FuelSystemBehaviour>(&countdown).OnCountdownUpdate.Subscribe([line](std::uint32_t seconds) {
    line->text = seconds == 0 ? "Ready to pour" : "Refills on a timer";
  });

  // The advert: fuel once it was watched to the end.
  engine::GameObject& advertCard = Card(scene, panel, "Advert", 175, "Advert", "Watch it to the end for fuel");
  engine::GameObject& advert = Node(scene, advertCard, "RewardedFuel");
  // A second refuelling behaviour, separate from the canister's, so that each button works with
  // its own.
  auto& advertServer = advert.AddComponent<Fuel::ServerRefuelingBehaviour>();
  advertServer.fuelSourceList = sources;
  engine::Text* advertAmount = nullptr;
  engine::Button& advertButton = CardButton(scene, advert, "WatchAdvert", "Watch an advert", kAccent, &advertAmount);
  auto& video = advertButton.gameObject().AddComponent<Fuel::RewardedVideoButtonBehaviour>(
      &advertButton, &Loading(scene, advertCard), advertAmount, &advertServer);
  // The caption is handed over as a field, as the constructor takes only the button, the loading
  // line, the amount and the server behaviour.
  video.caption = advertButton.gameObject().FindChild("Text")->GetComponent<engine::Text>();

  engine::Button& close = AddPopupButton(scene, panel, "Close", "Close", 0, 200);
  close.onClick.Subscribe([&popup] { popup.Close(); });
  popup.cancelButton = &close;
  // Close is both the default and the cancel button, so neither role falls on a button that pours
  // fuel or starts an advert.
  popup.defaultButton = &close;
  return popup;
}

}  // namespace Redirar
