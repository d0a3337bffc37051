/*
 * Fills the race results panel and slides it in from the right, to rest at x 0, and out to the
 * left before the scene changes. The setters write the texts and prepare the rank numbers, which
 * start rolling only at the end of AnimateIn, so the ranks have to be set before that. Both ways
 * out share one flag and one routine, which slides first and then runs the chosen action.
 */
#include "endrace/race_stats_behaviour.h"

#include <algorithm>
#include <cmath>

#include "endrace/rolling_number.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "startup/scene_loader.h"

void RaceStatsBehaviour::OnCreate() {
  rect_ = gameObject().GetComponent<engine::RectTransform>();
  scrollable_ = gameObject().GetComponentInChildren<engine::ScrollView>();
  if (engine::GameObject* parent = gameObject().Parent())
    if (auto* r = parent->GetComponent<engine::RectTransform>()) screenWidth_ = r->sizeDelta.x;
  // Half the screen, half the panel and a margin of 10: with widths 800 and 600, x starts at 710.
  if (rect_) rect_->anchoredPosition.x = screenWidth_ * 0.5f + statsWidth * 0.5f + 10;
}

void RaceStatsBehaviour::Activate() { gameObject().SetActive(true); }
void RaceStatsBehaviour::Deactivate() { gameObject().SetActive(false); }

void RaceStatsBehaviour::SetTimes(TrackTime best, TrackTime race, bool isFalseTime) {
  if (texts.bestTime) texts.bestTime->text = best.ToString();
  if (texts.raceTime) texts.raceTime->text = race.ToString();
  if (texts.raceTimeTitle) texts.raceTimeTitle->text = isFalseTime ? invalidTimeTitle : validTimeTitle;
}

void RaceStatsBehaviour::SetReaction(float seconds) {
  if (texts.reactionTime) texts.reactionTime->text = FormatReactionTime(seconds);
}

void RaceStatsBehaviour::SetTopSpeed(float topSpeed, const std::string& unit) {
  // The cast drops the fraction, so 187.9 shows as 187.
  if (texts.topSpeed) texts.topSpeed->text = std::to_string(static_cast<int>(topSpeed)) + " " + unit;
}

void RaceStatsBehaviour::SetTotalPenalty(float seconds) {
  if (texts.totalPenalty) texts.totalPenalty->text = Penalty::PenaltyTime(seconds).ToString();
}

void RaceStatsBehaviour::SetNextGoal(TrackTime time) {
  if (texts.nextGoal) texts.nextGoal->text = time.ToString();
}

void RaceStatsBehaviour::SetRank(RollingNumber* number, SplashAddition* change, std::uint32_t initial,
                                 std::uint32_t rank) {
  // An initial rank of 0 stands for no earlier rank, so the number stays at the new rank and the
  // change is 0.
  if (initial == 0) {
    if (number) number->PrepareAnimation(rank, rank);
    if (change) change->SetNumber(0, changeFormat);
  } else {
    // The change is computed in signed 64 bits because ranks are unsigned: 12 to 9 gives 3, and 9
    // to 12 gives -3 instead of wrapping round.
    if (number) number->PrepareAnimation(initial, rank);
    // Places gained: up the board is positive.
    if (change) change->SetNumber(static_cast<std::int64_t>(initial) - static_cast<std::int64_t>(rank), changeFormat);
  }
}

void RaceStatsBehaviour::SetNationalRank(std::uint32_t initial, std::uint32_t rank) {
  SetRank(texts.nationalRank, texts.nationalRankChange, initial, rank);
}

void RaceStatsBehaviour::SetWorldRank(std::uint32_t initial, std::uint32_t rank) {
  SetRank(texts.worldRank, texts.worldRankChange, initial, rank);
}

void RaceStatsBehaviour::SetUploadNotice(const std::string& text) {
  // A row is the parent object of the number's text, so hiding it hides everything else under that
  // parent too.
  auto row = [](RollingNumber* number) {
    return number && number->text ? number->text->gameObject().Parent() : nullptr;
  };
  for (engine::GameObject* rank : {row(texts.nationalRank), row(texts.worldRank)})
    if (rank) rank->SetActive(text.empty());
  if (texts.notice) texts.notice->text = text;
  if (texts.noticePanel) texts.noticePanel->SetActive(!text.empty());
}

void RaceStatsBehaviour::EnableScrollRect() {
  if (scrollable_) scrollable_->SetEnabled(true);
}
void RaceStatsBehaviour::DisableScrollRect() {
  if (scrollable_) scrollable_->SetEnabled(false);
}

engine::Routine RaceStatsBehaviour::AnimateIn() {
  if (scrollable_ && scrollable_->content) statsWidth = scrollable_->content->sizeDelta.x;
  const float from = screenWidth_ * 0.5f + statsWidth + 10;
  for (float t = 0;; t += engine().time().deltaTime) {
    // The slide lasts one second: from 1010, t 0.25 gives x 757.5. The clamp makes the last step
    // land on exactly 0, however long the frame was.
    const float k = std::clamp(t / 1.0f, 0.0f, 1.0f);
    if (rect_) rect_->anchoredPosition.x = from * (1 - k);
    if (k >= 1) break;
    co_await engine::NextFrame();
  }
  co_await engine::WaitSeconds(0.5);
  EnableScrollRect();
  if (texts.nationalRank) texts.nationalRank->Animate(1);
  if (texts.worldRank) texts.worldRank->Animate(1);
}

engine::Routine RaceStatsBehaviour::AnimateOut() {
  // Turned off first, so the list cannot be scrolled during the slide.
  DisableScrollRect();
  if (scrollable_ && scrollable_->content) statsWidth = scrollable_->content->sizeDelta.x;
  const float to = -(screenWidth_ * 0.5f + statsWidth + 10);
  for (float t = 0;; t += engine().time().deltaTime) {
    const float k = std::clamp(t / 1.0f, 0.0f, 1.0f);
    if (rect_) rect_->anchoredPosition.x = to * k;
    if (k >= 1) break;
    co_await engine::NextFrame();
  }
}

// Takes the function by value, so the coroutine keeps its own copy while the slide is suspended
// between frames.
engine::Routine RaceStatsBehaviour::Leave(std::function<void()> then) {
  co_await AnimateOut();
  if (then) then();
}

void RaceStatsBehaviour::BackToMenu() {
  // RestartRace checks the same flag, so the first call wins and a later one starts no second
  // slide or scene load.
  if (leaving_) return;
  leaving_ = true;
  StartRoutine(Leave(toMenu ? toMenu : [] { Redirar::SceneLoader::GetInstance().LoadSceneAfterAdvert(Redirar::kMainMenuScene); }));
}

void RaceStatsBehaviour::RestartRace() {
  if (leaving_) return;
  leaving_ = true;
  // A restart function, when set, replaces the default reload; either runs only once the panel is
  // out.
  StartRoutine(Leave(restart ? restart : [] { Redirar::SceneLoader::GetInstance().ReloadSceneAfterAdvert(); }));
}
