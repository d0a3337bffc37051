/*
 * Mutes the game and, a second later, stops its clock while the tutorial pages are up, then undoes
 * both when the pages end. Both End and OnDestroy restore the volume, and muted_ lets only the
 * first of them act, so a later volume change is not overwritten. Advert waiting stops at the
 * start and resumes in End.
 */
#include "scenes/race_tutorial_behaviour.h"

#include <spdlog/spdlog.h>

#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "progress/game_progress.h"
#include "services/advert_manager.h"
#include "widgets/pages.h"
#include "model/tutorial.h"

namespace Race {

void RaceTutorialBehaviour::OnStart() {
  // The volume has to be read before it is set to 0, or there would be nothing to restore.
  volume_ = engine::AudioListener::Volume();
  muted_ = true;
  engine::AudioListener::SetVolume(0);
  Kestrix::Adverts::AdvertManager::GetInstance().StopWaiting();
  if (!tutorial) spdlog::error("Player not asigned");
  if (pages) {
    subscriptions_.Add(pages->onPagesEnd, [this] { End(); });
    subscriptions_.Add(pages->onLastPage, [this] {
      if (nextLabel) nextLabel->text = "ok, race!";
    });
  }
  // A screen exactly 1280 wide keeps its scaling; one 1920 wide gets the 1024 by 600 reference.
  if (canvas && canvas->ScreenSize().x > 1280) canvas->scaler.referenceResolution = {1024, 600};
  StartRoutine(FreezeSoon());
}

engine::Routine RaceTutorialBehaviour::FreezeSoon() {
  co_await engine::WaitSeconds(1);
  engine().time().timeScale = 0;
}

void RaceTutorialBehaviour::RestoreVolume() {
  if (muted_) engine::AudioListener::SetVolume(volume_);
  muted_ = false;
}

void RaceTutorialBehaviour::OnDestroy() {
  subscriptions_.Clear();
  RestoreVolume();
}

void RaceTutorialBehaviour::End() {
  if (progress) progress->Log("raceTutorial");
  RestoreVolume();
  engine().time().timeScale = 1;
  if (tutorial) tutorial->FirstLapCompleted();
  // Persisting comes after FirstLapCompleted so that the completed step is part of what is saved.
  if (persist) persist();
  Kestrix::Adverts::AdvertManager::GetInstance().StartWaiting();
  engine().Destroy(gameObject());
}

}  // namespace Race
