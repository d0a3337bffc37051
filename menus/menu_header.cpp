/*
 * Lays out the header band in one pass: background and accent stripe, game name on the left,
 * player card on the right. The card's texts start with placeholders, and the returned pointers
 * let the menu replace them later. Positions inside the card depend on each other, so moving or
 * widening one element means checking its neighbours.
 */
#include "menus/menu_header.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "widgets/menu_style.h"
#include "widgets/shrink_to_fit.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

MenuHeader BuildMenuHeader(engine::Scene& scene, engine::GameObject& header) {
  MenuHeader built;
  // These are references to the result's own pointers, so assigning through them below fills
  // `built` directly.
  engine::Text*& nickname = built.nickname;
  engine::Text*& coins = built.coins;
  engine::Text*& trophies = built.trophies;
  engine::Button*& trophiesButton = built.trophiesButton;
  header.AddComponent<engine::Image>().SetColor(kHeader);
  engine::Image& stripe = Panel(scene, header, "Stripe", kAccent, 0);
  // Anchored to both bottom corners with no extra width, the stripe follows the header's width and
  // stays 4 units high.
  Place(stripe.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 4});
  engine::Text& logo = Label(scene, header, "Logo", "REDIRAR", 58, kText, TextAnchor::MiddleLeft, true);
  Place(logo.gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {48, 12}, {480, 70});
  engine::Text& tagline = Label(scene, header, "Tagline", "TIME-TRIAL RACING", 18, kAccent, TextAnchor::MiddleLeft, true);
  Place(tagline.gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {52, -36}, {480, 26});

  engine::Image& card = Panel(scene, header, "PlayerCard", kCard, 16);
  Place(card.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-40, 0}, {430, 96});
  // On the 430-unit card the name's box runs from 62 to 258, and the trophies button starts at 266
  // (430 - 14 - 150). A change to either width has to keep that gap.
  nickname = &Label(scene, card.gameObject(), "Nickname", "Driver", 24, kText, TextAnchor::MiddleLeft, true);
  // Up to the trophies button, not under it; a long name shrinks to the room it has.
  Place(nickname->gameObject(), {0, 1}, {1, 1}, {0, 1}, {62, -10}, {-234, 36});
  KeepToItsBox(*nickname, 14);
  built.flag = &Panel(scene, card.gameObject(), "Flag", engine::Color::White(), 2);
  built.flag->raycastTarget = false;
  // The pivot is at mid-height, so the flag's centre lies 28 below the card's top, level with the
  // middle of the nickname's box (10 to 46). It ends at 53, before the name starts at 62.
  Place(built.flag->gameObject(), {0, 1}, {0, 1}, {0, 0.5f}, {20, -28}, {33, 22});
  engine::Text& coinIcon = Label(scene, card.gameObject(), "CoinIcon", "●", 22, kGold, TextAnchor::MiddleLeft);
  Place(coinIcon.gameObject(), {0, 0}, {0, 0}, {0, 0}, {20, 12}, {30, 36});
  coins = &Label(scene, card.gameObject(), "Coins", "0", 22, kGold, TextAnchor::MiddleLeft, true);
  Place(coins->gameObject(), {0, 0}, {0, 0}, {0, 0}, {46, 12}, {100, 36});
  trophiesButton = &Button(scene, card.gameObject(), "TrophiesButton", "", kCardRaised, 20);
  Place(trophiesButton->gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {150, 68});
  // The button's built-in caption is reused as the star icon, which relies on `Button` making a
  // "Text" child even for an empty caption.
  engine::Text& caption = *trophiesButton->gameObject().FindChild("Text")->GetComponent<engine::Text>();
  caption.text = "★";
  caption.fontSize = 34;
  caption.SetColor(kGold);
  caption.alignment = TextAnchor::MiddleLeft;
  Place(caption.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {14, 2}, {40, 0});
  // The count takes the upper half of the button and the word below it the lower half. Both start
  // at 58, clear of the star's box, which ends at 54.
  trophies = &Label(scene, trophiesButton->gameObject(), "Count", "0", 28, kText, TextAnchor::MiddleLeft, true);
  Place(trophies->gameObject(), {0, 0.5f}, {1, 1}, {0, 0}, {58, -2}, {-58, 0});
  engine::Text& word = Label(scene, trophiesButton->gameObject(), "Word", "trophies", 14, kMuted, TextAnchor::UpperLeft);
  Place(word.gameObject(), {0, 0}, {1, 0.5f}, {0, 0}, {58, 2}, {-58, 0});
  return built;
}

}  // namespace Redirar
