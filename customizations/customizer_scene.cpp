/*
 * Builds the car customizer scene in code: the player's data, the display car with its orbiting
 * camera, the menu laid over it, and the popups above that. The objects are made first and then
 * handed as pointers and callbacks to one CustomizationInterface, which is wired last. Leaving
 * goes through LoadMainMenu, which can also leave a one-time helper on the main menu to open the
 * shop. Registration makes the scene loadable by name.
 */
#include "customizations/customizer_scene.h"

#include <spdlog/spdlog.h>

#include "customizations/customization_interface.h"
#include "customizations/orbit_controls.h"
#include "customizations/part_preview.h"
#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "menus/menu_state_machine.h"
#include "widgets/menu_style.h"
#include "widgets/shrink_to_fit.h"
#include "widgets/popup_builders.h"
#include "widgets/popups.h"
#include "model/nationalities.h"
#include "startup/player_behaviour.h"
#include "startup/scene_loader.h"

namespace Kestrix::Customizations {

using namespace Redirar::MenuStyle;
using engine::TextAnchor;

namespace {

// On the main menu that a "visit the shop" answer loads: opens the shop once the menu
// has settled on its first screen, then goes.
class OpenShopOnArrival : public engine::Component {
 protected:
  // Polls each frame, since the menu component, its machine or the MainMenu state may not be there
  // yet. Either way out destroys the helper's object, so the shop is opened at most once.
  void OnFrame() override {
    auto* menu = engine().ActiveScene().FindComponent<Redirar::MenuStateMachine>();
    if (menu && menu->machine && menu->machine->IsInState("MainMenu")) {
      menu->EnterShop();
      engine().Destroy(gameObject());
    } else if (++frames_ > 600) {
      // Gives up on the 601st frame without success, so the shop can't spring open long after the
      // player asked for it.
      engine().Destroy(gameObject());
    }
  }

 private:
  int frames_ = 0;
};

// With shop set, hooks a one-time listener to the next scene load before asking for that load, so
// the event can't be missed.
void LoadMainMenu(engine::Engine& engine, bool shop) {
  if (shop) {
    // The listener must know its own token to unsubscribe, but the token exists only once
    // Subscribe returns. The shared pointer lets it be filled in afterwards.
    auto token = std::make_shared<engine::EventToken>(0);
    *token = engine.sceneLoaded.Subscribe([&engine, token](const std::string& name) {
      // Unsubscribes whichever scene arrived, so if another one loads first the wish to see the
      // shop is dropped instead of lingering.
      engine.sceneLoaded.Unsubscribe(*token);
      if (name == Redirar::kMainMenuScene) engine.ActiveScene().CreateObject("OpenShop").AddComponent<OpenShopOnArrival>();
    });
  }
  Redirar::SceneLoader::GetInstance().LoadSceneAfterAdvert(Redirar::kMainMenuScene);
}

// Makes one entry of the item bar: a captioned button, with a colour swatch if the look has one
// and a hidden mark along its lower edge.
engine::Button& ItemButton(engine::Scene& scene, engine::GameObject& parent, const ItemLook& look) {
  engine::Button& b = Button(scene, parent, look.name, look.caption, look.forSale ? kCard : kCardRaised, 17);
  // Relies on Button naming its caption child "Text"; the lookup isn't checked, so renaming that
  // child breaks this.
  auto* caption = b.gameObject().FindChild("Text")->GetComponent<engine::Text>();
  if (look.forSale) caption->SetColor(kGold);
  if (look.swatch) {
    engine::Image& swatch = Panel(scene, b.gameObject(), "Swatch", *look.swatch, 6);
    // Decoration must not take the pointer, or a click on the swatch would miss the button
    // beneath.
    swatch.raycastTarget = false;
    Place(swatch.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {8, 0}, {26, -16});
    caption->alignment = TextAnchor::MiddleLeft;
    caption->fontSize = 15;
    // The swatch spans 8 to 34 from the left edge, so a caption starting at 42 leaves a gap of 8.
    // Being 46 narrower than the button, it ends 4 short of the right edge.
    Place(caption->gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {42, 0}, {-46, 0});
  }
  // Names with their prices share the bar's width with however many items it holds.
  Redirar::KeepToItsBox(*caption);
  engine::Image& ring = Panel(scene, b.gameObject(), "Checked", kAccent, 2);
  ring.raycastTarget = false;
  Place(ring.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-16, 5});
  // Starts hidden, so a new button looks unselected until this child is switched on.
  ring.gameObject().SetActive(false);
  return b;
}

}  // namespace

// Runs for each load of the scene. The order matters where a component takes pointers to others:
// the catalogue lists come before the player, the car before the camera's focus, and everything
// before the interface.
void BuildCustomizerScene(engine::Scene& scene) {
  // The player as the menus see them: coins, tutorial steps.
  engine::GameObject& catalogue = scene.CreateObject("Catalogue");
  auto& tracks = catalogue.AddComponent<TracksListBehaviour>(ShippedTracks());
  NationalitiesCatalogue countries;
  // Unreadable nationalities cost only a warning: the assignment never happens, countries keeps
  // its default contents and the scene still opens.
  try {
    countries = ShippedNationalities();
  } catch (const std::exception& e) {
    spdlog::warn("Nationalities: {}", e.what());
  }
  auto& nationalities = catalogue.AddComponent<NationalitiesListBehaviour>(
      countries.nationalities, countries.defaultNationalityId, countries.blankNationalityFlag);
  auto& player = scene.CreateObject("Player").AddComponent<PlayerBehaviour>(&nationalities, &tracks);
  auto& database = catalogue.AddComponent<CustomizationDatabase>();

  // The display car, and the camera circling a point a little below it so the car sits
  // above the item bar.
  engine::GameObject& car = scene.CreateObject("DisplayCar");
  car.AddComponent<DisplayCar>();
  AddCarParts(car);
  // Until the server's answer, the car wears the last saved look (or a new player's).
  scene.CreateObject("SkinsApplication").AddComponent<SkinsApplication>(&car);
  // A child of the car, so the point the camera circles follows the car if it moves.
  engine::GameObject& focus = scene.CreateObject("Focus", &car);
  focus.transform().SetLocalPosition({0, -0.35f, 0});
  engine::GameObject& cameraObject = scene.CreateObject("CustomizerCamera");
  auto& camera = cameraObject.AddComponent<CameraMove>();
  camera.target = &focus;
  // Our car is full size: the distances are in metres round a car of about five.
  camera.distance = 8.0f;
  // Measured from near the car's middle. About 2.5 metres of a five-metre car lie on either side,
  // so the closest zoom still keeps roughly 2 metres from its ends.
  camera.minDistance = 4.5f;
  camera.maxDistance = 11.0f;
  cameraObject.transform().SetRotation(engine::Quaternion::Euler(20, 215, 0));
  // Asked for only after the target, distances and rotation are set, so that the camera can start
  // at its goal.
  cameraObject.transform().SetPosition(camera.GoalPosition());
  auto& orbit = cameraObject.AddComponent<OrbitControls>(&camera);
  orbit.touch.OrbitSpeed = 0.003f;
  orbit.touch.ZoomSpeed = 0.004f;

  // The menu over the car.
  engine::GameObject& root = scene.CreateObject("CustomizerCanvas");
  auto& canvas = root.AddComponent<engine::Canvas>();
  // The sizes and offsets below are in units of this 1280 by 720 layout, not in screen pixels.
  canvas.scaler = engine::CanvasScaler::Fitting({1280, 720});
  root.AddComponent<engine::RectTransform>().Stretch();

  engine::Image& header = Panel(scene, root, "Header", kHeader, 0);
  Place(header.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 84});
  engine::Image& stripe = Panel(scene, header.gameObject(), "Stripe", kAccent, 0);
  Place(stripe.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 4});
  engine::Text& heading = Label(scene, header.gameObject(), "Heading", "CAR CUSTOMIZER", 34, kText, TextAnchor::MiddleLeft, true);
  Place(heading.gameObject(), {0, 0}, {0.6f, 1}, {0, 0.5f}, {40, 2}, {0, 0});
  engine::Image& wallet = Panel(scene, header.gameObject(), "Wallet", kCard, 14);
  Place(wallet.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-32, 2}, {200, 54});
  engine::Text& coinIcon = Label(scene, wallet.gameObject(), "CoinIcon", "●", 24, kGold, TextAnchor::MiddleLeft);
  Place(coinIcon.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {18, 0}, {30, 0});
  engine::Text& coins = Label(scene, wallet.gameObject(), "Coins", "0", 24, kGold, TextAnchor::MiddleRight, true);
  Place(coins.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-8, 0}, {-36, 0});

  engine::Text& prompt = Label(scene, root, "Prompt", "", 26, kText, TextAnchor::MiddleLeft, true);
  // The header is 84 high, so an offset of -96 puts the prompt 12 below it.
  Place(prompt.gameObject(), {0, 1}, {0.7f, 1}, {0, 1}, {40, -96}, {0, 40});
  engine::Text& hint = Label(scene, root, "Hint", "Drag or W A S D to turn the car  ·  wheel or Q E to zoom", 16, kMuted,
                             TextAnchor::MiddleRight);
  Place(hint.gameObject(), {0.5f, 1}, {1, 1}, {1, 1}, {-32, -100}, {0, 30});

  engine::Image& dock = Panel(scene, root, "Dock", kFooter, 0);
  Place(dock.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 224});
  engine::GameObject& barObject = Node(scene, dock.gameObject(), "Bar");
  // The dock's buttons reach 16 + 56 = 72 up from its bottom, so the inset of 84 clears them by
  // 12. The bar keeps 224 - 84 - 14 = 126 of height.
  Fill(barObject, 32, 84, 32, 14);
  auto& bar = barObject.AddComponent<CustomizationBar>();
  // The bar gets its buttons through this callback, which leaves their styling here. Holding the
  // scene by reference works because the bar belongs to that scene.
  bar.makeItem = [&scene](engine::GameObject& parent, const ItemLook& look) -> engine::Button& {
    return ItemButton(scene, parent, look);
  };
  engine::Button& back = Button(scene, dock.gameObject(), "Back", "◀  Back to menu", kCardRaised, 20);
  Place(back.gameObject(), {0, 0}, {0, 0}, {0, 0}, {32, 16}, {260, 56});
  engine::Button& accept = Button(scene, dock.gameObject(), "Accept", "Confirm", kAccent, 22);
  Place(accept.gameObject(), {1, 0}, {1, 0}, {1, 0}, {-32, 16}, {280, 56});
  auto* acceptText = accept.gameObject().FindChild("Text")->GetComponent<engine::Text>();
  // Shifting by 14 while narrowing by 28 moves only the left edge, 28 inwards, which makes room
  // for the coin.
  Place(acceptText->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {14, 0}, {-28, 0});
  engine::Text& acceptCoin = Label(scene, accept.gameObject(), "Coin", "●", 24, kGold, TextAnchor::MiddleLeft);
  acceptCoin.raycastTarget = false;
  Place(acceptCoin.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {20, 0}, {30, 0});
  // Hidden at first; the interface receives the button below and the coin as a separate object, so
  // each can be shown on its own.
  accept.gameObject().SetActive(false);

  // Popups and the wait over everything.
  engine::Canvas& popupCanvas = Redirar::AddPopupCanvas(scene, "CustomizerPopups");
  Redirar::PopupsBehaviour& popups = Redirar::BuildPopups(scene, popupCanvas.gameObject());
  Redirar::ErrorPopupBehaviour& error = Redirar::BuildErrorPopup(scene, popupCanvas.gameObject(), "ErrorPopup");
  // Stretched over the whole popup canvas to dim everything behind it, and hidden until the
  // interface needs it through its loading pointer.
  engine::Image& wait = Panel(scene, popupCanvas.gameObject(), "Loading", {0, 0, 0, 0.55f}, 0);
  Place(wait.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Label(scene, wait.gameObject(), "Text", "Please wait...", 30, kText, TextAnchor::MiddleCenter, true);
  wait.gameObject().SetActive(false);

  engine::GameObject& screen = scene.CreateObject("CustomizationInterface");
  // The interface gets plain pointers to objects the scene owns, so none of them may be destroyed
  // while it still uses them.
  auto& ui = screen.AddComponent<CustomizationInterface>();
  ui.loading = &wait.gameObject();
  ui.popups = &popups;
  ui.errorPopup = &error;
  ui.player = &player;
  ui.database = &database;
  ui.car = &car;
  ui.backButton = &back;
  ui.backButtonText = back.gameObject().FindChild("Text")->GetComponent<engine::Text>();
  ui.acceptButton = &accept;
  ui.acceptButtonText = acceptText;
  ui.acceptButtonIcon = &acceptCoin.gameObject();
  ui.title = &prompt;
  ui.bar = &bar;
  engine::Engine& engine = scene.engine();
  // Both callbacks hold the engine, not the scene, because the load they start replaces this
  // scene.
  ui.loadMainMenu = [&engine] { LoadMainMenu(engine, false); };
  ui.openShop = [&engine] { LoadMainMenu(engine, true); };
  ui.coins = &coins;
}

// Only stores the builder under its name; nothing is created until that scene is loaded.
void RegisterCustomizerScene(engine::Engine& engine) {
  engine.RegisterScene(kCustomizerScene, [](engine::Scene& scene) { BuildCustomizerScene(scene); });
}

}  // namespace Kestrix::Customizations
