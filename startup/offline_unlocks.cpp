/*
 * Works out which tracks the device holds that the server does not, prices them from the
 * catalogue, and buys them from the server one request at a time. UnlockSender walks the list with
 * one index: Next sends the entry at the index, Answered files its reply and moves on, and past
 * the end the collected result goes to the caller.
 */
#include "startup/offline_unlocks.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

#include "api/api.h"
#include "api/transaction_records.h"
#include "progress/track_catalogue.h"

namespace Redirar {

std::vector<OfflineUnlock> OfflineUnlocks(const std::vector<std::int32_t>& local,
                                          const std::vector<std::int32_t>& atServer, const TracksListBehaviour& tracks,
                                          const DifficultiesBehaviour& difficulties) {
  std::vector<OfflineUnlock> unlocks;
  for (std::int32_t id : local) {
    if (std::find(atServer.begin(), atServer.end(), id) != atServer.end()) continue;
    // A repeated id in the device's list would otherwise be sent twice.
    if (std::any_of(unlocks.begin(), unlocks.end(), [id](const OfflineUnlock& u) { return u.track == id; })) continue;
    try {
      const TrackData track = tracks.getTrack(id);
      unlocks.push_back({id, difficulties.getDifficulty(track.difficultyId).trackPrice});
    } catch (const std::exception& e) {
      spdlog::warn("An offline unlock of track {} is not in the catalogue: {}", id, e.what());
    }
  }
  return unlocks;
}

namespace {

// Each pending callback holds a shared pointer to the sender, which keeps it alive between
// replies, so it must be owned by a shared_ptr before Next runs. The Api is held by reference and
// must outlive the last reply.
struct UnlockSender : std::enable_shared_from_this<UnlockSender> {
  UnlockSender(Api& api, std::vector<OfflineUnlock> unlocks, std::function<void(const OfflineUnlocksSent&)> done)
      : api(api), unlocks(std::move(unlocks)), done(std::move(done)) {}

  void Next() {
    // An empty list lands here at once, so done may run before SendOfflineUnlocks returns.
    if (next >= unlocks.size()) {
      if (done) done(sent);
      return;
    }
    const OfflineUnlock& u = unlocks[next];
    api.UnlockTrack(static_cast<std::uint32_t>(u.track), u.price,
                    [self = shared_from_this()](const Reply<CoinTransactionResponseData>& r) { self->Answered(r); });
  }
  void Answered(const Reply<CoinTransactionResponseData>& r) {
    const OfflineUnlock& u = unlocks[next];
    switch (r.outcome) {
      case ApiOutcome::Ok:
        spdlog::info("The server sold track {}, unlocked offline, for {} coins", u.track, u.price);
        sent.bought.push_back(u.track);
        // A negative balance leaves the one from an earlier sale.
        if (r->coins >= 0) sent.coins = r->coins;
        break;
      case ApiOutcome::Refused:
        spdlog::warn("The server refused track {}, unlocked offline: {} {}", u.track, r.code, r.reason);
        break;
      case ApiOutcome::Unreachable:
      case ApiOutcome::Offline:
        sent.unsent.push_back(u.track);
        break;
    }
    ++next;
    Next();
  }

  Api& api;
  std::vector<OfflineUnlock> unlocks;
  std::function<void(const OfflineUnlocksSent&)> done;
  std::size_t next = 0;
  OfflineUnlocksSent sent;
};

}  // namespace

void SendOfflineUnlocks(Api& api, std::vector<OfflineUnlock> unlocks, std::function<void(const OfflineUnlocksSent&)> done) {
  std::make_shared<UnlockSender>(api, std::move(unlocks), std::move(done))->Next();
}

}  // namespace Redirar
