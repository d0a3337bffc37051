#pragma once
// The customization screen: the player walks a small tree of views over the display car
// (a part; for the car body how many decal colours; a decal; then each colour slot's
// paint or the add-on), sees every choice on the car at once, confirms what they own
// and buys what they do not. Leaving saves the three skins to the server when anything
// was confirmed, and only then do the race scenes' looks change.
//
// Between almost every step the advert manager may show an interstitial; the next step
// is its close action, so with no advert due every step runs at once.
//
// Preview textures load a frame later. The cache holds one kind of texture at a time
// (the decals of one colour group, or one part's add-ons), keyed by item id; a texture
// is stored under the id it was asked for, so a player who taps on before it arrives
// never sees one item's texture on another.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "customizations/catalogue.h"
#include "customizations/customization_database.h"
#include "customizations/customization_server.h"
#include "customizations/part_preview.h"
#include "customizations/redirar_skin.h"
#include "economy/coin_offer.h"
#include "engine/base_behaviour.h"
#include "engine/liveness.h"

class PlayerBehaviour;
namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
namespace Redirar {
class ErrorPopupBehaviour;
class PopupsBehaviour;
}  // namespace Redirar

namespace Kestrix::Customizations {

// One customizable part: which slot each skin colour paints, and the slot buttons its
// colour view offers (those past the colours are the add-on button).
struct Part {
  Parts type = Parts::None;
  std::string name;
  std::string sprite;
  std::vector<CarColors> colors;
  std::vector<CarColors> decalColorButtons;
};

enum class CachedTypes : std::int32_t {
  None = 0, CarDecalR = 1, CarDecalRG = 2, CarDecalRGB = 3, HelmetDecal = 4, WheelsDecal = 5,
  CarAddon = 6, HelmetAddon = 7, WheelsAddon = 8
};
CachedTypes CacheKindOf(const CarDecal& decal);
CachedTypes CacheKindOf(const Addon& addon);

// What one item button shows; the bar's builder turns it into a button.
struct ItemLook {
  std::string name;     // the object's name: the item's name
  std::string caption;  // owned: the name; for sale: name and price
  std::optional<engine::Color> swatch;  // a colour button's paint
  bool forSale = false;
};

// The row of item buttons along the bottom of the screen.
class CustomizationBar : public engine::BaseBehaviour {
 public:
  // Makes one button under `parent`; the scene's builder supplies the look.
  std::function<engine::Button&(engine::GameObject& parent, const ItemLook& look)> makeItem;
  // Replaces every item with new ones, laid out in rows from the top left.
  std::vector<engine::Button*> SetItems(const std::vector<ItemLook>& items);
  const std::vector<engine::Button*>& Items() const { return items_; }
  // Checks one item (a ring round it) and un-checks its siblings.
  void Check(engine::Button* item);
  engine::Button* Checked() const { return checked_; }

 protected:
  void OnFrame() override;

 private:
  void Layout();
  std::vector<engine::Button*> items_;
  float laidOutFor_ = -1;
  engine::Button* checked_ = nullptr;
};

struct CustomizationTexts {
  std::string backToMenu = "back to menu";
  std::string back = "back";
  std::string confirm = "confirm";
  std::string buy = "buy for {0}";
  std::string buyQuestion = "Buy {1} for {0} coins?";
  std::string insufficientFunds = "You don't have enough coins to purchase this customization.\nVisit the shop?";
  std::string purchaseFailed = "Failed to process your purchase. Please try again after few seconds.";
  std::string fetchFailed = "The game server could not send your car's looks.\nTry again later.";
  std::string persistFailed = "Your new look could not be saved.\nCheck your connection and try again.";
  std::string notImplemented = "Not implemented yet.";
};

class CustomizationInterface : public engine::BaseBehaviour {
 public:
  enum class View { Loading, Parts, ColorsCount, Decals, DecalPreview, DecalColors, Colors, ColorPreview, Addons, AddonPreview };

  // Scene data.
  engine::GameObject* loading = nullptr;  // the blocking indicator while the server works
  Redirar::PopupsBehaviour* popups = nullptr;
  Redirar::ErrorPopupBehaviour* errorPopup = nullptr;
  PlayerBehaviour* player = nullptr;
  CustomizationDatabase* database = nullptr;
  engine::GameObject* car = nullptr;  // the display car, with its three PartPreviews
  engine::Button* backButton = nullptr;
  engine::Text* backButtonText = nullptr;
  engine::Button* acceptButton = nullptr;
  engine::Text* acceptButtonText = nullptr;
  engine::GameObject* acceptButtonIcon = nullptr;
  engine::Text* title = nullptr;  // what the current view asks for
  engine::Text* coins = nullptr;  // the player's coins, as they stand
  CustomizationBar* bar = nullptr;
  std::vector<Part> parts = DefaultParts();
  CustomizationTexts texts;
  // Where "leaving" goes: the main menu (after an advert), or its shop.
  std::function<void()> loadMainMenu;
  std::function<void()> openShop;

  RedirarSkin carBodySkin, wheelsSkin, helmetSkin;

  static std::vector<Part> DefaultParts();

  // Navigation, as the buttons run it.
  void ShowParts();
  void PartSelected(const Part& part);
  void ShowBodyPart();
  void ShowWheelsPart();
  void ShowHelmetPart();
  void ColorsCountSelected(std::uint8_t count);
  void ShowCarDecals(const std::vector<CarDecal>& decals);
  void CarDecalsBack();
  void OwnedDecalSelected(const CarDecal& decal);
  void BuyDecalSelected(const CarDecal& decal);
  void PreviewDecal(const CarDecal& decal);
  void DiscardCarDecal();
  void ConfirmDecal(const CarDecal& decal);
  void ShowDecalColors();
  void ShowColors(CarColors carColor);
  void OwnedColorSelected(CarColors carColor, const Dye& dye);
  void BuyColorSelected(CarColors carColor, const Dye& dye);
  void ConfirmColor(CarColors carColor, const Dye& dye);
  void ShowAddons();
  void OwnedAddonSelected(const Addon& addon);
  void BuyAddonSelected(const Addon& addon);
  void PreviewAddon(const Addon& addon);
  void ConfirmAddon(const Addon& addon);
  void BackToMenu();

  RedirarSkin& GetSkin() { return SkinOf(currentPart); }
  Customization GetSkins() const;
  View CurrentView() const { return view_; }
  static const char* ViewName(View view);
  Parts CurrentPart() const { return currentPart; }
  bool PendingChanges() const { return pendingChanges; }
  std::size_t CacheSize() const { return cache_.size(); }
  CachedTypes CachedType() const { return cachedType_; }
  CustomizationShop* Shop() { return shop_.get(); }
  const std::map<std::uint8_t, std::vector<CarDecal>>& CarDecals() const { return carDecals_; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { liveness_.End(); }
  // The back key goes where the back button goes, unless a popup or a wait is up.
  void OnFrame() override;
  // Each view the player is shown is a screen view.
  void OnLateFrame() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"popups", popups != nullptr}, {"errorPopup", errorPopup != nullptr}, {"player", player != nullptr},
            {"database", database != nullptr}, {"car", car != nullptr}, {"bar", bar != nullptr},
            {"backButton", backButton != nullptr}, {"acceptButton", acceptButton != nullptr}};
  }

 private:
  // Runs `step` once the advert manager's interstitial (if one is due) closes.
  void AfterAd(std::function<void()> step);
  void LoadData();
  void FetchSkins();
  void ApplySkins();
  void FetchFailed();
  void SetBack(const std::string& text, std::function<void()> action);
  void HideAccept();
  void ShowAccept(const std::string& text, bool coin, std::function<void()> action);
  void SetTitle(const std::string& text);
  void Items(const std::vector<ItemLook>& looks, std::vector<std::function<void()>> clicks);
  void UseCacheKind(CachedTypes kind);
  void Buy(std::uint32_t price, const std::string& name, std::function<void()> send);
  void ShowLoading(bool shown);
  void Persisted();
  void Leave();
  const Part* PartOf(Parts type) const;
  RedirarSkin& SkinOf(Parts part);
  PartPreview* PreviewOf(Parts part) const;
  std::vector<CarDecal> DecalsOfPart(Parts part) const;
  void DecalArrived(TexturePtr texture);
  void AddonArrived(TexturePtr texture);

  Parts currentPart = Parts::None;
  bool pendingChanges = false;
  View view_ = View::Loading;
  std::map<std::uint8_t, std::vector<CarDecal>> carDecals_;
  std::vector<CarDecal> wheelsDecals_, helmetDecals_;
  std::vector<Addon> carAddons_, wheelsAddons_, helmetAddons_;
  DyesCollection dyes_;
  std::map<std::uint32_t, TexturePtr> cache_;
  CachedTypes cachedType_ = CachedTypes::None;
  std::optional<CarDecal> previewDecal_;
  std::optional<Addon> previewAddon_;
  std::deque<std::uint32_t> decalRequests_, addonRequests_;  // ids asked for, in the order they arrive
  std::function<void()> backAction_;
  bool popupWasOpen_ = false;
  View reportedView_ = View::Loading;

  std::unique_ptr<UnlockedFetcher> unlockedFetcher_;
  std::unique_ptr<CustomizationFetcher> customizationFetcher_;
  std::unique_ptr<CustomizationPersister> customizationPersister_;
  std::unique_ptr<CustomizationShop> shop_;
  std::unique_ptr<Kestrix::CoinOffer> offer_;
  std::vector<std::pair<engine::Event<TexturePtr>*, engine::EventToken>> textureTokens_;
  engine::Liveness liveness_;
};

}  // namespace Kestrix::Customizations
