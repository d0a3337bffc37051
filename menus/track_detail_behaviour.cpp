/*
 * Fills the track screen from the catalogue, the player's statistics and the unlock state, and
 * rewires its buttons for the track on show. SetDetails() does this in one pass: it looks the
 * track up, writes the texts, then picks the race button's caption, marker and click handler by
 * whether the track is open. After a purchase it runs again for the same track.
 * AddRaceButtonMarker() creates the caption and badge that this pass writes to, so it has to run
 * before the texts are copied into the behaviour.
 */
#include "menus/track_detail_behaviour.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "menus/menu_player.h"
#include "menus/menu_state_machine.h"
#include "widgets/menu_style.h"
#include "economy/unlocks.h"
#include "menus/track_trophy.h"
#include "progress/game_settings.h"
#include "services/advert_manager.h"

namespace Redirar {

namespace {

std::string Format(const std::string& format, const std::string& value) {
  std::string out = format;
  if (const auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
  return out;
}

void SetText(engine::Text* text, const std::string& value) {
  if (text) text->text = value;
}

}  // namespace

void TrackDetailBehaviour::SetDetails(std::int32_t trackId) {
  if (!player || !player->tracks) return;
  const TrackData track = player->tracks->getTrack(trackId);  // throws UnknownTrack before anything changes
  track_ = track;
  const Statistic stats = player->GetTrackStats(track.scene);
  const TrackTime best(stats.RoundTime);

  SetText(texts.trackName, Format(trackNameFormat, track.name));
  // Without an outline source the points are emptied, so the previous track's line does not stay
  // on the card.
  if (preview) preview->points = outlines ? outlines(track.scene) : std::vector<engine::Vector2>{};
  SetText(texts.personalBest, best.ToString());
  SetText(texts.nationalRank, TrackRank(stats.NationalRank).ToString());
  SetText(texts.worldRank, TrackRank(stats.WorldRank).ToString());
  const TrackRecordTimes records = track.GetRecordTimes();
  SetText(texts.nationalRecord, TrackTime(records.national).ToString());
  SetText(texts.worldRecord, TrackTime(records.world).ToString());

  if (trophy) trophy->SetTrophy(best, track.trophyTimes);
  const Trophy next = track.trophyTimes.nextTrophy(best);
  SetText(texts.nextTrophy, next.type() == TrophyType::Empty ? "All won" : next.time().ToString());
  const TrophyType earned = best.IsEmpty() ? TrophyType::Empty : track.trophyTimes.currentTrophy(best).type();
  for (int i = 0; i < 4; ++i) {
    SetText(texts.trophyTimes[i], TrackTime(track.trophyTimes[i]).ToString());
    // A better trophy also ticks the ones below it: an earned value of 2 ticks entries 0 to 2 and
    // leaves 3 blank. Empty is tested by itself, so its own number never decides a tick.
    const bool won = earned != TrophyType::Empty && i <= static_cast<int>(earned);
    SetText(texts.trophyMarks[i], won ? "✓" : "");
  }
  const bool open = player->HasUnlockedTrack(track);
  std::uint32_t price = 0;
  if (!open && player->difficulties) try {
      price = player->difficulties->getDifficulty(track.difficultyId).trackPrice;
    } catch (const UnknownDifficulty&) {
    }
  const bool covered = player->Coins() >= price;
  // Coins change just the wording: 300 coins against a price of 500 read LOCKED, yet both locked
  // captions get the same click handler below.
  SetText(texts.start, open ? "RACE  ▶" : (covered ? "UNLOCK  ·  " : "LOCKED  ·  ") + MenuStyle::Thousands(price) + " coins");
  SetText(texts.fee, std::to_string(entryFee) + " fuel");
  const bool marked = open && (!firstLapDone || firstLapDone());
  if (texts.feeMarker) texts.feeMarker->SetActive(marked);
  // The caption keeps clear of the marker, and is centred when there is none.
  if (auto* rect = texts.start ? texts.start->gameObject().GetComponent<engine::RectTransform>() : nullptr) {
    // The marked values repeat those of AddRaceButtonMarker(). On a button 400 wide the caption
    // then runs from 10 to 262 and the badge starts at 266; without the marker it runs from 20 to
    // 380.
    rect->anchoredPosition.x = marked ? -64.0f : 0.0f;
    rect->sizeDelta.x = marked ? -148.0f : -40.0f;
  }

  if (leaderboardButton) {
    // SetDetails() can run many times on the same buttons, so the old handler goes first;
    // otherwise one press would also act for the tracks shown before.
    leaderboardButton->onClickAdded.Clear();
    leaderboardButton->onClickAdded.Subscribe([this, trackId] {
      if (machine && machine->machine) machine->machine->SetInteger("TrackLeaderboard", trackId);
    });
  }
  if (ghostsButton) {
    ghostsButton->onClickAdded.Clear();
    ghostsButton->onClickAdded.Subscribe([this, best] {
      if (openGhosts) openGhosts(track_, best);
      Kestrix::Adverts::AdvertManager::GetInstance().ShowInterstitial([] {});
    });
  }
  if (startButton) {
    startButton->onClickAdded.Clear();
    if (open)
      startButton->onClickAdded.Subscribe([this] {
        if (startRace) startRace(track_);
      });
    else
      startButton->onClickAdded.Subscribe([this, trackId, price] {
        if (!unlocker) return machine->EnterShop();
        unlocker->OfferTrack(
            track_, price,
            [this, trackId] {
              // Refresh() comes before SetDetails(), which reads the unlock and the coins from the
              // player and, once the track is open, puts the racing handler in place of this one.
              player->Refresh();
              SetDetails(trackId);
            },
            [this] { machine->EnterShop(); });
      });
  }
  if (machine && machine->machine) machine->machine->SetInteger("DifficultyID", static_cast<std::int32_t>(track.difficultyId));
}

void AddRaceButtonMarker(engine::Scene& scene, engine::Button& start, TrackDetailTexts& texts) {
  using namespace MenuStyle;
  // The button must already have a child "Text" carrying a Text component, as it is used straight
  // away.
  texts.start = start.gameObject().FindChild("Text")->GetComponent<engine::Text>();
  // Centred in what the badge leaves free, so a long unlock caption never runs under it.
  Place(texts.start->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-64, 0}, {-148, 0});
  engine::Image& badge = Panel(scene, start.gameObject(), "FuelMarker", {0.05f, 0.07f, 0.11f, 0.55f}, 12);
  // The badge lies over the button, so it lets presses through to it.
  badge.raycastTarget = false;
  Place(badge.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {120, 48});
  texts.fee = &Label(scene, badge.gameObject(), "Fee", "", 19, kText, engine::TextAnchor::MiddleCenter, true);
  texts.feeMarker = &badge.gameObject();
}

}  // namespace Redirar
