#include "scenes/initializer_behaviour.h"

#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "scenes/false_start.h"
#include "model/session.h"
#include "services/advert_manager.h"
#include "services/analytics_initializer.h"
#include "model/tutorial.h"

namespace Race {

InitializerBehaviour::InitializerBehaviour(InitializerData data)
    : data_(std::move(data)),
      analytics_(data_.analytics ? *data_.analytics : Tracking::AnalyticsInitializer::GetInstance().analytics()),
      prefs_(data_.preferences ? std::make_unique<Kestrix::Saves::PlayerPreferences>(*data_.preferences)
                               : std::make_unique<Kestrix::Saves::PlayerPreferences>()),
      progress_(*prefs_, analytics_) {}

void InitializerBehaviour::OnCreate() {
  // Options saved during the race (the pause menu's options) reach the car at once.
  if (data_.optionsApply) subscriptions_.Add(*data_.optionsApply, [this] { OnPauseMenuOptionsApply(); });
  // A room's window runs on while a page would hold the race, so the lessons wait for a
  // solo race: a false start in a room restarts at once, and the first lap has no pages.
  const bool room = data_.multiplayer;
  const bool explained = room || (data_.tutorial && data_.tutorial->FalseStart());
  if (data_.falseStartRestart) data_.falseStartRestart->SetEnabled(explained);
  if (data_.falseStartTutorial) data_.falseStartTutorial->SetEnabled(!explained);
  if (data_.persist) data_.persist();
  auto& ads = Kestrix::Adverts::AdvertManager::GetInstance();
  if (room || !data_.tutorial || data_.tutorial->FirstLap()) ads.StartWaiting();
  else if (data_.raceTutorial) data_.raceTutorial(scene(), progress_);
}

void InitializerBehaviour::OnStart() {
  screenName_ = scene().Name();
  if (data_.multiplayer) {
    screenName_ += "-mp";
    Kestrix::Adverts::AdvertManager::GetInstance().SkipWaiting();
  }
  analytics_.LogScreen(screenName_);
  OnPauseMenuOptionsApply();
  auto& session = Kestrix::Saves::Session::GetInstance();
  session.singleplayerWin = false;
  session.specialOfferGameTime = true;
}

void InitializerBehaviour::OnPauseMenuOptionsApply() {
  if (data_.applyOptions) data_.applyOptions();
}

}  // namespace Race
