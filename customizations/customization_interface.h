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
// This class is the navigation: the views, their buttons and the bar, the loading of
// what the player owns and wears, and the saving on the way out. What the car wears is
// CustomizationPreview's, buying an item CustomizationPurchase's.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "customizations/catalogue.h"
#include "customizations/customization_bar.h"
#include "customizations/customization_database.h"
#include "customizations/customization_preview.h"
#include "customizations/customization_purchase.h"
#include "customizations/customization_server.h"
#include "customizations/customization_texts.h"
#include "customizations/redirar_skin.h"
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
  void ConfirmDecal(const CarDecal& decal);
  void ShowDecalColors();
  void ShowColors(CarColors carColor);
  void OwnedColorSelected(CarColors carColor, const Dye& dye);
  void BuyColorSelected(CarColors carColor, const Dye& dye);
  void ConfirmColor(CarColors carColor, const Dye& dye);
  void ShowAddons();
  void OwnedAddonSelected(const Addon& addon);
  void BuyAddonSelected(const Addon& addon);
  void ConfirmAddon(const Addon& addon);
  void BackToMenu();

  // The skin of the part being edited.
  RedirarSkin& GetSkin() { return preview_->SkinOf(currentPart); }
  View CurrentView() const { return view_; }
  static const char* ViewName(View view);
  Parts CurrentPart() const { return currentPart; }
  bool PendingChanges() const { return pendingChanges; }
  std::size_t CacheSize() const { return preview_ ? preview_->CacheSize() : 0; }
  CachedTypes CachedType() const { return preview_ ? preview_->CachedType() : CachedTypes::None; }
  CustomizationShop* Shop() { return purchase_ ? purchase_->Shop() : nullptr; }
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
  void ShowLoading(bool shown);
  void Persisted();
  void Leave();
  const Part* PartOf(Parts type) const;
  std::vector<CarDecal> DecalsOfPart(Parts part) const;

  Parts currentPart = Parts::None;
  bool pendingChanges = false;
  View view_ = View::Loading;
  std::map<std::uint8_t, std::vector<CarDecal>> carDecals_;
  std::vector<CarDecal> wheelsDecals_, helmetDecals_;
  std::vector<Addon> carAddons_, wheelsAddons_, helmetAddons_;
  DyesCollection dyes_;
  std::function<void()> backAction_;
  bool popupWasOpen_ = false;
  View reportedView_ = View::Loading;

  std::unique_ptr<UnlockedFetcher> unlockedFetcher_;
  std::unique_ptr<CustomizationFetcher> customizationFetcher_;
  std::unique_ptr<CustomizationPersister> customizationPersister_;
  std::unique_ptr<CustomizationPreview> preview_;
  std::unique_ptr<CustomizationPurchase> purchase_;
  std::vector<std::pair<engine::Event<TexturePtr>*, engine::EventToken>> textureTokens_;
  engine::Liveness liveness_;
};

}  // namespace Kestrix::Customizations
