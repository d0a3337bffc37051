/*
 * Sends the save file to the server in an authenticated session, only waits a second in an offline
 * one, and gathers a save file from locally stored statistics.
 */
#include "saves/cloud.h"

#include "api/api.h"
#include "saves/base64.h"
#include "saves/object_store.h"

namespace Kestrix::Saves {

std::unique_ptr<Cloud> Cloud::Create(Redirar::Api& api) {
  if (api.authenticated()) return std::make_unique<ApiCloud>(api);
  return std::make_unique<OfflineCloud>();
}

engine::Routine ApiCloud::LoadSaveFile() { co_await engine::NextFrame(); }

engine::Routine ApiCloud::StoreSaveFile(Bytes saveData) {
  // Lives in the coroutine's frame, so it is still there when the callback fires during the
  // suspension.
  Redirar::PendingResponse reply;
  api_.UpdateUserProfile(EncodeBase64(saveData), reply.Callback());
  co_await reply;
}

engine::Routine OfflineCloud::LoadSaveFile() { co_await engine::WaitSeconds(1); }

engine::Routine OfflineCloud::StoreSaveFile(Bytes) { co_await engine::WaitSeconds(1); }

SaveFile FromLocalFiles(const ObjectStore& store, const std::vector<SaveTrack>& tracks) {
  SaveFile save;
  for (const SaveTrack& track : tracks) {
    // Built only for its object id, the lookup key. A track with nothing stored is skipped, so
    // stats can be shorter than `tracks`.
    const Statistic empty(track.scene);
    std::optional<Statistic> stored = store.load<Statistic>(empty.GetObjectId());
    if (stored && !stored->GapTimes().empty()) save.body.stats.push_back(std::move(*stored));
  }
  return save;
}

}  // namespace Kestrix::Saves
