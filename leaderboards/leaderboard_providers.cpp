/*
 * Builds leaderboard pages from three sources: a track's board on the server, the multiplayer
 * points board and text resources. The server providers return a page that is still loading, and
 * their callbacks add rows, sort them, set the player's row and mark the page loaded last; the
 * text provider does all of this before it returns. The factory at the end picks the server for a
 * known track in an authenticated session and the text board otherwise.
 */
#include "leaderboards/leaderboard_providers.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "api/api.h"
#include "api/race_records.h"
#include "engine/resources.h"
#include "progress/game_settings.h"

std::string LeaderboardRow::ToString() const {
  return placement.ToString() + ". " + nickname + " " + GetValue();
}

// A row of another kind has no time to compare, so the placement decides alone; it also settles
// equal times.
int TimeLeaderboardRow::CompareTo(const LeaderboardRow& other) const {
  const auto* o = dynamic_cast<const TimeLeaderboardRow*>(&other);
  if (!o) return LeaderboardRow::CompareTo(other);
  const int byTime = time.CompareTo(o->time);
  return byTime != 0 ? byTime : placement.CompareTo(o->placement);
}

// The rows are dereferenced while sorting, so none may be null.
void LeaderboardScores::Sort() {
  std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a->CompareTo(*b) < 0; });
}

namespace {

TrackTime FromMs(std::int64_t ms) { return TrackTime::createFromMilliseconds(ms); }

}  // namespace

std::shared_ptr<LeaderboardScores> ApiLeaderboardProvider::loadRange(std::uint8_t start, std::uint8_t count,
                                                                     std::optional<std::int32_t> country) {
  auto page = std::make_shared<LeaderboardScores>();
  current_ = page;
  // From a 1-based placement to a 0-based offset: 1 gives 0 and 11 gives 10. A start of 0 also
  // gives 0 instead of wrapping around.
  const std::uint32_t offset = start > 0 ? start - 1u : 0u;
  std::optional<std::uint32_t> nation;
  if (country) nation = static_cast<std::uint32_t>(*country);
  // The callbacks take this reference and copies of the values instead of `this`, so they do not
  // need the provider. The API object must outlive the replies.
  Redirar::Api& api = api_;
  const std::uint32_t track = static_cast<std::uint32_t>(trackId_);
  api_.Leaderboards(track, offset, count, nation,
                    [page, &api, track, nation](const Redirar::Reply<Redirar::LeaderboardsResponseData>& rows) {
    // The body is tried before the code is looked at, so rows that came with an error code are
    // shown and only logged.
    if (!ReadRows(rows, *page)) {
      spdlog::warn("Leaderboard page of track {}: {} {}", track, rows.code, rows.reason);
      page->failed = true;
    } else if (!rows.ok()) {
      spdlog::warn("Leaderboard page of track {} came with code {}", track, rows.code);
    }
    page->Sort();
    // Asked after the rows, even when they failed. The page counts as loaded only once this reply
    // is in, whatever its outcome.
    api.TrackPosition(track, [page, nation](const Redirar::Reply<Redirar::PositionResponseData>& me) {
      switch (me.outcome) {
        case Redirar::ApiOutcome::Ok:
          // The rank has to match the board shown: national when a country was given, world
          // otherwise.
          page->SetPlayerRow(std::make_shared<TimeLeaderboardRow>(
              TrackRank(nation ? me->national_position : me->world_position), me->user_name, me->country,
              FromMs(me->time)));
          break;
        // The rows already read stay valid, so the page is not marked failed; it just has no row
        // for the player.
        case Redirar::ApiOutcome::Unreachable:
          spdlog::error("Track position: {}", me.reason);
          break;
        case Redirar::ApiOutcome::Refused:  // no time on this track yet: no row of the player's own
        case Redirar::ApiOutcome::Offline:
          break;
      }
      page->Loaded();
    });
  });
  return page;
}

// A false result leaves the page untouched. The rows are added in the reply's order, and sorting
// is left to the caller.
bool ApiLeaderboardProvider::ReadRows(const Redirar::Response& reply, LeaderboardScores& page) {
  const auto rows = Redirar::Json::ReadWrapped<Redirar::LeaderboardsResponseData>("items", reply.body);
  if (!rows) return false;
  for (const auto& row : rows->items)
    page.AddRow(std::make_shared<TimeLeaderboardRow>(TrackRank(row.rank), row.player, row.country, FromMs(row.time)));
  return true;
}

std::shared_ptr<LeaderboardRow> ApiLeaderboardProvider::getEmptyPlayerRow() const {
  return std::make_shared<TimeLeaderboardRow>(TrackRank::CreateEmpty(), "", 0, TrackTime());
}

// One reply carries both the rows and the player's standing, so no second request is needed;
// ReadRows has sorted the page by the time it is marked loaded.
std::shared_ptr<LeaderboardScores> PointsLeaderboardProvider::loadRange(std::uint8_t start, std::uint8_t count,
                                                                        std::optional<std::int32_t> country) {
  auto page = std::make_shared<LeaderboardScores>();
  std::optional<std::uint32_t> nation;
  if (country) nation = static_cast<std::uint32_t>(*country);
  api_.MultiplayerLeaderboards(start > 0 ? start - 1u : 0u, count, nation,
                               [page](const Redirar::Reply<Redirar::MultiplayerLeaderboardsResponseData>& r) {
    if (!ReadRows(r, *page)) {
      spdlog::warn("Multiplayer leaderboard page: {} {}", r.code, r.reason);
      page->failed = true;
    } else if (!r.ok()) {
      spdlog::warn("Multiplayer leaderboard page came with code {}", r.code);
    }
    page->Loaded();
  });
  return page;
}

bool PointsLeaderboardProvider::ReadRows(const Redirar::Response& reply, LeaderboardScores& page) {
  // Missing keys read as defaults, so an error record ({"error": ...}) would pass for an
  // empty board with the player ranked 0: only a body that names its rows is a board.
  const auto body = nlohmann::json::parse(reply.body, nullptr, false);
  if (!body.is_object() || !body.contains("leaderboard")) return false;
  const auto data = Redirar::Json::Read<Redirar::MultiplayerLeaderboardsResponseData>(reply.body);
  if (!data) return false;
  for (const auto& row : data->leaderboard)
    page.AddRow(std::make_shared<PointsLeaderboardRow>(TrackRank(row.rank), row.player, row.country, row.points));
  // Points rows have no comparison of their own, so they are ordered by placement and not by
  // points.
  page.Sort();
  // Negative points are raised to 0 before the unsigned cast, where -5 would turn into 4294967291.
  page.SetPlayerRow(std::make_shared<PointsLeaderboardRow>(
      TrackRank(data->user.user_position), data->user.nickname, static_cast<std::uint32_t>(data->user.country),
      static_cast<std::uint32_t>(std::max(0, data->user.points))));
  return true;
}

std::shared_ptr<LeaderboardRow> PointsLeaderboardProvider::getEmptyPlayerRow() const {
  return std::make_shared<PointsLeaderboardRow>(TrackRank::CreateEmpty(), "", 0, 0);
}

std::shared_ptr<TimeLeaderboardRow> TextAssetLeaderboardProvider::ReadLine(const std::string& line) {
  // Static, so the expression is compiled once and not for each line.
  static const std::regex kGap("\\s{2,}");
  // The -1 selects the text between the gaps. A single blank does not split: "3  Red Fox  Czech
  // 83456" gives four fields, with "Red Fox" as the nickname.
  std::vector<std::string> fields(std::sregex_token_iterator(line.begin(), line.end(), kGap, -1),
                                  std::sregex_token_iterator());
  if (fields.size() < 4) return nullptr;
  // The whole field must be a number that fits 32 bits. "12x", an empty field or an overflow gives
  // 0, and the line still makes a row.
  auto number = [](const std::string& text) -> std::uint32_t {
    try {
      std::size_t used = 0;
      const unsigned long n = std::stoul(text, &used);
      return used == text.size() && n <= 0xffffffffUL ? static_cast<std::uint32_t>(n) : 0;
    } catch (const std::exception&) {
      return 0;
    }
  };
  return std::make_shared<TimeLeaderboardRow>(TrackRank(number(fields[0])), fields[1], 1, FromMs(number(fields[3])));
}

std::shared_ptr<LeaderboardScores> TextAssetLeaderboardProvider::loadRange(std::uint8_t start, std::uint8_t count,
                                                                           std::optional<std::int32_t>) {
  auto page = std::make_shared<LeaderboardScores>();
  std::istringstream in(text_);
  std::string line;
  // A start of 11 skips ten lines; 0 and 1 skip none. If the text ends early, both loops stop and
  // the page is shorter or empty.
  for (int skip = 1; skip < start && std::getline(in, line); ++skip) {
  }
  // `count` limits the lines read, not the rows: ten lines with one malformed give nine rows.
  for (int read = 0; read < count && std::getline(in, line); ++read)
    if (auto row = ReadLine(line)) page->AddRow(row);
  page->SetPlayerRow(ReadLine("512    guest    Czech    256000"));
  page->Sort();
  page->Loaded();
  return page;
}

std::shared_ptr<LeaderboardRow> TextAssetLeaderboardProvider::getEmptyPlayerRow() const {
  return std::make_shared<TimeLeaderboardRow>(TrackRank::CreateEmpty(), "guest", 1, TrackTime());
}

// Until this has run `api_` is null. getTrackProvider then falls back to text, but the server and
// multiplayer creators dereference it and must be called later.
void LeaderboardsListBehaviour::OnCreate() { api_ = &Redirar::Api::GetInstance(); }

std::shared_ptr<LeaderboardProvider> LeaderboardsListBehaviour::getTrackProvider(std::int32_t trackId) {
  bool known = false;
  try {
    if (tracksList) {
      // Called for its exception alone: getting past it marks the track as known, and the result
      // is dropped. Without a track list the track stays unknown.
      tracksList->getTrack(trackId);
      known = true;
    }
  } catch (const std::exception& e) {
    spdlog::warn("{}", e.what());
  }
  if (known && api_ && api_->authenticated()) return createServerProvider(trackId);
  // Odd ids share one text board and even ids the other: with the stem "track", id 7 reads
  // "Leaderboards/track1.txt" and id 8 "Leaderboards/track2.txt".
  return createTextProvider("Leaderboards/" + track + (trackId % 2 != 0 ? "1" : "2") + ".txt");
}

std::shared_ptr<LeaderboardProvider> LeaderboardsListBehaviour::createServerProvider(std::int32_t trackId) {
  return std::make_shared<ApiLeaderboardProvider>(*api_, trackId);
}

std::shared_ptr<LeaderboardProvider> LeaderboardsListBehaviour::createTextProvider(const std::string& name) {
  // A resource that can't be loaded becomes empty text, which gives a loaded page with the guest's
  // row alone.
  return std::make_shared<TextAssetLeaderboardProvider>(engine::LoadResourceText(name).value_or(""));
}

std::shared_ptr<LeaderboardProvider> LeaderboardsListBehaviour::createMultiplayerProvider() {
  return std::make_shared<PointsLeaderboardProvider>(*api_);
}
