// The public, read-only leaderboard pages: the track list with each track's record
// holder at /boards, and each track's board at /boards/{track}?country={id}&page={n}
// with the map of the record lap. `&lap={rank}` once or twice picks rows of that board:
// one lap's line on the map, or two laps drawn and compared. Anyone may read them, so they show only what a
// player made public by racing (nickname, country, times, the record's ghost) and
// never an id of a device, an account or the games service.
//
// Rows come from the same leaderboard rule the game's API answers with, so a page and
// the game agree on every rank. Pages are kept for `cache_seconds` per address in
// this process and marked cacheable as long; the track maps are drawn once per track
// and the record's line once per record.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "domain/game.h"
#include "web/page_views.h"
#include "web/track_map.h"

namespace Redirar::Server::Web {

struct PageOptions {
  std::filesystem::path content;  // holds tracks/<scene>.json and catalogue/nationalities.json
  int cache_seconds = 10;
};

class BoardPages {
 public:
  BoardPages(Domain::Game& game, Store::Store& store, PageOptions options);

  // The paths these pages answer, which need none of the game's credentials.
  static bool IsPublicPath(const std::string& path);

  // Told once per page request, before the reply goes out: the route (for the log line
  // and the metrics) and whether the store failed.
  using Note = std::function<void(const char* route, bool store_error)>;
  void AddRoutes(httplib::Server& server, Note note);

  struct Page {
    int status = 200;
    std::string body;
    const char* type = "text/html; charset=utf-8";
    bool store_error = false;
  };

 private:
  Page TrackList();
  Page Board(const Domain::Track& track, std::optional<std::int64_t> country, std::int64_t page,
             const std::vector<std::int64_t>& picks);
  // A track's geometry and its map, read and drawn on first use; both null when its
  // file is missing or bad.
  struct Drawing {
    std::shared_ptr<const Redirar::Track> track;
    std::shared_ptr<const TrackMap> map;
  };
  Drawing DrawingOf(const Domain::Track& track);
  std::shared_ptr<const TrackMap> MapOf(const Domain::Track& track) { return DrawingOf(track).map; }
  // The map with the laps at these ranks of the board, and two of them compared.
  void DrawPicked(const Domain::Track& track, std::optional<std::int64_t> country,
                  const std::vector<std::int64_t>& picks, TrackBoard& board);
  // The map with this board's record lap on it.
  void DrawRecord(const Domain::Track& track, std::optional<std::int64_t> country, TrackBoard& board);
  std::vector<BoardRow> Rows(std::int64_t track, std::optional<std::int64_t> country, std::int64_t offset,
                             std::int64_t limit);
  Page Cached(const std::string& key, const std::function<Page()>& make);
  Country CountryOf(std::int64_t id) const;

  Domain::Game& game_;
  Store::Store& store_;
  PageOptions options_;
  std::map<std::int64_t, Country> countries_;  // the game's nationality catalogue, read once
  std::vector<Country> countriesByName_;

  std::mutex mutex_;  // guards the tables below
  std::map<std::int64_t, Drawing> maps_;
  struct DrawnRecord {
    std::int64_t seq = 0;
    std::string svg;
    std::optional<TrackMap::SpeedRange> speeds;
  };
  std::map<std::pair<std::int64_t, std::int64_t>, DrawnRecord> records_;  // by track and country (-1: world)
  struct CachedPage {
    std::chrono::steady_clock::time_point until;
    Page page;
  };
  std::map<std::string, CachedPage> pages_;
};

}  // namespace Redirar::Server::Web
