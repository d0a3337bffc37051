/*
 * Draws the room's standing, clock and gaps on the race screen from MultiplayerGameState. The
 * three behaviours subscribe when enabled, draw once from the state as it stands, and redraw on
 * its events until disabled. The gap lines also redraw at each split passed; that split and its
 * time are remembered, so that a later player update can redraw against the same split.
 */
#include "multiplayer/multiplayer_hud.h"

#include <fmt/format.h>

#include <algorithm>

#include "api/api.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "multiplayer/fetch_multiplayer_times_behaviour.h"
#include "multiplayer/room_texts.h"
#include "race/checkpoint_controller.h"
#include "race/colors.h"
#include "model/race_records.h"
#include "model/track_time.h"

namespace {

std::uint32_t Me() { return static_cast<std::uint32_t>(Redirar::Api::GetInstance().UserId()); }

}  // namespace

void MultiplayerStandingsBehaviour::OnEnable() {
  MultiplayerGameState& room = MultiplayerGameState::GetInstance();
  subscriptions_.Add(room.OnPlayerUpdate, [this](const std::vector<LobbyPlayer>& players) { Show(players); });
  Show(room.GetPlayers());
}

void MultiplayerStandingsBehaviour::Show(const std::vector<LobbyPlayer>& players) {
  if (display) display->text = RoomTexts::Standing(players, Me(), format);
}

void MultiplayerTimeBehaviour::OnEnable() {
  MultiplayerGameState& room = MultiplayerGameState::GetInstance();
  subscriptions_.Add(room.OnRemainingTimeChange, [this](std::uint32_t seconds) { Show(seconds); });
  Show(room.GetRemainingTime());
}

void MultiplayerTimeBehaviour::Show(std::uint32_t seconds) {
  // With the default format 245 s gives 4 and 5, shown as 4:05; `fmt::runtime` is needed because
  // the format is a field and not a compile-time constant.
  if (display) display->text = fmt::format(fmt::runtime(format), seconds / 60, seconds % 60);
}

std::string RoomGapText(float mySeconds, std::int64_t theirMilliseconds) {
  // Mine minus theirs, so 20.5 s against 19000 ms is 1.5 s behind; a tie takes the plus sign.
  const float difference = mySeconds - TrackTime::createFromMilliseconds(theirMilliseconds).seconds();
  return FormatTimeDifference(difference >= 0 ? "+" : "-", difference);
}

void MultiplayerGapBehaviour::OnEnable() {
  subscriptions_.Add(MultiplayerGameState::GetInstance().OnPlayerUpdate,
                     [this](const std::vector<LobbyPlayer>&) { Show(lastPosition_, lastSeconds_); });
  Show(lastPosition_, lastSeconds_);
}

void MultiplayerGapBehaviour::OnStart() {
  // Each split passed asks the room for its times again.
  for (GapController* split : scene().FindComponents<GapController>(true)) {
    const int position = split->position;
    split->OnTriggered.Subscribe([this, position] {
      const float seconds = records ? records->ActualStats().GetGapTime(position) : 0;
      Show(position, seconds);
      // The lines are drawn first with the times already held, so they do not wait for the fetch,
      // which is made only while a track is loaded.
      if (downloader && MultiplayerGameState::GetInstance().IsTrackLoaded()) downloader->FetchTimes();
    });
  }
}

void MultiplayerGapBehaviour::Show(int position, float seconds) {
  lastPosition_ = position;
  lastSeconds_ = seconds;
  const auto& palette = Redirar::Palette();
  std::vector<LobbyPlayer> others;
  for (const LobbyPlayer& p : RoomTexts::Ranked(MultiplayerGameState::GetInstance().GetPlayers()))
    if (p.id != Me()) others.push_back(p);
  // Two other players give 84 + 56 + 6 = 146; players beyond the lines in `names` add no height.
  if (frame) frame->sizeDelta.y = 84 + 28.0f * static_cast<float>(std::min(others.size(), names.size())) + 6;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool shown = i < others.size();
    names[i]->gameObject().SetActive(shown);
    if (i < gaps.size()) gaps[i]->gameObject().SetActive(shown);
    if (!shown) continue;
    const LobbyPlayer& other = others[i];
    names[i]->text = (other.position ? std::to_string(other.position) + ". " : std::string("-. ")) + other.nickname;
    if (i >= gaps.size()) continue;
    // Splits count from 1 and the vector from 0, so split 3 reads index 2; the check keeps
    // position 0 from wrapping round in the unsigned type.
    const std::size_t index = position > 0 ? static_cast<std::size_t>(position - 1) : 0;
    // Before the first split, or where the other player has no time above 0 for this one, the line
    // shows their best time in white.
    if (position > 0 && index < other.splits.size() && other.splits[index] > 0) {
      gaps[i]->text = RoomGapText(seconds, other.splits[index]);
      gaps[i]->SetColor(seconds < TrackTime::createFromMilliseconds(other.splits[index]).seconds() ? palette.success
                                                                                                     : palette.error);
    } else {
      gaps[i]->text = other.raceTime.ToString();
      gaps[i]->SetColor(engine::Color::White());
    }
  }
}
