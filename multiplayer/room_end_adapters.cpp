/*
 * Passes end-of-race calls straight to the room's own objects and caches nothing, so two reads of
 * a view can differ as the room changes. Requests report back in different ways: a send hands its
 * callback on, a fetch waits for the fetcher's event, and a finish polls a flag once a frame.
 */
#include "multiplayer/room_end_adapters.h"

#include "api/api.h"
#include "engine/routine.h"
#include "multiplayer/fetch_multiplayer_times_behaviour.h"
#include "multiplayer/finish_multiplayer_room_behaviour.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/send_multiplayer_time_behaviour.h"

namespace {

std::uint32_t Me() { return static_cast<std::uint32_t>(Redirar::Api::GetInstance().UserId()); }

}  // namespace

bool RoomStateView::HasLoadedTrack() const { return state_.IsTrackLoaded(); }
bool RoomStateView::HasFinished() const { return state_.IsFinished(); }
std::uint32_t RoomStateView::RoomId() const { return state_.GetRoomId(); }

// A local player who is not in the room yields a default TrackTime instead of a lookup.
TrackTime RoomStateView::PlayerTime() const {
  return state_.HasPlayer(Me()) ? state_.GetPlayersTime(Me()) : TrackTime();
}

TrackTime RoomStateView::LeaderTime() const { return state_.GetBestTime(); }

MultiplayerEndData RoomStateView::Result() const {
  MultiplayerEndData end;
  end.placement = state_.GetPlayersPosition(Me());
  end.worldBefore = TrackRank(state_.GetWorldRankBefore());
  end.worldAfter = TrackRank(state_.GetWorldRankAfter());
  end.worldPlayers = state_.GetWorldPlayers();
  end.nationalBefore = TrackRank(state_.GetNationalRankBefore());
  end.nationalAfter = TrackRank(state_.GetNationalRankAfter());
  end.nationalPlayers = state_.GetNationalPlayers();
  return end;
}

engine::Event<>& RoomStateView::OnRaceEnd() { return state_.OnEndRace; }

void RoomTimesFetch::FetchTimes(std::function<void()> fetched) {
  downloader_.OnTimesFetched.ReplaceAll([this, fetched = std::move(fetched)] {
    downloader_.OnTimesFetched.Clear();
    if (fetched) fetched();
  });
  // The listener is in place before the request starts, so even an immediate reply finds it.
  downloader_.FetchTimes();
}

void RoomTimeSend::SendTime(std::int64_t milliseconds, std::vector<std::int64_t> splits, std::string ghost,
                            std::function<void(const RoomTimeAnswer&)> answered) {
  sender_.SendRaceTime(milliseconds, std::move(splits), std::move(ghost), std::move(answered));
}

void RoomFinish::FinishRoom(std::function<void()> finished) {
  // Finisher and callback are parameters because a coroutine keeps those in its frame, while
  // captures would die with the temporary lambda.
  finisher_.FinishRoom();
  // The finisher keeps its own retries; its flag says when it is over either way.
  finisher_.StartRoutine([](FinishMultiplayerRoomBehaviour& f, std::function<void()> done) -> engine::Routine {
    // The flag is first read a frame later, so the callback never runs inside this call.
    co_await engine::NextFrame();
    while (!f.finished()) co_await engine::NextFrame();
    if (done) done();
  }(finisher_, std::move(finished)));
}
