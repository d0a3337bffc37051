/*
 * Drives the customization screen as a chain of views: part, decal, the decal's colours or an
 * add-on, and back again. The owned ids and then the worn skins are loaded into PlayerState, the
 * preview is dressed from them, and the part list opens. A view fills the bar with items and sets
 * the title, back action and accept button; picking an item only previews it, while confirming
 * puts it into preview_ and sets pendingChanges. Going back to the menu sends changed skins to the
 * server first and stores them in PlayerState only once that succeeds. currentPart is shared by
 * the later views, so it must be set before they open.
 */
#include "customizations/customization_interface.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "api/api.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "widgets/menu_style.h"
#include "widgets/popups.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "services/advert_manager.h"
#include "services/analytics_initializer.h"
#include "startup/player_behaviour.h"

namespace Kestrix::Customizations {

std::vector<Part> CustomizationInterface::DefaultParts() {
  using C = CarColors;
  // The second list of a part is its first list plus Addons, so it is one entry longer: five
  // against four for the body, three against two for the wheels. ShowDecalColors relies on that
  // difference of one to make room for the add-on button.
  return {{Parts::CarBody, "Car body", "body", {C::Main, C::Primary, C::Secondary, C::Tertiary},
           {C::Main, C::Primary, C::Secondary, C::Tertiary, C::Addons}},
          {Parts::Wheels, "Wheels", "wheels", {C::Main, C::Primary}, {C::Main, C::Primary, C::Addons}},
          {Parts::Helmet, "Helmet", "helmet", {C::Main, C::Primary, C::Secondary},
           {C::Main, C::Primary, C::Secondary, C::Addons}}};
}

// These strings are appended to "Customizer" to form the screen names sent to analytics, for
// example "CustomizerParts", so changing one changes what is reported.
const char* CustomizationInterface::ViewName(View view) {
  switch (view) {
    case View::Loading: return "Loading";
    case View::Parts: return "Parts";
    case View::ColorsCount: return "ColorsCount";
    case View::Decals: return "Decals";
    case View::DecalPreview: return "DecalPreview";
    case View::DecalColors: return "DecalColors";
    case View::Colors: return "Colors";
    case View::ColorPreview: return "ColorPreview";
    case View::Addons: return "Addons";
    case View::AddonPreview: return "AddonPreview";
  }
  // Reached only by a value that is none of the enumerators; leaving out a default label lets the
  // compiler warn when a new view has no name.
  return "";
}

namespace {
// The slot's object name, which scripts and saved looks know it by.
const char* SlotTitle(CarColors slot) {
  switch (slot) {
    case CarColors::Main: return "main color";
    case CarColors::Primary: return "color A";
    case CarColors::Secondary: return "color B";
    case CarColors::Tertiary: return "color C";
    default: return "addons";
  }
}

// What the player reads on the slot's button, cased as every other screen.
const char* SlotCaption(CarColors slot) {
  switch (slot) {
    case CarColors::Main: return "Main colour";
    case CarColors::Primary: return "Decal colour 1";
    case CarColors::Secondary: return "Decal colour 2";
    case CarColors::Tertiary: return "Decal colour 3";
    default: return "Add-ons";
  }
}

// A catalogue name as a caption: its first letter upper case ("black" reads "Black").
std::string Capitalised(std::string name) {
  // Works on plain ASCII letters only: an empty name, a digit, or the first byte of an accented
  // letter passes through unchanged, whatever the locale.
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

// Used for captions only. The button's object name stays the bare catalogue name, because the
// selection methods find the button to check by comparing that name.
std::string WithPrice(const std::string& name, std::uint32_t price) {
  return name + "  ● " + TrackPrice(price).ToString();
}
}  // namespace

void CustomizationInterface::OnCreate() {
  const Catalogue& catalogue = ShippedCatalogue();
  // The key is the number of colours beside the main one, so key 1 holds the two-colour decals and
  // key 3 the four-colour ones. ShowBodyPart adds the one back for its captions, and
  // ShowDecalColors subtracts it to find the group again.
  carDecals_ = {{1, catalogue.decals.DecalsOf(Parts::CarBody, 2)},
                {2, catalogue.decals.DecalsOf(Parts::CarBody, 3)},
                {3, catalogue.decals.DecalsOf(Parts::CarBody, 4)}};
  wheelsDecals_ = catalogue.decals.DecalsOf(Parts::Wheels);
  helmetDecals_ = catalogue.decals.DecalsOf(Parts::Helmet);
  carAddons_ = catalogue.decals.AddonsOf(Parts::CarBody);
  wheelsAddons_ = catalogue.decals.AddonsOf(Parts::Wheels);
  helmetAddons_ = catalogue.decals.AddonsOf(Parts::Helmet);
  dyes_ = catalogue.dyes;
  Redirar::Api& api = Redirar::Api::GetInstance();
  unlockedFetcher_ = std::make_unique<UnlockedFetcher>(api);
  customizationFetcher_ = std::make_unique<CustomizationFetcher>(api);
  customizationPersister_ = std::make_unique<CustomizationPersister>(api);
  // Made here so that it exists before the texture handlers of OnEnable or the first view can use
  // it.
  preview_ = std::make_unique<CustomizationPreview>(car, database);
}

void CustomizationInterface::OnEnable() {
  if (!database) return;
  // Each token is kept beside the event that issued it, so OnDisable can unsubscribe without
  // looking at database again. The handlers hold a bare this, so they must not stay subscribed
  // past the time the screen is in use.
  textureTokens_ = {
      {&database->OnDecalReady, database->OnDecalReady += [this](TexturePtr t) { preview_->DecalArrived(std::move(t)); }},
      {&database->OnAddonReady, database->OnAddonReady += [this](TexturePtr t) { preview_->AddonArrived(std::move(t)); }}};
}

void CustomizationInterface::OnDisable() {
  for (auto& [event, token] : textureTokens_) event->Unsubscribe(token);
  // Emptied so that a second disable does not unsubscribe the same tokens twice.
  textureTokens_.clear();
}

void CustomizationInterface::OnStart() {
  ShowLoading(true);
  PlayerState* state = PlayerState::GetInstance();
  // The first visit completes the customization step of the tutorial and saves that at once, so
  // later visits skip this block.
  if (player && !player->tutorial().Customization()) {
    player->tutorial().CustomizationCompleted();
    player->Persist();
    Adverts::AdvertManager::GetInstance().StartWaiting();
  }
  // texts and openShop go in by address, so the purchase flow reads these members as they are at
  // the time of use, not as they were at start.
  CustomizationPurchase::Screen screen{popups, errorPopup, loading, &texts, &openShop};
  // A bought item takes the same path as confirming an owned one, so a purchase also puts the item
  // on, marks the change as pending and moves to the next view.
  CustomizationPurchase::Bought bought{[this](const CarDecal& d) { ConfirmDecal(d); },
                                       [this](CarColors slot, const Dye& dye) { ConfirmColor(slot, dye); },
                                       [this](const Addon& a) { ConfirmAddon(a); }};
  purchase_ = std::make_unique<CustomizationPurchase>(Redirar::Api::GetInstance(), state, player, screen, bought);
  // Comes after purchase_ is made: when PlayerState already holds both the owned ids and the
  // skins, no fetch is needed and the views can open from within this call, with buy buttons that
  // use purchase_.
  LoadData();
  pendingChanges = false;
}

// Looks in both the active scene and the process scene, since a popup may belong to either.
bool PopupOpen(engine::Engine& engine) {
  for (engine::Scene* scene : {&engine.ActiveScene(), &engine.ProcessScene()})
    for (const Redirar::BasePopupBehaviour* popup : scene->FindComponents<Redirar::BasePopupBehaviour>(true))
      if (popup->IsOpened()) return true;
  return false;
}

void CustomizationInterface::OnFrame() {
  if (coins && player) coins->text = Redirar::MenuStyle::Thousands(player->currency());
  const engine::Input* input = engine::Input::Current();
  const bool waiting = loading && loading->ActiveSelf();
  // The back key acts as the back button unless a popup or the loading cover is up. popupWasOpen_
  // is from the end of the last frame: if the same key press has just closed a popup, PopupOpen is
  // already false but popupWasOpen_ is still true, so one press does not both close the popup and
  // leave the view.
  if (input && input->BackKeyDown() && !popupWasOpen_ && !PopupOpen(engine()) && !waiting) backButton->Press();
}

void CustomizationInterface::OnLateFrame() {
  popupWasOpen_ = PopupOpen(engine());
  // Compares once a frame, so when a view opens and its worn item is pressed within the same
  // frame, only the final view is logged. Loading is not logged, but it is remembered below, so
  // returning from it to the former view counts as a new visit.
  if (view_ != reportedView_ && view_ != View::Loading)
    Tracking::AnalyticsInitializer::GetInstance().analytics().LogScreen(std::string("Customizer") + ViewName(view_));
  reportedView_ = view_;
}

void CustomizationInterface::AfterAd(std::function<void()> step) {
  // The step may run well after this call, when the advert is over, and it captures a bare this;
  // the guard ties it to the life of this screen.
  Adverts::AdvertManager::GetInstance().ShowInterstitial(liveness_.Guard(std::move(step)));
}

void CustomizationInterface::ShowLoading(bool shown) {
  if (loading) loading->SetActive(shown);
}

// --- loading what the player owns and wears ---

void CustomizationInterface::LoadData() {
  PlayerState* state = PlayerState::GetInstance();
  // The server is the only store of owned items and skins: without a session there is
  // nothing to show or save.
  if (!state || !Redirar::Api::GetInstance().authenticated()) return FetchFailed();
  // Owned ids come before skins. When PlayerState already has them, for instance from an earlier
  // visit, the request is skipped and loading goes straight on to the skins.
  if (!state->IsUnlockedCustomizationsLoaded()) {
    // Handlers are cleared before they are added, so calling this again does not run the outcome
    // twice.
    unlockedFetcher_->onFetched.Clear();
    unlockedFetcher_->onFailed.Clear();
    unlockedFetcher_->onFetched += liveness_.Guard([this](std::vector<std::uint32_t> decals,
                                                          std::vector<std::uint32_t> colors,
                                                          std::vector<std::uint32_t> addons) {
      // Asked for again instead of captured, since the state may have gone while the request was
      // under way.
      PlayerState* s = PlayerState::GetInstance();
      if (!s) return FetchFailed();
      s->SetUnlockedDecals(decals);
      s->SetUnlockedColors(colors);
      s->SetUnlockedAddons(addons);
      FetchSkins();
    });
    unlockedFetcher_->onFailed += liveness_.Guard([this] { FetchFailed(); });
    unlockedFetcher_->Fetch();
    return;
  }
  FetchSkins();
}

void CustomizationInterface::FetchSkins() {
  PlayerState* state = PlayerState::GetInstance();
  // Skins already in PlayerState are used as they are, which includes those stored by Leave on an
  // earlier visit.
  if (state && state->IsCustomizationLoaded()) return ApplySkins();
  customizationFetcher_->onFetched.Clear();
  customizationFetcher_->onFailed.Clear();
  customizationFetcher_->onFetched += liveness_.Guard([this](Customization skins) {
    if (PlayerState* s = PlayerState::GetInstance()) s->SetSkins(std::move(skins));
    ApplySkins();
  });
  customizationFetcher_->onFailed += liveness_.Guard([this] { FetchFailed(); });
  customizationFetcher_->Fetch();
}

void CustomizationInterface::FetchFailed() {
  ShowLoading(false);
  // Nothing can be chosen without the owned lists: OK takes the player back.
  errorPopup->Open(texts.fetchFailed);
  SetTitle("");
  Items({}, {});
  HideAccept();
  // Goes to the menu directly and not through Leave: the preview was never dressed from loaded
  // skins here, and Leave would write its skins over those in PlayerState.
  SetBack(texts.backToMenu, [this] {
    if (loadMainMenu) loadMainMenu();
  });
  view_ = View::Loading;
}

void CustomizationInterface::ApplySkins() {
  ShowLoading(false);
  const PlayerState* state = PlayerState::GetInstance();
  // A local value, because the loop below keeps pointers into it. Without a player state it is an
  // empty customization, so the parts are still dressed, with nothing chosen.
  const Customization skins = state ? state->GetSkins() : Customization{};
  // A part that is not in parts is skipped. Wear gets the part's full decal list and the dyes
  // along with the skin.
  for (auto [type, skin] : {std::pair{Parts::CarBody, &skins.car_body}, std::pair{Parts::Wheels, &skins.wheels},
                            std::pair{Parts::Helmet, &skins.helmet}})
    if (const Part* part = PartOf(type)) preview_->Wear(type, part->colors, *skin, DecalsOfPart(type), dyes_);
  currentPart = Parts::None;
  AfterAd([this] { ShowParts(); });
}

// --- the command buttons and the bar ---

void CustomizationInterface::SetBack(const std::string& text, std::function<void()> action) {
  if (backButtonText) backButtonText->text = "◀  " + text;
  backAction_ = std::move(action);
  // The button itself carries a single handler that reads backAction_ when pressed. Keeping the
  // action in a member also lets ConfirmColor and ConfirmAddon go back without a press.
  backButton->onClickAdded.Clear();
  backButton->onClickAdded += [this] {
    // A copy: the action may set the next one.
    if (auto action = backAction_) action();
  };
}

void CustomizationInterface::HideAccept() {
  acceptButton->gameObject().SetActive(false);
  // The old action is dropped along with the button, so a choice from the previous view cannot be
  // confirmed later.
  acceptButton->onClickAdded.Clear();
}

void CustomizationInterface::ShowAccept(const std::string& text, bool coin, std::function<void()> action) {
  acceptButton->gameObject().SetActive(true);
  if (acceptButtonText) acceptButtonText->text = text;
  if (acceptButtonIcon) acceptButtonIcon->SetActive(coin);
  // Replaces the former action instead of adding to it; the Buy methods depend on this to turn a
  // free confirm into a purchase.
  acceptButton->onClickAdded.Clear();
  acceptButton->onClickAdded += std::move(action);
}

void CustomizationInterface::SetTitle(const std::string& text) {
  if (title) title->text = text;
}

void CustomizationInterface::Items(const std::vector<ItemLook>& looks, std::vector<std::function<void()>> clicks) {
  const std::vector<engine::Button*> buttons = bar->SetItems(looks);
  // Looks and clicks are matched by position, so callers push to both lists in step. The buttons
  // are new on every call, so no earlier handlers pile up on them.
  for (std::size_t i = 0; i < buttons.size() && i < clicks.size(); ++i) buttons[i]->onClick += std::move(clicks[i]);
}

const Part* CustomizationInterface::PartOf(Parts type) const {
  for (const Part& p : parts)
    if (p.type == type) return &p;
  return nullptr;
}

std::vector<CarDecal> CustomizationInterface::DecalsOfPart(Parts part) const {
  if (part == Parts::Wheels) return wheelsDecals_;
  if (part == Parts::Helmet) return helmetDecals_;
  std::vector<CarDecal> all;
  // The body's decals are split by colour count for the menus; here they are joined in key order,
  // two-colour decals first. Any part other than wheels and helmet gets this list.
  for (const auto& [count, decals] : carDecals_) all.insert(all.end(), decals.begin(), decals.end());
  return all;
}

// --- the part list ---

void CustomizationInterface::ShowParts() {
  currentPart = Parts::None;
  view_ = View::Parts;
  SetTitle("Choose what to paint");
  std::vector<ItemLook> looks;
  std::vector<std::function<void()>> clicks;
  for (const Part& p : parts) {
    looks.push_back({p.name, p.name, std::nullopt, false});
    // The part is captured by value, so the click does not depend on the loop variable or on the
    // parts list staying put.
    clicks.push_back([this, p] { AfterAd([this, p] { PartSelected(p); }); });
  }
  Items(looks, std::move(clicks));
  SetBack(texts.backToMenu, [this] { BackToMenu(); });
  HideAccept();
}

void CustomizationInterface::PartSelected(const Part& part) {
  switch (part.type) {
    case Parts::CarBody: return AfterAd([this] { ShowBodyPart(); });
    case Parts::Wheels: return AfterAd([this] { ShowWheelsPart(); });
    case Parts::Helmet: return AfterAd([this] { ShowHelmetPart(); });
    default: errorPopup->Open(texts.notImplemented);
  }
}

void CustomizationInterface::ShowBodyPart() {
  currentPart = Parts::CarBody;
  view_ = View::ColorsCount;
  SetTitle("How many decal colours?");
  std::vector<ItemLook> looks;
  std::vector<std::function<void()>> clicks;
  for (const auto& [count, decals] : carDecals_) {
    const std::string caption = std::to_string(count + 1) + " colours";
    looks.push_back({"Colors" + std::to_string(count + 1), caption, std::nullopt, false});
    // The binding is copied into a capture of its own, as a structured binding cannot be captured
    // by plain name before C++20.
    clicks.push_back([this, count = count] { AfterAd([this, count] { ColorsCountSelected(count); }); });
  }
  Items(looks, std::move(clicks));
  SetBack(texts.back, [this] { AfterAd([this] { ShowParts(); }); });
  HideAccept();
}

void CustomizationInterface::ShowWheelsPart() {
  // Set before the list opens, because ShowCarDecals picks its title and worn decal, and
  // CarDecalsBack its target, by the current part.
  currentPart = Parts::Wheels;
  ShowCarDecals(wheelsDecals_);
}

void CustomizationInterface::ShowHelmetPart() {
  currentPart = Parts::Helmet;
  ShowCarDecals(helmetDecals_);
}

void CustomizationInterface::ColorsCountSelected(std::uint8_t count) {
  const auto it = carDecals_.find(count);
  if (it == carDecals_.end()) {
    spdlog::error("{} is a wrong number of colors", count);
    return;
  }
  ShowCarDecals(it->second);
}

// --- decals ---

void CustomizationInterface::ShowCarDecals(const std::vector<CarDecal>& decals) {
  view_ = View::Decals;
  SetTitle(currentPart == Parts::CarBody ? "Choose a decal" : currentPart == Parts::Wheels ? "Choose a tyre pattern"
                                                                                          : "Choose a helmet design");
  const PlayerState* state = PlayerState::GetInstance();
  std::vector<ItemLook> looks;
  std::vector<std::function<void()>> clicks;
  for (const CarDecal& d : decals) {
    // A free decal counts as owned without being in the unlocked list. Without a player state,
    // every priced decal is shown for sale.
    const bool owned = d.price == 0 || (state && state->IsDecalUnlocked(d.id));
    looks.push_back({d.name, owned ? Capitalised(d.name) : WithPrice(Capitalised(d.name), d.price), std::nullopt, !owned});
    if (owned) clicks.push_back([this, d] { AfterAd([this, d] { OwnedDecalSelected(d); }); });
    else clicks.push_back([this, d] { AfterAd([this, d] { BuyDecalSelected(d); }); });
  }
  Items(looks, std::move(clicks));
  SetBack(texts.back, [this] { CarDecalsBack(); });
  HideAccept();
  // The decal the part wears is shown chosen.
  const auto& current = GetSkin().GetDecal();
  // Runs last, since the press leads to OwnedDecalSelected, which sets its own back action and
  // shows the accept button; an earlier press could have both undone by the SetBack and HideAccept
  // above. Items for sale are skipped, so opening a list does not start with an offer to buy.
  for (std::size_t i = 0; i < decals.size(); ++i)
    if (current && decals[i].id == current->id && !looks[i].forSale) {
      bar->Items()[i]->Press();
      break;
    }
}

void CustomizationInterface::CarDecalsBack() {
  if (currentPart == Parts::CarBody) AfterAd([this] { ShowBodyPart(); });
  else AfterAd([this] { ShowParts(); });
}

void CustomizationInterface::OwnedDecalSelected(const CarDecal& decal) {
  view_ = View::DecalPreview;
  preview_->UseCacheKind(CacheKindOf(decal));
  for (engine::Button* b : bar->Items())
    if (b->gameObject().Name() == decal.name) bar->Check(b);
  preview_->PreviewDecal(decal);
  // Replaces the list's own back action: the tried decal has to be taken off before the list is
  // left.
  SetBack(texts.back, [this] {
    preview_->DiscardDecal(currentPart);
    CarDecalsBack();
  });
  ShowAccept(texts.confirm, false, [this, decal] { ConfirmDecal(decal); });
}

void CustomizationInterface::BuyDecalSelected(const CarDecal& decal) {
  OwnedDecalSelected(decal);
  // Must follow OwnedDecalSelected, which provides the preview and back action but also a free
  // confirm; this call replaces that confirm with the purchase.
  ShowAccept(FormatPrice(texts.buy, decal.price), true, [this, decal] { purchase_->BuyDecal(decal); });
}

void CustomizationInterface::ConfirmDecal(const CarDecal& decal) {
  preview_->ConfirmDecal(currentPart, decal);
  pendingChanges = true;
  // Moves on to the colours directly. The back action in force here would discard the decal and
  // return to the previous list.
  AfterAd([this] { ShowDecalColors(); });
}

// --- colours and add-ons ---

void CustomizationInterface::ShowDecalColors() {
  const Part* part = PartOf(currentPart);
  const auto& decal = GetSkin().GetDecal();
  // The colour buttons depend on both the part and its chosen decal; if either is absent, the
  // player returns to the part list.
  if (!part || !decal) return ShowParts();
  view_ = View::DecalColors;
  SetTitle("Paint each colour, or pick an add-on");
  // With DefaultParts this gives the decal's colours plus one add-on button. A three-colour body
  // decal makes 5 + 3 - 4 = 4: positions 0 to 2 are paint slots and position 3 opens the add-ons.
  // A two-colour wheel decal makes 3 + 2 - 2 = 3.
  const std::size_t count = part->decalColorButtons.size() + decal->colorsCount - part->colors.size();
  std::vector<ItemLook> looks;
  std::vector<std::function<void()>> clicks;
  for (std::size_t i = 0; i < count; ++i) {
    if (i < decal->colorsCount && i < part->colors.size()) {
      const CarColors slot = part->colors[i];
      const auto dye = GetSkin().GetCarColor(slot);
      looks.push_back({SlotTitle(slot), SlotCaption(slot), dye ? std::optional(dye->color) : std::nullopt, false});
      clicks.push_back([this, slot] { AfterAd([this, slot] { ShowColors(slot); }); });
    } else {
      looks.push_back({"addons", SlotCaption(CarColors::Addons), engine::Color{0, 0, 0, 1}, false});
      clicks.push_back([this] { AfterAd([this] { ShowAddons(); }); });
    }
  }
  Items(looks, std::move(clicks));
  // The reverse of the keys set in OnCreate: a three-colour decal gives 2, the group filled with
  // three-colour decals, so back returns to the list it came from.
  const std::uint8_t group = static_cast<std::uint8_t>(decal->colorsCount - 1);
  SetBack(texts.back, [this, group] {
    if (currentPart == Parts::CarBody) AfterAd([this, group] { ColorsCountSelected(group); });
    else if (currentPart == Parts::Wheels) AfterAd([this] { ShowWheelsPart(); });
    else AfterAd([this] { ShowHelmetPart(); });
  });
  HideAccept();
}

void CustomizationInterface::ShowColors(CarColors carColor) {
  view_ = View::Colors;
  SetTitle(carColor == CarColors::Main        ? "Choose the main colour"
           : carColor == CarColors::Primary   ? "Choose the first decal colour"
           : carColor == CarColors::Secondary ? "Choose the second decal colour"
                                              : "Choose the third decal colour");
  // The main slot has its own range of dyes; the decal colour slots share the additional range.
  const auto dyes = dyes_.GetDyes(currentPart, carColor == CarColors::Main ? DyeTypes::Main : DyeTypes::Additional);
  const PlayerState* state = PlayerState::GetInstance();
  std::vector<ItemLook> looks;
  std::vector<std::function<void()>> clicks;
  for (const Dye& dye : dyes) {
    const bool owned = dye.price == 0 || (state && state->IsColorUnlocked(dye.id));
    looks.push_back({dye.name, owned ? Capitalised(dye.name) : WithPrice(Capitalised(dye.name), dye.price), dye.color, !owned});
    if (owned) clicks.push_back([this, carColor, dye] { AfterAd([this, carColor, dye] { OwnedColorSelected(carColor, dye); }); });
    else clicks.push_back([this, carColor, dye] { AfterAd([this, carColor, dye] { BuyColorSelected(carColor, dye); }); });
  }
  Items(looks, std::move(clicks));
  SetBack(texts.back, [this, carColor] {
    // Paints the slot in its chosen colour again, which undoes a dye that was only tried.
    if (const auto dye = GetSkin().GetCarColor(carColor)) preview_->PreviewColor(currentPart, carColor, dye->color);
    AfterAd([this] { ShowDecalColors(); });
  });
  HideAccept();
  const auto current = GetSkin().GetCarColor(carColor);
  // The same opening choice as in ShowCarDecals, and last for the same reason: the accept button
  // shown by OwnedColorSelected must survive HideAccept.
  for (std::size_t i = 0; i < dyes.size(); ++i)
    if (current && dyes[i].id == current->id && !looks[i].forSale) {
      bar->Items()[i]->Press();
      break;
    }
}

void CustomizationInterface::OwnedColorSelected(CarColors carColor, const Dye& dye) {
  view_ = View::ColorPreview;
  for (engine::Button* b : bar->Items())
    if (b->gameObject().Name() == dye.name) bar->Check(b);
  preview_->PreviewColor(currentPart, carColor, dye.color);
  // No back action is set here, so the one from ShowColors stays in force; ConfirmColor counts on
  // that.
  ShowAccept(texts.confirm, false, [this, carColor, dye] { ConfirmColor(carColor, dye); });
}

void CustomizationInterface::BuyColorSelected(CarColors carColor, const Dye& dye) {
  OwnedColorSelected(carColor, dye);
  ShowAccept(FormatPrice(texts.buy, dye.price), true, [this, carColor, dye] { purchase_->BuyColor(carColor, dye); });
}

void CustomizationInterface::ConfirmColor(CarColors carColor, const Dye& dye) {
  preview_->ConfirmColor(currentPart, carColor, dye);
  pendingChanges = true;
  // Back to the decal's colours, as the back button goes.
  if (auto back = backAction_) back();
}

void CustomizationInterface::ShowAddons() {
  view_ = View::Addons;
  SetTitle("Choose an add-on");
  // A reference to a member list, not to a temporary, so it stays valid through the loops below.
  // Anything but wheels and helmet uses the body's add-ons.
  const std::vector<Addon>& addons = currentPart == Parts::Wheels   ? wheelsAddons_
                                     : currentPart == Parts::Helmet ? helmetAddons_
                                                                    : carAddons_;
  const PlayerState* state = PlayerState::GetInstance();
  std::vector<ItemLook> looks;
  std::vector<std::function<void()>> clicks;
  for (const Addon& a : addons) {
    const bool owned = a.price == 0 || (state && state->IsAddonUnlocked(a.id));
    looks.push_back({a.name, owned ? Capitalised(a.name) : WithPrice(Capitalised(a.name), a.price), std::nullopt, !owned});
    if (owned) clicks.push_back([this, a] { AfterAd([this, a] { OwnedAddonSelected(a); }); });
    else clicks.push_back([this, a] { AfterAd([this, a] { BuyAddonSelected(a); }); });
  }
  Items(looks, std::move(clicks));
  SetBack(texts.back, [this] {
    preview_->DiscardAddon(currentPart);
    AfterAd([this] { ShowDecalColors(); });
  });
  HideAccept();
  const auto& current = GetSkin().GetAddon();
  for (std::size_t i = 0; i < addons.size(); ++i)
    if (current && addons[i].id == current->id && !looks[i].forSale) {
      bar->Items()[i]->Press();
      break;
    }
}

void CustomizationInterface::OwnedAddonSelected(const Addon& addon) {
  view_ = View::AddonPreview;
  preview_->UseCacheKind(CacheKindOf(addon));
  for (engine::Button* b : bar->Items())
    if (b->gameObject().Name() == addon.name) bar->Check(b);
  // The cache kind is set just before, so that it already applies when this preview asks for its
  // texture.
  preview_->PreviewAddon(addon);
  ShowAccept(texts.confirm, false, [this, addon] { ConfirmAddon(addon); });
}

void CustomizationInterface::BuyAddonSelected(const Addon& addon) {
  OwnedAddonSelected(addon);
  ShowAccept(FormatPrice(texts.buy, addon.price), true, [this, addon] { purchase_->BuyAddon(addon); });
}

void CustomizationInterface::ConfirmAddon(const Addon& addon) {
  preview_->ConfirmAddon(currentPart, addon);
  pendingChanges = true;
  // This is the action set by ShowAddons, which discards the tried add-on before returning to the
  // colours, so ConfirmAddon on the preview has to come first.
  if (auto back = backAction_) back();
}

// --- leaving ---

void CustomizationInterface::Leave() {
  // Later screens and the next visit read the skins from PlayerState, so they are stored before
  // the menu loads.
  if (PlayerState* state = PlayerState::GetInstance()) state->SetSkins(preview_->GetSkins());
  if (loadMainMenu) loadMainMenu();
}

void CustomizationInterface::BackToMenu() {
  // Without a confirmed change there is nothing to send. pendingChanges stays set if saving fails,
  // so the player remains here with the choices intact and pressing back tries again.
  if (!pendingChanges) return Leave();
  ShowLoading(true);
  customizationPersister_->onPersisted.Clear();
  customizationPersister_->onFailed.Clear();
  customizationPersister_->onPersisted += liveness_.Guard([this] { Persisted(); });
  customizationPersister_->onFailed += liveness_.Guard([this] {
    ShowLoading(false);
    errorPopup->Open(texts.persistFailed);
  });
  customizationPersister_->Persist(preview_->GetSkins());
}

void CustomizationInterface::Persisted() {
  // Done before Leave, which may load the menu and end this screen.
  preview_->KeepLooks();
  Leave();
}

}  // namespace Kestrix::Customizations
