/*
 * Answers the public leaderboard addresses with HTML pages built from the game's leaderboard, the
 * store's ghosts and the track files. A board request is parsed into checked numbers, looked up in
 * a cache of finished pages and built on a miss: rows first, then the map with either the record
 * lap or the picked laps. Anything thrown on the way ends in one wrapper that turns it into an
 * error page. Finished pages, track drawings and record drawings share one mutex, which is
 * released before slow work such as decoding or reading files.
 */
#include "web/board_pages.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "saves/base64.h"
#include "saves/ghost_file.h"
#include "saves/ghost_serializers.h"
#include "web/assets.h"
#include "web/lap_compare_view.h"

namespace Redirar::Server::Web {
namespace {

using Domain::Refusal;

constexpr std::int64_t kPageSize = 25;
// The API pages no further than this offset; neither do the pages.
constexpr std::int64_t kMaxPage = 100000000 / kPageSize;
// Only bounds the filter: an id within it that the catalogue lacks is still accepted and shown
// without code or name.
constexpr std::int64_t kMaxCountry = 100000;
// Distinct addresses (page, country) kept at once; a crawler cannot grow it further.
constexpr std::size_t kMaxCachedPages = 2048;
// Counts track and country pairs. At the limit the whole table is dropped, and drawings are made
// again on demand.
constexpr std::size_t kMaxDrawnRecords = 512;

// Decimal digits only (no sign, no spaces), within [min, max].
std::int64_t QueryNumber(const std::string& text, const char* name, std::int64_t min, std::int64_t max) {
  // Twelve digits at most always fit in 64 bits, so stoll cannot overflow. Leading zeros pass:
  // "007" reads as 7.
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
    throw Refusal(400, fmt::format("{} must be a whole number", name));
  const std::int64_t v = std::stoll(text);
  if (v < min || v > max) throw Refusal(400, fmt::format("{} must be from {} to {}", name, min, max));
  return v;
}

// Tries the ghost file format first and falls back when that throws. Bad Base64, or bytes neither
// format reads, throws to the caller, so each caller catches and carries on without the lap.
CarDataCollection DecodeGhost(const std::string& base64) {
  const Kestrix::Saves::Bytes bytes = Kestrix::Saves::DecodeBase64(base64);
  try {
    return Kestrix::Saves::GhostFileSerializer::Default().deserialize(bytes).ghost;
  } catch (const std::exception&) {
    // Ghosts of old game versions are the bare plain encoding.
    return Kestrix::Saves::CarDataCollectionSerializer().deserialize(bytes, 0);
  }
}

void SendPage(httplib::Response& res, const BoardPages::Page& page, int cache_seconds) {
  res.status = page.status;
  res.set_content(page.body, page.type);
  // Errors are held for 5 seconds at most, so a cured fault shows soon. With cache_seconds 10 a
  // 404 gets max-age=5; with 0 every page is sent as no-store.
  const int seconds = page.status == 200 ? cache_seconds : std::min(cache_seconds, 5);
  res.set_header("Cache-Control", seconds > 0 ? fmt::format("public, max-age={}", seconds) : "no-store");
  // Styles and scripts load only from this server, so inline ones in the markup would be blocked
  // by the browser. New page features have to go through the two static assets.
  res.set_header("Content-Security-Policy",
                 "default-src 'none'; style-src 'self'; script-src 'self'; connect-src 'self'; img-src 'self'; "
                 "form-action 'self'; base-uri 'none'; frame-ancestors 'none'");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
}

}  // namespace

BoardPages::BoardPages(Domain::Game& game, Store::Store& store, PageOptions options)
    : game_(game), store_(store), options_(std::move(options)) {
  // The same catalogue the game's country popup shows; without it countries show as ids.
  const auto file = options_.content / "catalogue" / "nationalities.json";
  try {
    std::ifstream in(file);
    // A stream that fails to open does not throw by itself; this sends a missing file down the
    // same path as a malformed one.
    if (!in) throw std::runtime_error("cannot read it");
    const nlohmann::json catalogue = nlohmann::json::parse(in);
    for (const auto& n : catalogue.at("nationalities")) {
      Country c{n.at("id").get<std::int64_t>(), n.value("code", std::string()), n.value("name", std::string())};
      // If an id appears twice, emplace keeps the first entry.
      countries_.emplace(c.id, c);
    }
  } catch (const std::exception& e) {
    spdlog::warn("leaderboard pages show country ids: {}: {}", file.string(), e.what());
    // Drops what was read before the failure, so the catalogue is either complete or empty.
    countries_.clear();
  }
  // Filled once here and not changed by later requests, which is why both country tables are read
  // without the mutex.
  for (const auto& [id, c] : countries_) countriesByName_.push_back(c);
  std::sort(countriesByName_.begin(), countriesByName_.end(),
            [](const Country& a, const Country& b) { return a.name < b.name; });
}

Country BoardPages::CountryOf(std::int64_t id) const {
  auto it = countries_.find(id);
  return it != countries_.end() ? it->second : Country{id, "", ""};
}

// Accepts everything below /boards/, even unknown pages, since the last route answers those with a
// 404. A path with ".." is turned down: /boards/../leaderboards/3 starts with the prefix but
// points at the API.
bool BoardPages::IsPublicPath(const std::string& path) {
  if (path == "/" || path == "/boards") return true;
  return path.rfind("/boards/", 0) == 0 && path.find("..") == std::string::npos;
}

void BoardPages::AddRoutes(httplib::Server& s, Note note) {
  // Every page goes out through here: refusals and failures become a page too.
  auto serve = [this, note](const char* route, httplib::Response& res, const std::function<Page()>& make) {
    Page page;
    try {
      page = make();
    } catch (const Refusal& r) {
      page = {r.status(), ErrorPage(r.status(), r.what())};
    } catch (const Store::StoreError& e) {
      // The detail goes to the log only; the visitor gets a fixed sentence. A Refusal's own text
      // is shown, so it must be fit for the public.
      spdlog::error("store: {}", e.what());
      page = {503, ErrorPage(503, "The leaderboards are not available right now. Please try again shortly."),
              "text/html; charset=utf-8", true};
    } catch (const std::exception& e) {
      spdlog::error("page failed: {}", e.what());
      page = {500, ErrorPage(500, "Something went wrong on our side.")};
    }
    note(route, page.store_error);
    SendPage(res, page, options_.cache_seconds);
  };
  s.Get("/", [note](const httplib::Request&, httplib::Response& res) {
    note("GET /", false);
    res.set_redirect("/boards");
  });
  s.Get("/boards", [serve, this](const httplib::Request&, httplib::Response& res) {
    serve("GET /boards", res, [&] { return Cached("list", [&] { return TrackList(); }); });
  });
  s.Get("/boards/static/board.css", [note](const httplib::Request&, httplib::Response& res) {
    note("GET /boards/static/{}", false);
    res.set_content(std::string(BoardStyleSheet()), "text/css; charset=utf-8");
    res.set_header("Cache-Control", "public, max-age=3600");
    res.set_header("X-Content-Type-Options", "nosniff");
  });
  s.Get("/boards/static/board.js", [note](const httplib::Request&, httplib::Response& res) {
    note("GET /boards/static/{}", false);
    res.set_content(std::string(BoardScript()), "text/javascript; charset=utf-8");
    res.set_header("Cache-Control", "public, max-age=3600");
    res.set_header("X-Content-Type-Options", "nosniff");
  });
  // Matches exactly one path segment. /boards/3/extra and /boards/ do not fit and fall through to
  // the last route, which must stay last because handlers are tried in the order they are added.
  s.Get(R"(/boards/([^/]+))", [serve, this](const httplib::Request& req, httplib::Response& res) {
    serve("GET /boards/{}", res, [&] {
      const std::int64_t id = QueryNumber(req.matches[1], "track", 0, 2147483647);
      const Domain::Track* track = game_.catalogue().FindTrack(id);
      if (!track) throw Refusal(404, "There is no such track.");
      std::optional<std::int64_t> country;
      // An empty country, as in ?country=, means the world board and is not an error.
      if (req.has_param("country") && !req.get_param_value("country").empty())
        country = QueryNumber(req.get_param_value("country"), "country", 0, kMaxCountry);
      std::int64_t page = 1;
      if (req.has_param("page")) page = QueryNumber(req.get_param_value("page"), "page", 1, kMaxPage);
      std::vector<std::int64_t> picks;
      for (std::size_t i = 0; i < req.get_param_value_count("lap"); ++i)
        picks.push_back(QueryNumber(req.get_param_value("lap", i), "lap", 1, kMaxPage * kPageSize));
      // Sorting and removing repeats makes lap=2&lap=1 the same page as lap=1&lap=2, and puts the
      // better rank first, which DrawPicked relies on. The limit of two is checked afterwards, so
      // lap=2&lap=2 is one pick.
      std::sort(picks.begin(), picks.end());
      picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
      if (picks.size() > 2) throw Refusal(400, "Pick one or two laps.");
      // Built from the parsed values, so different spellings of one request share an entry and
      // unknown parameters add none. Track 3, world, page 2, laps 4 and 1 give "board/3/-1/2/1/4".
      // Countries start at 0, so -1 cannot clash with one.
      std::string key = fmt::format("board/{}/{}/{}", id, country ? *country : -1, page);
      for (const std::int64_t rank : picks) key += fmt::format("/{}", rank);
      return Cached(key, [&] { return Board(*track, country, page, picks); });
    });
  });
  s.Get(R"(/boards/.*)", [serve](const httplib::Request&, httplib::Response& res) {
    serve("GET /boards/unknown", res, []() -> Page { throw Refusal(404, "There is no such page."); });
  });
}

// Builds the page without holding the mutex, because make locks it again for the drawings and
// would deadlock. Two simultaneous misses may therefore both build the page, and the later one is
// kept. A page whose make throws is not stored.
BoardPages::Page BoardPages::Cached(const std::string& key, const std::function<Page()>& make) {
  const auto now = std::chrono::steady_clock::now();
  if (options_.cache_seconds > 0) {
    std::lock_guard lock(mutex_);
    auto it = pages_.find(key);
    if (it != pages_.end() && it->second.until > now) return it->second.page;
  }
  Page page = make();
  if (options_.cache_seconds > 0 && page.status == 200) {
    std::lock_guard lock(mutex_);
    // Expired pages go first; if the table is still full of live ones, all of them go.
    if (pages_.size() >= kMaxCachedPages) std::erase_if(pages_, [&](const auto& e) { return e.second.until <= now; });
    if (pages_.size() >= kMaxCachedPages) pages_.clear();
    pages_[key] = {now + std::chrono::seconds(options_.cache_seconds), page};
  }
  return page;
}

// The offset counts from 0, while the ranks come from the reply itself. A row lacking a field
// throws and ends as a 500 page.
std::vector<BoardRow> BoardPages::Rows(std::int64_t track, std::optional<std::int64_t> country, std::int64_t offset,
                                       std::int64_t limit) {
  // The API's own leaderboard, so the pages rank exactly as the game does.
  Domain::Reply reply = game_.Leaderboard(track, offset, limit, country);
  std::vector<BoardRow> rows;
  for (const auto& r : reply.body)
    rows.push_back({r.at("rank").get<std::int64_t>(), r.at("player").get<std::string>(),
                    CountryOf(r.at("country").get<std::int64_t>()), r.at("time").get<std::int64_t>()});
  return rows;
}

BoardPages::Page BoardPages::TrackList() {
  std::vector<TrackSummary> tracks;
  for (const Domain::Track& t : game_.catalogue().tracks()) {
    TrackSummary s;
    s.id = t.id;
    s.name = t.name;
    if (const auto* d = game_.catalogue().FindDifficulty(t.difficultyId)) s.difficulty = d->name;
    // One leaderboard read per track, which is why the finished list is cached as a whole.
    auto first = Rows(t.id, std::nullopt, 0, 1);
    if (!first.empty()) s.record = first.front();
    if (auto map = MapOf(t)) s.thumbnail = map->Thumbnail(t.name);
    tracks.push_back(std::move(s));
  }
  return {200, TrackListPage(tracks, options_.cache_seconds)};
}

BoardPages::Page BoardPages::Board(const Domain::Track& track, std::optional<std::int64_t> country,
                                   std::int64_t page, const std::vector<std::int64_t>& picks) {
  TrackBoard b;
  b.id = track.id;
  b.name = track.name;
  if (const auto* d = game_.catalogue().FindDifficulty(track.difficultyId)) b.difficulty = d->name;
  b.trophies = track.trophyTimes;
  if (country) b.country = CountryOf(*country);
  b.countries = countriesByName_;
  b.page = page;
  b.page_size = kPageSize;
  // One row past the page tells whether there is a next one.
  b.rows = Rows(track.id, country, (page - 1) * kPageSize, kPageSize + 1);
  if (static_cast<std::int64_t>(b.rows.size()) > kPageSize) {
    b.has_next = true;
    b.rows.pop_back();
  }
  // Page 1 already holds the leader; later pages need a read of their own. With a country set,
  // this is the leader of that country.
  if (page == 1) {
    if (!b.rows.empty()) b.leader = b.rows.front();
  } else {
    auto first = Rows(track.id, country, 0, 1);
    if (!first.empty()) b.leader = first.front();
  }
  if (picks.empty())
    DrawRecord(track, country, b);
  else
    DrawPicked(track, country, picks, b);
  return {200, TrackBoardPage(b, options_.cache_seconds)};
}

// The file is read without the lock, so two threads may load the same track; emplace keeps the
// first result and both return it. A failure is stored too, so a file added or mended later is not
// picked up until the server restarts.
BoardPages::Drawing BoardPages::DrawingOf(const Domain::Track& track) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = maps_.find(track.id); it != maps_.end()) return it->second;
  }
  Drawing drawing;
  const auto file = options_.content / "tracks" / (track.scene + ".json");
  try {
    drawing.track = Redirar::LoadTrack(file);
    drawing.map = std::make_shared<const TrackMap>(*drawing.track);
  } catch (const std::exception& e) {
    spdlog::warn("no map for track {}: {}", track.id, e.what());
    // The geometry may have loaded before the map failed. Clearing both keeps them null together,
    // so testing the map is enough before using the track.
    drawing = {};
  }
  std::lock_guard lock(mutex_);
  return maps_.emplace(track.id, drawing).first->second;
}

void BoardPages::DrawRecord(const Domain::Track& track, std::optional<std::int64_t> country, TrackBoard& b) {
  auto map = MapOf(track);
  if (!map) return;
  std::optional<Store::BestTime> best;
  store_.Read([&](Store::StoreTx& tx) { best = country ? tx.NationalBest(track.id, *country) : tx.WorldBest(track.id); });
  const std::string label = fmt::format("Map of {}{}", track.name, best && !best->ghost.empty() ? " with the record lap" : "");
  // No time yet, or a record without a ghost: the road alone is drawn, and nothing goes into
  // records_.
  if (!best || best->ghost.empty()) {
    b.map = map->Svg(nullptr, label);
    return;
  }
  const std::pair key{track.id, country ? *country : -1};
  {
    std::lock_guard lock(mutex_);
    // The stored drawing counts only while its seq matches the current record. A new record misses
    // here and replaces the entry below.
    if (auto it = records_.find(key); it != records_.end() && it->second.seq == best->seq) {
      b.map = it->second.svg;
      b.speeds = it->second.speeds;
      return;
    }
  }
  DrawnRecord drawn;
  drawn.seq = best->seq;
  try {
    const CarDataCollection ghost = DecodeGhost(best->ghost);
    drawn.svg = map->Svg(&ghost, label);
    drawn.speeds = map->RangeOf(ghost);
  } catch (const std::exception& e) {
    spdlog::warn("the record ghost of track {} does not read: {}", track.id, e.what());
    // The plain map is stored under the same seq, so an unreadable ghost is not decoded again for
    // each page, only once the record changes or the table is cleared.
    drawn.svg = map->Svg(nullptr, fmt::format("Map of {}", track.name));
  }
  b.map = drawn.svg;
  b.speeds = drawn.speeds;
  std::lock_guard lock(mutex_);
  if (records_.size() >= kMaxDrawnRecords) records_.clear();
  records_[key] = std::move(drawn);
}

}  // namespace Redirar::Server::Web

namespace Redirar::Server::Web {

// Fills the board with one or two picked laps. Expects one or two distinct ranks in ascending
// order, as the route prepares them; laps, ghosts and b.picked all keep that order.
void BoardPages::DrawPicked(const Domain::Track& track, std::optional<std::int64_t> country,
                            const std::vector<std::int64_t>& picks, TrackBoard& b) {
  struct Lap {
    Store::BestTime time;
    std::string nickname;
  };
  std::vector<Lap> laps;
  // Each row and its nickname from one read, so a lap is named by who drove it.
  store_.Read([&](Store::StoreTx& tx) {
    // Starting empty keeps the laps from doubling should the store run this callback again.
    laps.clear();
    for (const std::int64_t rank : picks) {
      // Ranks count from 1 and the store's positions from 0, so rank 1 is position 0. With a
      // country set, the rank is the one within that country.
      auto t = tx.TimeAt(track.id, country, rank - 1);
      if (!t) throw Refusal(404, fmt::format("There is no lap at rank {} on this board.", rank));
      auto u = tx.UserById(t->user);
      laps.push_back({*t, u ? u->nickname : std::string()});
    }
  });
  std::vector<std::optional<CarDataCollection>> ghosts;
  for (std::size_t i = 0; i < laps.size(); ++i) {
    TrackBoard::PickedLap p;
    p.row = {picks[i], laps[i].nickname, CountryOf(laps[i].time.country), laps[i].time.time_ms};
    std::optional<CarDataCollection> ghost;
    if (!laps[i].time.ghost.empty()) {
      // An unreadable ghost is treated as a missing one: the lap keeps its row, and the page is
      // still built.
      try {
        ghost = DecodeGhost(laps[i].time.ghost);
      } catch (const std::exception& e) {
        spdlog::warn("the ghost at rank {} of track {} does not read: {}", picks[i], track.id, e.what());
      }
    }
    p.has_ghost = ghost.has_value();
    ghosts.push_back(std::move(ghost));
    b.picked.push_back(std::move(p));
  }
  // The comparison needs the geometry as well as the map, so both are taken together. Without them
  // the picked rows stay, with no map or comparison.
  const Drawing drawing = DrawingOf(track);
  if (!drawing.map) return;
  const std::string& name = track.name;
  if (b.picked.size() == 1) {
    const auto& ghost = ghosts.front();
    b.map = drawing.map->Svg(ghost ? &*ghost : nullptr,
                             fmt::format("Map of {} with the lap of {}", name, b.picked.front().row.nickname));
    if (ghost) b.picked.front().speeds = drawing.map->RangeOf(*ghost);
    return;
  }
  // Picks are in rank order: the first is the faster lap, the one the other is measured against.
  if (!ghosts[0] || !ghosts[1]) {
    // Draws whichever lap has a ghost, or the bare road when neither has.
    b.map = drawing.map->Svg(ghosts[0] ? &*ghosts[0] : ghosts[1] ? &*ghosts[1] : nullptr, fmt::format("Map of {}", name));
    b.compare_note = "Both laps need a ghost to be compared.";
    return;
  }
  // The slower lap comes first and the faster one second as the reference; PairSvg and CompareLaps
  // below take the same order. For picks 1 and 4, rank 4 is measured against rank 1.
  const ComparedLaps names{b.picked[1].row.nickname, b.picked[0].row.nickname};
  b.map = drawing.map->PairSvg(*ghosts[1], *ghosts[0],
                               fmt::format("Map of {} with the laps of {} and {}", name, names.reference, names.lap));
  // Only invalid_argument becomes a note, with its text shown on the page beside the map already
  // drawn. Any other exception fails the whole page.
  try {
    b.comparison = ComparisonPanel(CompareLaps(*ghosts[1], *ghosts[0], *drawing.track), names);
  } catch (const std::invalid_argument& e) {
    b.compare_note = fmt::format("These laps cannot be compared: {}", e.what());
  }
}

}  // namespace Redirar::Server::Web
