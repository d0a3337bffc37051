/*
 * Shows the daily bonus popup and plays today's coins into the balance on screen. ShowPopup spends
 * the day count, fills the tiles and opens the popup; the popup's OnOpen then takes the reward off
 * the player's balance, and its OnClose starts a routine that puts it back after rewardDelay.
 * shownReward_ and heldBack_ carry the amount and the reduced balance from one step to the other,
 * so AdjustCoinBalance has to run before AddDailyBonus.
 */
#include "economy/daily_bonus.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/ui/graphic.h"
#include "progress/game_settings.h"
#include "model/track_price.h"
#include "startup/player_behaviour.h"
#include "startup/player_state.h"

namespace Kestrix {

void DailyBonusDay::ApplyStyle(const DailyBonusStyle& style) {
  if (border) border->SetColor(style.border);
  if (header) header->SetColor(style.header);
  if (footer) footer->SetColor(style.footer);
  if (background) background->SetColor(style.background);
  if (image) image->SetColor(style.image);
  if (title) {
    title->SetColor(style.title);
    title->text = style.text.empty() ? name : style.text;
  }
  if (icon) icon->SetColor(style.shadow);
  if (coins) coins->SetColor(style.shadow);
}

void DailyBonusDay::SetReward(std::uint32_t value) {
  const std::string text = TrackPrice(value).ToString();
  if (reward) reward->text = text;
  if (coins) coins->text = text;
}

void DailyBonusPopup::Open() {
  BasePopupBehaviour::Open();
  OnOpen.Invoke();
}

void DailyBonusPopup::Close() {
  // Read before the base class closes the popup, so that closing one that is not open does not
  // fire OnClose and start another payout.
  const bool wasOpen = IsOpened();
  BasePopupBehaviour::Close();
  if (wasOpen) OnClose.Invoke();
}

void DailyBonusPopup::SetToday(std::uint16_t today, const std::vector<std::uint32_t>& rewards) {
  if (days.empty()) return;
  // Turns the day into a tile index held to the last tile: with 5 tiles, day 3 gives 2 and day 7
  // gives 4. Day 0 gives -1, so no tile is styled as today and the streak names no coins.
  const int k = std::min<int>(today, static_cast<int>(days.size())) - 1;
  if (streak) {
    streak->text = "Day " + std::to_string(today) + " in a row";
    if (k >= 0 && static_cast<std::size_t>(k) < rewards.size())
      streak->text += ": " + TrackPrice(rewards[static_cast<std::size_t>(k)]).ToString() + " coins today";
  }
  for (int i = 0; i < static_cast<int>(days.size()); ++i) {
    DailyBonusDay* day = days[static_cast<std::size_t>(i)];
    if (!day) continue;
    day->ApplyStyle(i < k ? pastDayStyle : i == k ? todayStyle : nextDayStyle);
    day->SetReward(static_cast<std::size_t>(i) < rewards.size() ? rewards[static_cast<std::size_t>(i)] : 0);
  }
}

void ShowDailyBonusBehaviour::OnCreate() {
  if (!popup) return;
  openToken_ = popup->OnOpen.Subscribe([this] { AdjustCoinBalance(); });
  closeToken_ = popup->OnClose.Subscribe([this] {
    // The inner lambda takes the behaviour as a parameter, not a capture: the closure is a
    // temporary, while parameters live on in the coroutine's frame across the wait.
    StartRoutine([](ShowDailyBonusBehaviour* self) -> engine::Routine {
      co_await engine::WaitSeconds(self->rewardDelay);
      self->AddDailyBonus();
    }(this));
  });
}

void ShowDailyBonusBehaviour::OnDestroy() {
  if (!popup) return;
  popup->OnOpen.Unsubscribe(openToken_);
  popup->OnClose.Unsubscribe(closeToken_);
}

bool ShowDailyBonusBehaviour::IsReady() const {
  const PlayerState* state = PlayerState::GetInstance();
  return state && state->GetDailyBonusCount() != 0;
}

bool ShowDailyBonusBehaviour::IsOpened() const { return IsReady() || (popup && popup->IsOpened()); }

void ShowDailyBonusBehaviour::ShowPopup() {
  PlayerState* state = PlayerState::GetInstance();
  if (!state || !popup) return;
  const std::uint16_t today = state->GetDailyBonusCount();
  // Once per start-up: the day is spent as the popup opens.
  state->SetDailyBonusCount(0);
  popup->SetToday(today, GameSettings::GetInstance().dailyBonuses);
  popup->Open();
}

void ShowDailyBonusBehaviour::AdjustCoinBalance() {
  const PlayerState* state = PlayerState::GetInstance();
  shownReward_ = state ? state->GetDailyBonusReward() : 0;
  player->ClampedPayCurrency(shownReward_);
  heldBack_ = player->currency();
}

void ShowDailyBonusBehaviour::AddDailyBonus() {
  // Taking the amount out leaves zero, so a second call adds nothing. With 1 000 held back from 5
  // 000, a balance still at 4 000 goes back to 5 000.
  const std::uint32_t reward = std::exchange(shownReward_, 0);
  // A reply that set the balance meanwhile brought the server's, which holds the bonus.
  if (player->currency() == heldBack_) player->AddCurrency(reward);
}

}  // namespace Kestrix
