#pragma once
// The daily bonus as the player meets it. The server pays it at start-up (the intro's
// balance already holds today's coins) and tells the day of the five-day cycle; the menus
// show the cycle once per start-up with today's tile marked, take today's coins off the
// balance shown while the popup is open, and roll them back in a moment after it closes,
// so the player sees them arrive. Nothing here asks the server or saves the profile.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/math.h"
#include "widgets/popups.h"

class PlayerBehaviour;
namespace engine {
class Image;
class Text;
}  // namespace engine

namespace Kestrix {

// How a day tile looks as a past day, today or a day to come. The picture layers'
// materials are tints here.
struct DailyBonusStyle {
  engine::Color border, header, title, shadow, footer;
  engine::Color background, image;
  std::string text;  // the tile's title; empty keeps the tile's own name
};

class DailyBonusDay : public engine::BaseBehaviour {
 public:
  void ApplyStyle(const DailyBonusStyle& style);
  void SetReward(std::uint32_t coins);

  engine::Image *border = nullptr, *background = nullptr, *image = nullptr, *header = nullptr, *footer = nullptr;
  engine::Text* title = nullptr;
  engine::Text* icon = nullptr;   // the shadow layer behind the coin picture
  engine::Text* coins = nullptr;  // the shadow layer behind the amount
  engine::Text* reward = nullptr;
  std::string name;  // "Day 3"
};

class DailyBonusPopup : public Redirar::BasePopupBehaviour {
 public:
  void Open() override;
  void Close() override;
  // `today` counts from 1; past it the last tile stays today.
  void SetToday(std::uint16_t today, const std::vector<std::uint32_t>& rewards);

  std::vector<DailyBonusDay*> days;
  engine::Text* streak = nullptr;  // "Day 3 in a row: 1 000 coins today"
  DailyBonusStyle pastDayStyle, todayStyle, nextDayStyle;
  engine::Event<> OnOpen;
  engine::Event<> OnClose;
};

class ShowDailyBonusBehaviour : public engine::BaseBehaviour {
 public:
  ShowDailyBonusBehaviour(DailyBonusPopup* popup, PlayerBehaviour* player) : popup(popup), player(player) {}

  bool IsReady() const;
  bool IsOpened() const;
  void ShowPopup();
  void AdjustCoinBalance();
  void AddDailyBonus();

  DailyBonusPopup* popup;
  PlayerBehaviour* player;
  float rewardDelay = 0.6f;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"popup", popup != nullptr}, {"player", player != nullptr}};
  }

 private:
  std::uint32_t shownReward_ = 0;
  std::uint32_t heldBack_ = 0;  // the balance the popup left while it holds the reward back
  engine::EventToken openToken_ = 0, closeToken_ = 0;
};

}  // namespace Kestrix
