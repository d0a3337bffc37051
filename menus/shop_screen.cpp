/*
 * Builds the shop screen and the popups around it in code: helpers create the objects, then hand
 * their texts, panels and buttons to behaviours that fill and open them later. BuildShopScreen
 * makes the purchase manager first, because the shop and both offers take it, and the daily bonus
 * and sale popups before the offers that have to wait for them. The pieces are joined by plain
 * pointers and by callbacks that capture references, so the scene and its components have to
 * outlive the buttons and countdowns that call back into them.
 */
#include "menus/shop_screen.h"

#include "economy/daily_bonus.h"
#include "economy/iap_manager.h"
#include "economy/purchasing.h"
#include "economy/shop.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "economy/free_coins.h"
#include "menus/free_coins_button.h"
#include "widgets/menu_style.h"
#include "widgets/popup_builders.h"
#include "widgets/popups.h"
#include "menus/sale_offers.h"
#include "rules/coin_packs.h"
#include "saves/player_preferences.h"
#include "services/analytics_initializer.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

namespace {

constexpr float kSmallWidth = 196, kLargeWidth = 232, kGap = 18;
constexpr float kSmallHeight = 300, kLargeHeight = 334;

// The shop's packs, smallest first, as the store sells them (rules/coin_packs.h): where
// each tile stands, large from 10 000 coins on.
std::vector<Kestrix::CoinsProduct> CoinPacks() {
  std::vector<Kestrix::CoinsProduct> packs;
  // Runs along the left edge of the next tile, while a position is the tile's centre. Two small
  // tiles stand at 98 and 312: the first ends at 196, the gap moves x to 214, and half a width
  // more gives 312. A large tile after them starts at 428 and has its centre at 544.
  float x = 0;
  std::uint8_t id = 1;
  for (const Redirar::Rules::ShopPack& r : Redirar::Rules::ShopPacks()) {
    Kestrix::CoinsProduct p;
    // Counted from 1 in list order, so a pack put in the middle of the list renumbers those after
    // it.
    p.id = id++;
    p.original = r.original;
    p.discounted = r.discounted;
    p.amount = r.amount;
    p.disableAds = Redirar::Rules::SwitchesAdvertsOff(r.amount);
    p.hot = r.hot;
    const bool large = r.amount > 9999;
    const float w = large ? kLargeWidth : kSmallWidth;
    p.position = {x + w / 2, 0, 0};
    p.size = {w, large ? kLargeHeight : kSmallHeight};
    x += w + kGap;
    packs.push_back(p);
  }
  return packs;
}

engine::Color TileColor(bool large) { return large ? engine::Color{0.16f, 0.2f, 0.32f, 1} : kCard; }

// One pack's tile; the sale tile adds the struck regular price and the time left.
template <class Tile>
Tile& MakeTile(engine::Scene& scene, engine::GameObject& parent, bool large, bool sale) {
  // The whole tile is the button, and its parts are children laid over it. Button takes a text of
  // its own, which is left empty here and switched off below, because the tile shows separate
  // labels for coins and price.
  engine::Button& b = Button(scene, parent, "Pack", "", sale ? engine::Color{0.42f, 0.16f, 0.14f, 1} : TileColor(large), 20);
  engine::GameObject& o = b.gameObject();
  o.GetComponent<engine::Image>()->cornerRadius = 18;
  auto* rect = o.GetComponent<engine::RectTransform>();
  // Anchored to the parent's left edge at half height, with the pivot in the middle. This matches
  // the positions from CoinPacks, which are tile centres measured from the left end of the row.
  rect->anchorMin = rect->anchorMax = {0, 0.5f};
  rect->pivot = {0.5f, 0.5f};
  o.FindChild("Text")->SetActive(false);

  engine::Image& highlight = Panel(scene, o, "Highlight", kGold, 18);
  // A panel lying over the button would otherwise take the pointer, so this one and the band,
  // corner and sticker below let clicks through to the tile.
  highlight.raycastTarget = false;
  Fill(highlight.gameObject(), -4, -4, -4, -4);
  // Only the fill is thinned to a tenth; the outline set next keeps the full gold, so the tile
  // stays readable inside a clear frame.
  highlight.SetColor(kGold.WithAlpha(0.1f));
  highlight.outlineWidth = 3;
  highlight.outlineColor = kGold;

  // MakeSaleTile looks up Icon, Coins and Word by these names and dereferences what it finds, so a
  // name changed here has to change there too.
  engine::Text& icon = Label(scene, o, "Icon", "●", large ? 84 : 70, kGold);
  Place(icon.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -44}, {0, 100});
  // The anchors span the tile's full width, so the x of the size is added to that width: -16
  // leaves 8 on either side, and the price band's -28 leaves 14.
  engine::Text& coins = Label(scene, o, "Coins", "", large ? 40 : 34, kText, TextAnchor::MiddleCenter, true);
  Place(coins.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -148}, {-16, 50});
  engine::Text& word = Label(scene, o, "Word", "coins", 18, kMuted);
  Place(word.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -192}, {0, 26});

  engine::Image& band = Panel(scene, o, "PriceBand", sale ? kAccent : engine::Color{0.18f, 0.55f, 0.33f, 1}, 12);
  band.raycastTarget = false;
  Place(band.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 14}, {-28, 52});
  engine::Text& price = Label(scene, band.gameObject(), "Price", "", 24, kText, TextAnchor::MiddleCenter, true);

  engine::Image& corner = Panel(scene, o, "Corner", sale ? kAccent : kGold, 10);
  corner.raycastTarget = false;
  Place(corner.gameObject(), {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {70, 28});
  engine::Text& cornerText = Label(scene, corner.gameObject(), "Text", "", 16, sale ? kText : kBackground,
                                   TextAnchor::MiddleCenter, true);

  // Takes the corner opposite the other badge, so that both can show at once. On a small tile of
  // 196 the sticker ends at 94 and the corner badge begins at 116.
  engine::Image& sticker = Panel(scene, o, "NoAds", {0.2f, 0.38f, 0.74f, 1}, 10);
  sticker.raycastTarget = false;
  Place(sticker.gameObject(), {0, 1}, {0, 1}, {0, 1}, {10, -10}, {84, 28});
  Label(scene, sticker.gameObject(), "Text", "no ads", 15, kText, TextAnchor::MiddleCenter, true);

  // Added last, when the parts it points to exist. Any type used as Tile needs the members set
  // below and an OnClick.
  auto& tile = o.AddComponent<Tile>();
  tile.rect = rect;
  tile.background = o.GetComponent<engine::Image>();
  tile.highlight = &highlight.gameObject();
  tile.coins = &coins;
  tile.price = &price;
  tile.corner = &corner.gameObject();
  tile.cornerText = &cornerText;
  tile.noAdsSticker = &sticker.gameObject();
  tile.button = &b;
  // The behaviour is captured by reference, so it has to stay on the object as long as the button
  // can be pressed.
  b.onClick.Subscribe([&tile] { tile.OnClick(); });
  return tile;
}

Kestrix::SalePurchaseTileBehaviour& MakeSaleTile(engine::Scene& scene, engine::GameObject& parent) {
  // Takes the ordinary tile in its small size and sale colours, then rearranges it, so a change in
  // MakeTile shows here as well.
  auto& tile = MakeTile<Kestrix::SalePurchaseTileBehaviour>(scene, parent, false, true);
  engine::GameObject& o = tile.gameObject();
  // Sized as the pack it replaces, a small tile among them: the coins move up for the
  // struck price and the time left.
  Place(*o.FindChild("Icon"), {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {0, 90});
  Place(*o.FindChild("Coins"), {0, 1}, {1, 1}, {0.5f, 1}, {0, -114}, {-16, 50});
  o.FindChild("Word")->SetActive(false);
  // Counted from the bottom of a tile 300 high, the price band ends at 66, this price fills 72 to
  // 96, the time left 100 to 124, and the raised coins begin at 136. The hidden word would have
  // stood at 82 to 108, across both new lines.
  engine::Text& was = Label(scene, o, "OriginalPrice", "", 18, kMuted);
  Place(was.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 72}, {-20, 24});
  // A child of the price, so it moves and hides with it. Its width is fixed at 70 and does not
  // follow the length of the price.
  engine::Image& strike = Panel(scene, was.gameObject(), "Strike", kMuted, 0);
  strike.raycastTarget = false;
  Place(strike.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {70, 2});
  engine::Text& timeout = Label(scene, o, "Timeout", "", 16, kGold, TextAnchor::MiddleCenter, true);
  Place(timeout.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {-20, 24});
  auto& countdown = o.AddComponent<Kestrix::SalesCountdownBehaviour>();
  tile.originalPrice = &was;
  tile.timeout = &timeout;
  tile.countdown = &countdown;
  // The words go in front of the time here because the tile has one label for both; the sale popup
  // has a separate label for them.
  countdown.OnChange.Subscribe([&timeout](std::string text) { timeout.text = "ends in " + text; });
  return tile;
}

// Five days side by side, today raised in gold; the coins roll in as it closes.
Kestrix::DailyBonusPopup& BuildDailyBonusPopup(engine::Scene& scene, engine::GameObject& parent) {
  PopupFrame f = AddPopupFrame(scene, parent, "DailyBonusPopup", {900, 470}, "Daily bonus");
  engine::Text& streak = Label(scene, *f.panel, "Streak", "", 22, kMuted);
  Place(streak.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -78}, {820, 30});
  engine::GameObject& row = Node(scene, *f.panel, "Days");
  // Five cards of 150 with four gaps of 14 make 806. The loop steps by 164, a card and a gap, so
  // the fifth card starts at 656 and ends exactly at 806. A change to the card width or the gap
  // has to be made in both places.
  Place(row, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -2}, {5 * 150 + 4 * 14, 220});
  // Created before the cards because each one is added to its list as it is built.
  auto& popup = f.panel->AddComponent<Kestrix::DailyBonusPopup>();
  for (int i = 0; i < 5; ++i) {
    engine::Image& border = Panel(scene, row, "Day" + std::to_string(i + 1), kMuted, 16);
    Place(border.gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {i * 164.0f, 0}, {150, 220});
    // The border is a full panel with this one laid 3 inside it, so what remains visible of the
    // border is a thin rim that can be coloured by itself.
    engine::Image& back = Panel(scene, border.gameObject(), "Background", kCard, 14);
    Fill(back.gameObject(), 3, 3, 3, 3);
    engine::Image& header = Panel(scene, back.gameObject(), "Header", kCardRaised, 12);
    Place(header.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 40});
    engine::Text& title = Label(scene, header.gameObject(), "Title", "", 19, kText, TextAnchor::MiddleCenter, true);
    engine::Image& image = Panel(scene, back.gameObject(), "Image", {1, 1, 1, 0.06f}, 40);
    Place(image.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 18}, {80, 80});
    // Made before the coin of the same size and shifted by 2 and -3, so the later coin is drawn
    // over it and the dark edge shows at the lower right.
    engine::Text& iconShadow = Label(scene, image.gameObject(), "IconShadow", "●", 58, {0, 0, 0, 0.5f});
    Place(iconShadow.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {2, -3}, {0, 0});
    engine::Text& icon = Label(scene, image.gameObject(), "Icon", "●", 58, kGold);
    (void)icon;
    engine::Image& footer = Panel(scene, back.gameObject(), "Footer", kCardRaised, 12);
    Place(footer.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 48});
    engine::Text& coinsShadow = Label(scene, footer.gameObject(), "CoinsShadow", "", 24, {0, 0, 0, 0.5f},
                                      TextAnchor::MiddleCenter, true);
    Place(coinsShadow.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {1, -2}, {0, 0});
    engine::Text& reward = Label(scene, footer.gameObject(), "Reward", "", 24, kText, TextAnchor::MiddleCenter, true);
    // The cards are for looking at: the popup is answered by its Collect button, so the panels
    // leave the pointer alone.
    for (engine::Image* img : {&border, &back, &header, &image, &footer}) img->raycastTarget = false;
    auto& day = border.gameObject().AddComponent<Kestrix::DailyBonusDay>();
    day.border = &border;
    day.background = &back;
    day.header = &header;
    day.image = &image;
    day.footer = &footer;
    day.title = &title;
    // This field and coins below take the shadow texts, not the ones in front. The gold coin is
    // handed to no field of the day, so it keeps the colour given here.
    day.icon = &iconShadow;
    day.coins = &coinsShadow;
    day.reward = &reward;
    day.name = "Day " + std::to_string(i + 1);
    // Filled from left to right, so index 0 is the card named "Day 1" and index 4 is "Day 5".
    popup.days.push_back(&day);
  }
  const engine::Color shadow{0, 0, 0, 0.5f};
  // The styles are filled by position, so the values have to follow the field order of the style
  // type; two colours in the wrong order would still compile.
  popup.pastDayStyle = {kLocked, {0.16f, 0.18f, 0.22f, 1}, kMuted, shadow, {0.16f, 0.18f, 0.22f, 1},
                        {0.12f, 0.13f, 0.16f, 1}, {1, 1, 1, 0.03f}, "✓ Collected"};
  popup.todayStyle = {kGold, kGold, kBackground, {0.55f, 0.36f, 0, 0.7f}, {0.62f, 0.45f, 0.1f, 1},
                      {0.2f, 0.2f, 0.14f, 1}, {1, 0.85f, 0.3f, 0.18f}, "Today"};
  popup.nextDayStyle = {kCardRaised, kCardRaised, kText, shadow, kCardRaised, kCard, {1, 1, 1, 0.06f}, ""};
  engine::Button& collect = AddPopupButton(scene, *f.panel, "Collect", "Collect", 0, 260);
  collect.onClick.Subscribe([&popup] { popup.Close(); });
  // Return and Escape both lead to Collect, so the keys leave this popup the same way as a click
  // does.
  popup.defaultButton = popup.cancelButton = &collect;
  popup.streak = &streak;
  return popup;
}

// A pack's title, its price beside the struck regular one, and the buttons.
struct OfferFrame {
  PopupFrame frame;
  engine::Text *pack, *price, *original;
  engine::Button *buy, *later;
};

OfferFrame BuildOfferFrame(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                           const std::string& heading) {
  // The five pointers start as null and are set before the return, so callers can use them without
  // checking.
  OfferFrame o{AddPopupFrame(scene, parent, name, {660, 400}, heading), nullptr, nullptr, nullptr, nullptr, nullptr};
  engine::GameObject& panel = *o.frame.panel;
  engine::Text& icon = Label(scene, panel, "Icon", "●", 60, kGold);
  // The coin covers -190 to -110 from the panel's middle, and the title starts at -100, left
  // aligned, so a longer title grows away from the coin.
  Place(icon.gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-150, -92}, {80, 80});
  o.pack = &Label(scene, panel, "Pack", "", 34, kText, TextAnchor::MiddleLeft, true);
  Place(o.pack->gameObject(), {0.5f, 1}, {0.5f, 1}, {0, 1}, {-100, -100}, {320, 60});
  o.price = &Label(scene, panel, "SalePrice", "", 40, kGold, TextAnchor::MiddleCenter, true);
  // This box covers -170 to 50 and the regular price 50 to 190: they meet without overlapping, and
  // making either wider needs the other moved.
  Place(o.price->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-60, 6}, {220, 56});
  o.original = &Label(scene, panel, "OriginalPrice", "", 24, kMuted);
  Place(o.original->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 4}, {140, 40});
  engine::Image& strike = Panel(scene, o.original->gameObject(), "Strike", kMuted, 0);
  strike.raycastTarget = false;
  Place(strike.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {84, 2});
  // Stands to the left of Buy at the same distance from the middle. WayOutFirst makes this button
  // the answer to the keys.
  o.later = &AddPopupButton(scene, panel, "Later", "Not now", -140);
  o.buy = &AddPopupButton(scene, panel, "Buy", "Buy", 140);
  return o;
}

// An offer opens by itself, often while the player is still pressing keys from the
// race: Return and Escape both answer "Not now", and the keys' focus starts there, so
// nothing is bought without moving to Buy on purpose.
void WayOutFirst(BasePopupBehaviour& popup, const OfferFrame& o) {
  popup.defaultButton = popup.cancelButton = o.later;
}

SalePopupBehaviour& BuildSalePopup(engine::Scene& scene, engine::GameObject& parent) {
  OfferFrame o = BuildOfferFrame(scene, parent, "SalePopup", "Sale");
  engine::GameObject& panel = *o.frame.panel;
  engine::Image& badge = Panel(scene, panel, "Badge", kAccent, 12);
  badge.raycastTarget = false;
  Place(badge.gameObject(), {1, 1}, {1, 1}, {1, 1}, {-28, -26}, {96, 44});
  engine::Text& percentage = Label(scene, badge.gameObject(), "Percentage", "", 24, kText, TextAnchor::MiddleCenter, true);
  // Right aligned and ending 4 left of the middle, while the time starts 4 right of it, left
  // aligned. The gap of 8 therefore stays in place as the time gets shorter.
  engine::Text& ends = Label(scene, panel, "EndsIn", "ends in", 18, kMuted, TextAnchor::MiddleRight);
  Place(ends.gameObject(), {0.5f, 0}, {0.5f, 0}, {1, 0}, {-4, 128}, {200, 30});
  engine::Text& timeout = Label(scene, panel, "Timeout", "", 20, kGold, TextAnchor::MiddleLeft, true);
  Place(timeout.gameObject(), {0.5f, 0}, {0.5f, 0}, {0, 0}, {4, 128}, {200, 30});
  auto& countdown = panel.AddComponent<Kestrix::SalesCountdownBehaviour>();
  auto& popup = panel.AddComponent<SalePopupBehaviour>();
  popup.title = o.pack;
  popup.salePrice = o.price;
  popup.originalPrice = o.original;
  popup.percentage = &percentage;
  popup.timeout = &timeout;
  popup.countdown = &countdown;
  countdown.OnChange.Subscribe([&timeout](std::string text) { timeout.text = text; });
  // The time can run out after the player has already put the offer away, so a popup that is no
  // longer open is left alone.
  countdown.OnDone.Subscribe([&popup] {
    if (popup.IsOpened()) popup.Close();
  });
  // Buy closes the popup itself, so nothing more is needed here.
  o.buy->onClick.Subscribe([&popup] { popup.Buy(); });
  o.later->onClick.Subscribe([&popup] { popup.Close(); });
  WayOutFirst(popup, o);
  return popup;
}

SpecialOfferPopupBehaviour& BuildSpecialOfferPopup(engine::Scene& scene, engine::GameObject& parent) {
  OfferFrame o = BuildOfferFrame(scene, parent, "SpecialOfferPopup", "Special offer");
  // Stands 128 above the bottom, where the sale popup shows its time left, as this popup has no
  // countdown.
  engine::Text& line = Label(scene, *o.frame.panel, "Line", "Only now, after your race", 20, kMuted);
  Place(line.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 128}, {500, 30});
  auto& popup = o.frame.panel->AddComponent<SpecialOfferPopupBehaviour>();
  popup.title = o.pack;
  popup.salePrice = o.price;
  popup.originalPrice = o.original;
  o.buy->onClick.Subscribe([&popup] { popup.Buy(); });
  o.later->onClick.Subscribe([&popup] { popup.Close(); });
  WayOutFirst(popup, o);
  return popup;
}

}  // namespace

// The screen gets what belongs to the shop itself, and popupCanvas what has to lie over it. The
// result holds plain pointers to components of the scene's objects, so it can be used only as long
// as those exist.
ShopScreen BuildShopScreen(engine::Scene& scene, engine::GameObject& screen, engine::GameObject& popupCanvas,
                           PlayerBehaviour& player, PopupsBehaviour& popups, ErrorPopupBehaviour& messages) {
  ScreenTitle(scene, screen, "Shop", "Coin packs buy tracks, levels and looks for your car");

  // Over everything while the server books a purchase.
  engine::Image& booking = Panel(scene, popupCanvas, "Booking", {0, 0, 0, 0.55f}, 0);
  Place(booking.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Label(scene, booking.gameObject(), "Text", "Booking your purchase...", 30, kText, TextAnchor::MiddleCenter, true);
  // Starts hidden and is handed to the purchase manager below, so it has to be created before the
  // manager.
  booking.gameObject().SetActive(false);

  // Coins for a watched advert, here too, where a player looks for coins.
  engine::GameObject& freeCoinsSlot = Node(scene, screen, "FreeCoinsSlot");
  Place(freeCoinsSlot, {1, 1}, {1, 1}, {1, 1}, {-48, -34}, {330, 52});
  // Given the same 330 by 52 as its slot; the two sizes have to change together.
  BuildFreeCoinsButton(scene, freeCoinsSlot, player, {330, 52});

  engine::GameObject& managerObject = Node(scene, screen, "Purchases");
  auto& manager = managerObject.AddComponent<Kestrix::IAPManager>(&player, &popups, &messages, &booking.gameObject(),
                                                                  CoinPacks());
  manager.analytics = &Tracking::AnalyticsInitializer::GetInstance().analytics();

  engine::Text& loading = Label(scene, screen, "Loading", "Opening the store...", 26, kMuted);
  Place(loading.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -20}, {0, -100});
  engine::Text& unavailable = Label(scene, screen, "Unavailable",
                                    "The store is unavailable.\nCoin packs cannot be bought right now.", 24, kMuted);
  Place(unavailable.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -20}, {0, -100});
  // This text and the loading text fill the same area, so just the loading text is active at the
  // start. The shop gets both, with the row of products, to switch between them.
  unavailable.gameObject().SetActive(false);

  const auto packs = manager.coins;
  // The last pack's centre plus half its width is the right end of the row, with no gap behind it:
  // two small tiles give 312 + 98 = 410. An empty list gives 0, as back() may not be called on it.
  const float rowWidth = packs.empty() ? 0 : packs.back().position.x + packs.back().size.x / 2;
  engine::GameObject& products = Node(scene, screen, "Products");
  Place(products, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -34}, {rowWidth, kLargeHeight});
  // Hidden until the shop shows it, so no empty row appears behind the loading text.
  products.SetActive(false);

  auto& shop = screen.AddComponent<Kestrix::ShopBehaviour>(&loading.gameObject(), &products, &manager);
  shop.unavailable = &unavailable.gameObject();
  // The shop makes its tiles through these three functions. The return type is written out because
  // a lambda without one would return a copy of the tile instead of a reference to the one in the
  // scene.
  shop.smallTile = [&scene](engine::GameObject& parent) -> Kestrix::PurchaseTileBehaviour& {
    return MakeTile<Kestrix::PurchaseTileBehaviour>(scene, parent, false, false);
  };
  shop.largeTile = [&scene](engine::GameObject& parent) -> Kestrix::PurchaseTileBehaviour& {
    return MakeTile<Kestrix::PurchaseTileBehaviour>(scene, parent, true, false);
  };
  // The sale tile is handed back as the ordinary tile type, so the shop can keep it among the
  // others.
  shop.saleTile = [&scene](engine::GameObject& parent) -> Kestrix::PurchaseTileBehaviour& {
    return MakeSaleTile(scene, parent);
  };

  Kestrix::DailyBonusPopup& bonusPopup = BuildDailyBonusPopup(scene, popupCanvas);
  // The behaviour sits on an object of its own, not on the popup, and is passed to the sale offer
  // below, which stays shut while the bonus is open.
  engine::GameObject& bonusObject = Node(scene, popupCanvas, "DailyBonus");
  auto& dailyBonus = bonusObject.AddComponent<Kestrix::ShowDailyBonusBehaviour>(&bonusPopup, &player);

  SalePopupBehaviour& salePopup = BuildSalePopup(scene, popupCanvas);
  engine::GameObject& offers = Node(scene, popupCanvas, "Offers");
  offers.AddComponent<SaleOfferBehaviour>(&manager, &salePopup, &dailyBonus);
  SpecialOfferPopupBehaviour& specialPopup = BuildSpecialOfferPopup(scene, popupCanvas);
  // In each pair the regular pack comes first, for the struck price, and its cheaper twin second,
  // which is the one Buy orders. Swapped, the offer would sell at the regular price.
  auto& special = offers.AddComponent<SpecialOfferBehaviour>(
      &manager, &specialPopup, std::make_shared<Kestrix::Saves::PlayerPreferences>(),
      std::vector<SpecialOffer>{{Kestrix::Purchasing::PRODUCT_15000_COINS, Kestrix::Purchasing::PRODUCT_15000_COINS_SALE},
                                {Kestrix::Purchasing::PRODUCT_45000_COINS, Kestrix::Purchasing::PRODUCT_45000_COINS_SALE}});
  // Not a constructor argument, so it is easily forgotten: while it is null the special offer
  // skips its check and could open over the sale.
  special.salePopup = &salePopup;

  return {&manager, &shop, &dailyBonus};
}

}  // namespace Redirar
