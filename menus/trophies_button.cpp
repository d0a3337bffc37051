/*
 * Asks the server for the player's trophy ranking on a press, and runs the hint that points at the
 * button. A flag lets one request out at a time, and a good reply is stored before the popup
 * opens. The hint subscribes to the button when it is shown; the first press hides it, drops the
 * subscription and persists its completion.
 */
#include "menus/trophies_button.h"

#include "api/api.h"
#include "api/race_records.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "leaderboards/trophies_positions.h"
#include "menus/menu_player.h"
#include "menus/trophies_positions_popup.h"
#include "progress/game_settings.h"
#include "widgets/popups.h"
#include "model/track_price.h"
#include "startup/player_behaviour.h"

namespace Redirar {

void TrophiesButtonBehaviour::OnClick() {
  if (waiting_) return;
  waiting_ = true;
  if (loadingAnimation) loadingAnimation->SetActive(true);
  Api::GetInstance().TrophiesPosition(liveness_.Guard([this](const Reply<TrophiesPositionResponseData>& places) {
    // Cleared before the reply is examined, so a failed request leaves the button usable.
    waiting_ = false;
    if (loadingAnimation) loadingAnimation->SetActive(false);
    if (!places.ok()) return;
    GameSettings::GetInstance().save(TrophiesPositions(places->world_position, places->national_position,
                                                       places->world_players, places->national_players));
    if (!popup) return;
    // The close action captures the popup itself, so it does not need this behaviour later.
    TrophiesPositionsPopupBehaviour* shown = popup;
    popup->Open(TrackRank(places->world_position), TrackRank(places->national_position), places->world_players,
                places->national_players, [shown] { shown->Close(); });
  }));
}

void TrophiesPositionsTutorialBehaviour::Bind() {
  started_ = true;
  if (!tooltip || !player || !trophiesButton) return;
  const bool hasTrophy = records ? records->TrophyCount() > 0 : player->HasAnyTrophies();
  if (!hasTrophy || player->tutorial().TrophiesPositions()) {
    tooltip->gameObject().SetActive(false);
    return;
  }
  tooltip->gameObject().SetActive(true);
  tooltip->Show();
  // Bind runs again at each enabling; a token already held prevents a second subscription.
  if (!click_) click_ = trophiesButton->onClick.Subscribe([this] { Complete(); });
}

void TrophiesPositionsTutorialBehaviour::OnDisable() {
  if (click_ && trophiesButton) trophiesButton->onClick.Unsubscribe(click_);
  // Zero means not subscribed, which makes a second call harmless.
  click_ = 0;
}

void TrophiesPositionsTutorialBehaviour::Complete() {
  if (tooltip) tooltip->gameObject().SetActive(false);
  OnDisable();
  player->tutorial().TrophiesPositionsCompleted();
  player->Persist();
}

}  // namespace Redirar
