/*
 * Bridges the platform games service, which answers through callbacks, to leaderboard pages and to
 * the statistic of the race under way. A page is handed out while still loading: the score reply
 * sets the player's row, a second request turns player ids into names, and only then are the rows
 * added, sorted and the page marked loaded. The provider shares the last good score page with its
 * callbacks, so the first page must be answered before a later one can follow it. The upload and
 * sync routines park the answer in a shared slot and look at it once per frame.
 */
#include "leaderboards/games_service_leaderboard.h"

#include <spdlog/spdlog.h>

#include <map>

#include "progress/game_settings.h"

namespace {

TrackTime FromMs(std::int64_t ms) { return TrackTime::createFromMilliseconds(ms); }

// The range check comes before the narrowing cast: 4294967297 would wrap to 1 and pass for the
// leader, here it becomes 0, as does a rank of zero or below.
std::uint32_t Placement(std::int64_t rank) {
  return rank > 0 && rank <= 0xffffffffLL ? static_cast<std::uint32_t>(rank) : 0;
}

}  // namespace

std::shared_ptr<LeaderboardScores> GooglePlayLeaderboardProvider::loadRange(std::uint8_t start, std::uint8_t count,
                                                                            std::optional<std::int32_t>) {
  auto page = std::make_shared<LeaderboardScores>();
  const bool first = start == 1;
  // Such a page is empty but not failed, and the return also guards the dereference of `last_`
  // further down.
  if (!first && !last_->has_value()) {
    page->Loaded();
    return page;
  }
  Redirar::GamesService* service = &service_;
  const std::string userName = service_.CurrentUser() ? service_.CurrentUser()->userName : std::string();
  // The lambda holds shared pointers to the page and to the last reply instead of `this`. The
  // service is a plain pointer and must outlive its replies.
  auto fill = [page, first, last = last_, service, userName](Redirar::GamesServiceScorePage reply) {
    // An empty but valid reply is an ordinary empty board. Neither case replaces the page that a
    // later request follows.
    if (!reply.valid || reply.scores.empty()) {
      page->failed = !reply.valid;
      page->Loaded();
      return;
    }
    *last = reply;
    if (first && reply.playerScore)
      page->SetPlayerRow(std::make_shared<TimeLeaderboardRow>(TrackRank(Placement(reply.playerScore->rank)), userName, 1,
                                                              FromMs(reply.playerScore->value)));
    // Exact ids: the profiles come back in the service's order, perhaps not all of them.
    std::map<std::string, Redirar::GamesServiceScore> byPlayer;
    std::vector<std::string> ids;
    for (const auto& score : reply.scores) {
      byPlayer.emplace(score.playerId, score);
      ids.push_back(score.playerId);
    }
    // An id without a profile gives no row, and the page goes on loading until the names are in.
    service->LoadPlayers(ids, [page, byPlayer](std::vector<Redirar::GamesServiceUser> players) {
      for (const auto& player : players) {
        const auto it = byPlayer.find(player.id);
        if (it == byPlayer.end()) continue;
        page->AddRow(std::make_shared<TimeLeaderboardRow>(TrackRank(Placement(it->second.rank)), player.userName, 1,
                                                          FromMs(it->second.value)));
      }
      // Sorted before the loading flag falls, so a polling screen does not see the rows unsorted.
      page->Sort();
      page->Loaded();
    });
  };
  if (first)
    service_.LoadTopScores(leaderboardId_, count, fill);
  else
    service_.LoadMoreScores(**last_, count, fill);
  return page;
}

std::shared_ptr<LeaderboardRow> GooglePlayLeaderboardProvider::getEmptyPlayerRow() const {
  const auto user = service_.CurrentUser();
  return std::make_shared<TimeLeaderboardRow>(TrackRank::CreateEmpty(), user ? user->userName : std::string(), 1,
                                              TrackTime());
}

engine::Routine GooglePlayLeaderboard::UploadTime(TrackData track, std::int64_t totalMilliseconds,
                                                  std::vector<std::int64_t>, std::vector<TrophyData>, std::string,
                                                  std::function<void()> onDone,
                                                  std::function<void(std::int32_t)> onError) {
  auto answer = std::make_shared<std::optional<bool>>();
  // The slot has three states: empty while waiting, then true or false. An answer given at once
  // ends the wait without a frame passing.
  service_.SubmitScore(track.leaderboardId, totalMilliseconds, [answer](bool kept) { *answer = kept; });
  while (!answer->has_value()) co_await engine::NextFrame();
  if (**answer) {
    if (onDone) onDone();
  } else if (onError) {
    onError(kFailed);
  }
}

engine::Routine GooglePlayLeaderboard::SyncTrack(TrackData track) {
  auto answer = std::make_shared<std::optional<Redirar::GamesServiceScorePage>>();
  service_.LoadTopScores(track.leaderboardId, 1, [answer](Redirar::GamesServiceScorePage page) { *answer = std::move(page); });
  while (!answer->has_value()) co_await engine::NextFrame();
  const Redirar::GamesServiceScorePage& page = **answer;
  if (!page.valid) {
    spdlog::warn("The games service has no board {} for {}", track.leaderboardId, track.scene);
    co_return;
  }
  Statistic& actual = settings_.ActualStats();
  // Without a score of the player's own, the rank and round time keep their earlier values.
  if (page.playerScore) {
    actual.WorldRank = Placement(page.playerScore->rank);
    actual.RoundTime = FromMs(page.playerScore->value).seconds();
  }
  if (!page.scores.empty()) actual.WorldRecord = FromMs(page.scores.front().value).seconds();
  try {
    settings_.save(actual);
  } catch (const std::exception& e) {
    spdlog::error("Could not store the race's record: {}", e.what());
  }
}
