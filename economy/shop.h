#pragma once
// The coin shop: one tile per pack of the catalogue, priced by the store. While the
// store initialises the shop shows its loading indicator; a pack on sale takes the sale
// tile (its sale price, the regular price struck beside it and the time left), and
// while a 6 000-coin sale runs the 2 000-coin pack steps aside for it. The shop
// rebuilds itself when a sale ends, and a pack bought lowers the shortfall the sales
// keep, since those coins now cover part of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "fuel/countdown.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace Kestrix {

class IAPManager;
class Sales;
struct CoinsProduct;

// Counts a sale's remaining time down in game time, re-synchronised whenever it is
// enabled; `OnChange` gets the text every physics step, `OnDone` fires once at the end.
class SalesCountdownBehaviour : public engine::BaseBehaviour {
 public:
  void Restart();
  bool IsRunning() const { return countdown.IsRunning(); }

  Countdown countdown;

  engine::Event<std::string> OnChange;
  engine::Event<> OnDone;

 protected:
  void OnEnable() override { Restart(); }
  void OnDisable() override { countdown.Stop(); }
  void OnFrame() override;
  void OnPhysicsStep() override;
};

class PurchaseTileBehaviour : public engine::BaseBehaviour {
 public:
  static constexpr const char* HotCornerText = "hot";

  virtual void SetData(const CoinsProduct& pack, IAPManager* manager);
  virtual void LocalizePrice();
  void OnClick();
  void ShowHotCorner();
  void ShowNoCorner();

  IAPManager* purchasing = nullptr;
  engine::RectTransform* rect = nullptr;
  engine::Image* background = nullptr;
  engine::GameObject* noAdsSticker = nullptr;
  engine::GameObject* corner = nullptr;
  engine::Text* cornerText = nullptr;
  engine::GameObject* highlight = nullptr;
  engine::Text* coins = nullptr;
  engine::Text* price = nullptr;
  engine::Button* button = nullptr;
  std::string productId;

 protected:
  void OnCreate() override;
  void OnEnable() override { LocalizePrice(); }
  void OnDestroy() override;

 private:
  engine::EventToken initToken_ = 0;
  IAPManager* subscribed_ = nullptr;
  engine::Liveness::Token subscribedAlive_;
};

class SalePurchaseTileBehaviour : public PurchaseTileBehaviour {
 public:
  static constexpr const char* SaleCornerText = "sale";

  void SetData(const CoinsProduct& pack, IAPManager* manager) override;
  void LocalizePrice() override;

  engine::Text* originalPrice = nullptr;
  engine::Text* timeout = nullptr;
  SalesCountdownBehaviour* countdown = nullptr;
  std::string originalProductId;

 protected:
  void OnCreate() override;
};

class ShopBehaviour : public engine::BaseBehaviour {
 public:
  using TileTemplate = std::function<PurchaseTileBehaviour&(engine::GameObject& parent)>;

  ShopBehaviour(engine::GameObject* loading, engine::GameObject* products, IAPManager* purchasing)
      : loading(loading), products(products), purchasing(purchasing) {}

  void Init();
  bool IsShopReady() const;
  void ShowProducts();
  void ShowLoading();
  void RefreshProducts();
  void LowerInsufficientFunds(std::uint32_t coins);

  engine::GameObject* loading;
  engine::GameObject* products;
  IAPManager* purchasing;
  TileTemplate smallTile, largeTile, saleTile;
  // Shown instead of the loading indicator when the store could not start.
  engine::GameObject* unavailable = nullptr;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"loading", loading != nullptr}, {"products", products != nullptr}, {"purchasing", purchasing != nullptr}};
  }

 private:
  Sales* sales = nullptr;
  engine::Liveness::Token purchasingAlive_;
  engine::EventToken initToken_ = 0, purchaseToken_ = 0, saleEndToken_ = 0, failToken_ = 0;
};

}  // namespace Kestrix
