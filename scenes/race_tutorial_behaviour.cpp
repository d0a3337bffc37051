#include "scenes/race_tutorial_behaviour.h"

#include <spdlog/spdlog.h>

#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "progress/game_progress.h"
#include "services/advert_manager.h"
#include "model/tutorial.h"

namespace Race {

void TutorialPages::Show() {
  if (pages_.empty()) return;
  if (body_) body_->text = pages_[static_cast<std::size_t>(page_)];
  const bool last = page_ + 1 >= static_cast<int>(pages_.size());
  if (nextLabel_) nextLabel_->text = last ? "ok, race!" : "next";
  if (last) onLastPage.Invoke();
}

void TutorialPages::Next() {
  if (page_ + 1 >= static_cast<int>(pages_.size())) {
    onEnd.Invoke();
    return;
  }
  ++page_;
  Show();
}

void RaceTutorialBehaviour::OnStart() {
  volume_ = engine::AudioListener::Volume();
  muted_ = true;
  engine::AudioListener::SetVolume(0);
  Kestrix::Adverts::AdvertManager::GetInstance().StopWaiting();
  if (!tutorial) spdlog::error("Player not asigned");
  if (pages) {
    subscriptions_.Add(pages->onEnd, [this] { End(); });
    subscriptions_.Add(pages->onLastPage, [] {});
  }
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
  if (persist) persist();
  Kestrix::Adverts::AdvertManager::GetInstance().StartWaiting();
  engine().Destroy(gameObject());
}

}  // namespace Race
