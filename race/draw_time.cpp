/*
 * Writes race times into the HUD panels and chooses their background colours. The running and best
 * times are written as they come, while a split is compared with a reference, taken from the room
 * in a room race and from the stored records otherwise. The split panel is shown by DrawTime and
 * hidden again by the frame update once its deadline passes.
 */
#include "race/draw_time.h"
#include "race/room_race.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "race/colors.h"
#include "model/race_records.h"
#include "race/race_start_controller.h"

namespace Redirar {
const Colors& Palette() {
  // Built on first use. Constructing it leaves Colors::color alone, as only OnCreate sets that
  // pointer.
  static const Colors fallback;
  return Colors::color ? *Colors::color : fallback;
}
}  // namespace Redirar

void RaceTimeBehaviour::SetBackground(engine::Color color) {
  if (panel) panel->SetColorKeepAlpha(color);
}

void RaceTimeBehaviour::SetTitle(const std::string& text) {
  if (!title) return;
  std::string upper = text;
  // toupper is undefined for negative values, so each character goes through unsigned char.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  title->text = upper;
}

void RaceTimeBehaviour::SetTime(const TrackTime& value) {
  if (time) time->text = value.ToString();
}

void RaceTimeBehaviour::SetSplitTime(float difference, const std::string& sign) {
  if (time) time->text = FormatTimeDifference(sign, difference);
}

void RaceTimeBehaviour::ToggleWarning(bool show) {
  if (warning) warning->SetActive(show);
}

std::chrono::milliseconds DrawTimeController::ParseTime(float seconds) {
  // Widened to double before scaling, so the multiplication adds no float rounding of its own: 1.5
  // gives 1500.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) * 1000.0)));
}

void DrawRaceTime::DrawTime(float seconds, bool falseTime, bool penaltyTime) {
  if (!raceTime) return;
  const auto& palette = Redirar::Palette();
  // A false start outranks a penalty: with both set the panel takes the error colour and the
  // warning sign stays off.
  raceTime->SetBackground(falseTime ? palette.error : penaltyTime ? palette.penalty : palette.background);
  raceTime->SetTime(TrackTime(seconds));
  raceTime->ToggleWarning(penaltyTime && !falseTime);
}

void DrawBestTime::DrawTime(float seconds) {
  if (raceTime) raceTime->SetTime(TrackTime(seconds));
}

void DrawGapTime::OnStart() { ShowPanel(false); }

void DrawGapTime::ShowPanel(bool show) {
  if (raceTime) raceTime->gameObject().SetActive(show);
}

float DrawGapTime::GapTime(int position) const {
  if (Race::InRoomRace()) {
    const auto& rooms = Race::Rooms();
    // Positions count from one and room splits from zero, so position 1 reads split 0. The
    // position test also keeps a zero or negative value from wrapping to a huge index. Without a
    // split the result is 0, which DrawTime takes as no reference.
    const std::int64_t ms = rooms.playerSplit && position > 0 ? rooms.playerSplit(static_cast<std::size_t>(position - 1)) : 0;
    return TrackTime::createFromMilliseconds(ms).seconds();
  }
  return records_.Stats().GetGapTime(position);
}

void DrawGapTime::DrawTime(float seconds, int position) {
  if (!raceTime) return;
  ShowPanel(true);
  displayUntil = static_cast<float>(engine().time().time) + showSeconds;
  const auto& palette = Redirar::Palette();
  const float reference = GapTime(position);
  // Catches both the room's 0 and the records' -1; with nothing to compare against, the plain race
  // time is shown.
  if (reference <= 0) {
    raceTime->SetTime(TrackTime(seconds));
    raceTime->SetBackground(palette.background);
    return;
  }
  const float difference = DisplayedDifference(seconds, reference);
  // A tie counts as not faster and is shown with a plus sign.
  if (difference >= 0) {
    raceTime->SetSplitTime(difference, "+");
    raceTime->SetBackground(palette.error);
  } else {
    raceTime->SetSplitTime(difference, "-");
    raceTime->SetBackground(palette.success);
    // Faster than the room's leader at this split too.
    const auto& rooms = Race::Rooms();
    // Tested only when the player already beat the reference, so the leader's colour can replace
    // success but never error.
    if (Race::InRoomRace() && rooms.leaderSplit && position > 0) {
      const std::int64_t leader = rooms.leaderSplit(static_cast<std::size_t>(position - 1));
      if (leader > 0 && seconds < TrackTime::createFromMilliseconds(leader).seconds())
        raceTime->SetBackground(palette.worldRecord);
    }
  }
}

void DrawGapTime::OnFrame() {
  // Zero means no panel is waiting to be hidden. A split drawn at 40 s with showSeconds 5 goes on
  // the first frame at or after 45 s; a further split before then moves the deadline on.
  if (displayUntil != 0 && engine().time().time >= displayUntil) {
    ShowPanel(false);
    displayUntil = 0;
  }
}

void DrawCountDown::OnEnable() {
  subscriptions_.Add(RaceStartController::onRaceStart, [this] {
    if (text) text->text.clear();
  });
}

void DrawCountDown::DrawTime(float seconds) {
  if (text) text->text = FormatCountdownDigit(seconds);
}
