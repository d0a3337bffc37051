/*
 * Fills the coin shop from the store's catalogue and the sale that is active. The shop subscribes
 * to store and sale events when enabled, and ShowProducts throws away the old tiles and makes new
 * ones from the templates. A tile subscribes to the store itself, so its price text is rewritten
 * when the store initialises, and a click hands its product id back to the store. Shop and tiles
 * keep plain pointers to the purchase manager, so each checks a liveness token before
 * unsubscribing from it.
 */
#include "economy/shop.h"

#include <algorithm>
#include <cmath>

#include "economy/iap_manager.h"
#include "economy/sales.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "model/track_price.h"

namespace Kestrix {

// --- countdown

void SalesCountdownBehaviour::Restart() {
  const Sales& sales = Sales::GetInstance();
  // Signed arithmetic lets a sale that is over come out negative: begun at 1000 for 3600 s and
  // read at 5000 it gives -400, and the countdown stops without sending a text.
  const auto left = static_cast<std::int64_t>(sales.saleTimestamp + sales.saleDuration) -
                    static_cast<std::int64_t>(Sales::GetTimestamp());
  if (left <= 0) return countdown.Stop();
  countdown.Start(static_cast<float>(left));
  OnChange.Invoke(countdown.ToString());
}

void SalesCountdownBehaviour::OnFrame() {
  if (countdown.IsRunning() && countdown.Apply(engine().time().deltaTime)) OnDone.Invoke();
}

void SalesCountdownBehaviour::OnPhysicsStep() {
  if (countdown.IsRunning()) OnChange.Invoke(countdown.ToString());
}

// --- tiles

void PurchaseTileBehaviour::OnCreate() {
  if (button) button->onClick.Subscribe([this] { OnClick(); });
}

void PurchaseTileBehaviour::OnDestroy() {
  if (subscribed_ && subscribedAlive_.Alive()) subscribed_->OnInit.Unsubscribe(initToken_);
}

void PurchaseTileBehaviour::SetData(const CoinsProduct& pack, IAPManager* manager) {
  // A tile can be given data again, so the earlier subscription goes first; otherwise one tile
  // would listen twice.
  if (subscribed_ && subscribedAlive_.Alive()) subscribed_->OnInit.Unsubscribe(initToken_);
  purchasing = manager;
  subscribed_ = manager;
  if (manager) {
    subscribedAlive_ = manager->Alive();
    initToken_ = manager->OnInit.Subscribe([this] { LocalizePrice(); });
  }
  productId = pack.original;
  if (background && !pack.background.empty()) background->sprite = pack.background;
  if (coins) coins->text = TrackPrice(pack.amount).ToString();
  if (noAdsSticker) noAdsSticker->SetActive(pack.disableAds);
  // A pack without a size keeps the layout its template gave the tile.
  if (rect && (pack.size.x > 0 || pack.size.y > 0)) {
    rect->anchoredPosition = {pack.position.x, pack.position.y};
    rect->sizeDelta = pack.size;
  }
  if (pack.hot)
    ShowHotCorner();
  else
    ShowNoCorner();
  if (highlight) highlight->SetActive(pack.hot);
  // This call is virtual: on a sale tile it runs before the sale's own ids are set, which is why
  // the override of SetData prices the tile once more.
  LocalizePrice();
}

void PurchaseTileBehaviour::LocalizePrice() {
  if (price && purchasing) price->text = purchasing->GetLocalizedPriceString(productId);
}

void PurchaseTileBehaviour::OnClick() {
  if (purchasing && !productId.empty()) purchasing->BuyProductID(productId);
}

void PurchaseTileBehaviour::ShowHotCorner() {
  if (corner) corner->SetActive(true);
  if (cornerText) cornerText->text = HotCornerText;
}

void PurchaseTileBehaviour::ShowNoCorner() {
  if (corner) corner->SetActive(false);
}

void SalePurchaseTileBehaviour::OnCreate() {
  PurchaseTileBehaviour::OnCreate();
  if (countdown && timeout) countdown->OnChange.Subscribe([this](std::string text) { timeout->text = text; });
}

void SalePurchaseTileBehaviour::SetData(const CoinsProduct& pack, IAPManager* manager) {
  PurchaseTileBehaviour::SetData(pack, manager);
  // The base class has just stored the regular product. OnClick buys whatever productId holds, so
  // the discounted one must replace it.
  productId = pack.discounted;
  originalProductId = pack.original;
  // Set after the base call, which hides the corner for a pack that is not hot.
  if (corner) corner->SetActive(true);
  if (cornerText) cornerText->text = SaleCornerText;
  if (countdown) countdown->Restart();
  LocalizePrice();
}

void SalePurchaseTileBehaviour::LocalizePrice() {
  PurchaseTileBehaviour::LocalizePrice();
  if (originalPrice && purchasing) originalPrice->text = purchasing->GetLocalizedPriceString(originalProductId);
}

// --- the shop

void ShopBehaviour::OnCreate() {
  sales = &Sales::GetInstance();
  if (purchasing) purchasingAlive_ = purchasing->Alive();
}

void ShopBehaviour::Init() {
  if (IsShopReady())
    ShowProducts();
  else
    ShowLoading();
}

bool ShopBehaviour::IsShopReady() const { return purchasing && purchasing->IsInitialized(); }

void ShopBehaviour::OnEnable() {
  if (!purchasing) return;
  initToken_ = purchasing->OnInit.Subscribe([this] { ShowProducts(); });
  failToken_ = purchasing->OnInitFailed.Subscribe([this] { ShowLoading(); });
  purchaseToken_ = purchasing->OnPurchase.Subscribe([this](std::uint32_t coins) { LowerInsufficientFunds(coins); });
  saleEndToken_ = sales->OnSaleEnd.Subscribe([this] { RefreshProducts(); });
  // Runs after subscribing and reads the store's present state, so a store that initialised
  // earlier is shown without waiting for an event.
  Init();
}

void ShopBehaviour::OnDisable() {
  // The sales singleton may already be gone at shutdown, so the stored pointer is used only while
  // an instance exists.
  if (Sales::HasInstance()) sales->OnSaleEnd.Unsubscribe(saleEndToken_);
  if (!purchasing || !purchasingAlive_.Alive()) return;
  purchasing->OnInit.Unsubscribe(initToken_);
  purchasing->OnInitFailed.Unsubscribe(failToken_);
  purchasing->OnPurchase.Unsubscribe(purchaseToken_);
}

void ShopBehaviour::ShowLoading() {
  const bool failed = purchasing && purchasing->InitializationFailed();
  if (unavailable) unavailable->SetActive(failed);
  loading->SetActive(!failed);
  products->SetActive(false);
}

void ShopBehaviour::ShowProducts() {
  for (engine::GameObject* child : products->Children()) {
    // Hidden at once, so an old tile does not show beside its successor while it waits to be
    // destroyed.
    child->SetActive(false);
    engine().Destroy(*child);
  }
  const Sale sale = sales->GetActiveSale();
  float left = 0, right = 0, full = 0;
  bool any = false;
  for (const CoinsProduct& pack : purchasing->GetCoinsProducts()) {
    // Measured before the skip, so it is the right edge of the full row. With packs 100 wide
    // centred at 50, 150 and 250 it is 300; without the first, left is 100 and right 300, and the
    // row moves by (300 - 400) / 2 = -50.
    full = std::max(full, pack.position.x + pack.size.x / 2);
    if (pack.amount == 2000 && sale.amount == 6000) continue;
    // The first tile shown sets both edges, because comparing with the initial 0 would pin an edge
    // there.
    left = any ? std::min(left, pack.position.x - pack.size.x / 2) : pack.position.x - pack.size.x / 2;
    right = any ? std::max(right, pack.position.x + pack.size.x / 2) : pack.position.x + pack.size.x / 2;
    any = true;
    // The sale is tested first, so a large pack on sale still gets the sale tile; without a sale
    // template it falls back to its normal one.
    const TileTemplate& make = pack.amount == sale.amount && saleTile ? saleTile
                               : pack.amount > 9999 && largeTile  ? largeTile
                                                                  : smallTile;
    if (!make) continue;
    PurchaseTileBehaviour& tile = make(*products);
    tile.SetData(pack, purchasing);
    // Named after SetData, since only then does a sale tile hold its discounted product id.
    tile.gameObject().SetName(tile.productId);
    tile.gameObject().SetActive(true);
  }
  // A pack stepping aside leaves no hole: the row stays centred on the tiles it shows.
  if (auto* rect = products->GetComponent<engine::RectTransform>(); rect && any)
    rect->anchoredPosition.x = (full - (left + right)) / 2;
  loading->SetActive(false);
  if (unavailable) unavailable->SetActive(false);
  products->SetActive(true);
}

void ShopBehaviour::RefreshProducts() {
  // A sale can end while the store is not ready; the loading or unavailable view then stays.
  if (IsShopReady()) ShowProducts();
}

void ShopBehaviour::LowerInsufficientFunds(std::uint32_t coins) { sales->LowerInsufficientFunds(coins); }

}  // namespace Kestrix
