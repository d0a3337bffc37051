/*
 * Runs two routines side by side, one following the scene load and one fetching ghosts, while Load
 * merges their progress and waits for both. The link between them is `allowSceneActivation`: it
 * stays false until the ghost reply has been handled, so the new scene starts with the downloaded
 * ghosts already saved. The decoder found in OnStart turns the server's text into recordings.
 */
#include "ghosts/track_loader_behaviour.h"

#include <spdlog/spdlog.h>

#include "api/api.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "ghosts/ghost_decoder.h"
#include "ghosts/ghost_look.h"
#include "options/ghost_setting.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"

namespace Race {

// The two shares add up to 1: a scene share of 0.7 leaves 0.3 for the ghosts.
void TrackLoaderBehaviour::OnCreate() { percentsForGhosts = 1 - percentsForScene; }

void TrackLoaderBehaviour::OnStart() {
  decoder = gameObject().GetComponent<GhostDecoderBehaviour>();
  if (!decoder) decoder = &gameObject().AddComponent<GhostDecoderBehaviour>();
}

// A ghost is requested only if its option is on and its time differs from the record in either
// direction. A stored ghost of 83.456 s against a best of 82.100 s compares 83456 with 82100 and
// is stale.
TrackLoaderBehaviour::GhostRequest TrackLoaderBehaviour::OutOfDate(const std::string& scene, GhostSetting setting) {
  GameSettings& settings = GameSettings::GetInstance();
  const Statistic stats = settings.getTrackStatistic(scene);
  // Up to date: the stored ghost ends on the record time, to the millisecond.
  auto stale = [&](ShadowType type) {
    const CarDataCollection ghost = settings.getTrackGhost(scene, type);
    return ghost.GetRaceTime().ToMilliseconds() != stats.GetRecordTime(type).ToMilliseconds();
  };
  GhostRequest request;
  request.personal = setting.PersonalBest() && stale(ShadowType::PlayerBest);
  request.world = setting.WorldRecord() && stale(ShadowType::WorldBest);
  request.national = setting.NationalRecord() && stale(ShadowType::NationalBest);
  return request;
}

// The track and setting are taken by value because a coroutine outlives the call that starts it,
// and a reference could dangle across a co_await.
engine::Routine TrackLoaderBehaviour::Load(TrackData track, GhostSetting setting) {
  progress = 0;
  std::shared_ptr<engine::SceneLoad> load = engine().LoadSceneAsync(track.scene);
  load->allowSceneActivation = false;
  StartRoutine(SceneRoutine(load));
  StartRoutine(GhostRoutine(track, setting, load));
  while (!(load->isDone && ghostLoadingIsDone)) {
    // With equal shares, a scene at 0.8 and no reply yet gives 0.4; once the reply is in, the same
    // scene gives 0.9.
    progress = sceneProgress * percentsForScene + ghostsProgress * percentsForGhosts;
    onLoadingProgress.Invoke(progress);
    co_await engine::NextFrame();
  }
  onLoadingProgress.Invoke(1);
}

engine::Routine TrackLoaderBehaviour::SceneRoutine(std::shared_ptr<engine::SceneLoad> load) {
  while (!load->isDone) {
    sceneProgress = load->progress;
    co_await engine::NextFrame();
  }
  sceneProgress = 1;
}

engine::Routine TrackLoaderBehaviour::GhostRoutine(TrackData track, GhostSetting setting,
                                                   std::shared_ptr<engine::SceneLoad> load) {
  ghostsProgress = 0;
  ghostLoadingIsDone = false;
  const GhostRequest request = OutOfDate(track.scene, setting);
  const std::string scene = track.scene;
  // Always asked, even for nothing: the reply is what lets the scene go.
  Redirar::Api::GetInstance().Ghosts(
      static_cast<std::uint32_t>(track.id), request.personal, request.world, request.national,
      liveness_.Guard([this, scene](const Redirar::Reply<Redirar::GhostsResponseData>& reply) {
        if (reply.ok()) SaveGhosts(scene, *reply);
        else spdlog::warn("Ghost download for {}: {}", scene, reply.reason);
        // Set on success and failure alike, since both Load and GhostRoutine wait for this flag.
        ghostsProgress = 1;
        ghostLoadingIsDone = true;
      }));
  co_await engine::WaitUntil([this] { return ghostLoadingIsDone; });
  // The handler saves the ghosts before it raises the flag, so the saves are finished when the
  // scene is let go.
  load->allowSceneActivation = true;
}

void TrackLoaderBehaviour::SaveGhosts(const std::string& scene, const Redirar::GhostsResponseData& ghosts) {
  GameSettings& settings = GameSettings::GetInstance();
  const struct {
    const std::string* text;
    ShadowType type;
    const Redirar::SkinsRequestData* look;  // another player's, for their shadow's paint
  } texts[] = {{&ghosts.personal, ShadowType::PlayerBest, nullptr},
               {&ghosts.world, ShadowType::WorldBest, &ghosts.world_skins},
               {&ghosts.national, ShadowType::NationalBest, &ghosts.national_skins}};
  for (const auto& [text, shadow, look] : texts) {
    if (text->empty()) continue;
    const std::string type = ShadowTypeTranslation::Translate(shadow);
    // The try sits inside the loop, so one damaged ghost does not stop the ones after it.
    try {
      CarDataCollection ghost = decoder ? decoder->Decode(*text) : CarDataCollection{};
      ghost.SetCollectionId(scene, type);
      settings.save(ghost);
      // Saved after the ghost itself: if decoding throws, the look is skipped too and the old
      // ghost is not paired with a new look.
      if (look) Redirar::SaveGhostLook(scene, shadow, *look);
    } catch (const std::exception& e) {
      // A damaged ghost from the server leaves the stored one in place.
      spdlog::warn("Ghost {} of {} not saved: {}", type, scene, e.what());
    }
  }
}

}  // namespace Race
