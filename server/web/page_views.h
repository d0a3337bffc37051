// The HTML of the public leaderboard pages, written from plain values: what a page
// shows is decided before it is written, and every text that came from outside goes
// through EscapeHtml here. The pages carry no inline script or style, so the content
// security policy can forbid both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/catalogue.h"
#include "web/track_map.h"

namespace Redirar::Server::Web {

// A country as the game's nationality catalogue names it; code and name are empty
// for an id the catalogue lacks.
struct Country {
  std::int64_t id = 0;
  std::string code;
  std::string name;
};

// One leaderboard row: only what racing made public.
struct BoardRow {
  std::int64_t rank = 0;
  std::string nickname;
  Country country;
  std::int64_t time_ms = 0;
};

struct TrackSummary {
  std::int64_t id = 0;
  std::string name;
  std::string difficulty;
  std::optional<BoardRow> record;
  std::string thumbnail;  // SVG, empty without a map
};

struct TrackBoard {
  std::int64_t id = 0;
  std::string name;
  std::string difficulty;
  Domain::TrophyTimes trophies;
  std::optional<Country> country;  // the national board of this country; none: the world
  std::vector<Country> countries;  // the filter's choices, by name; empty: a number field
  std::int64_t page = 1;               // 1-based
  std::int64_t page_size = 25;
  bool has_next = false;
  std::vector<BoardRow> rows;
  std::optional<BoardRow> leader;  // rank 1 of this board, for the gaps
  std::string map;                 // SVG, empty without a map
  std::optional<TrackMap::SpeedRange> speeds;  // of the record lap on the map
  // Laps the visitor picked on the board, by rank; the map shows them instead of the
  // record, and two of them are compared.
  struct PickedLap {
    BoardRow row;
    bool has_ghost = false;
    std::optional<TrackMap::SpeedRange> speeds;
  };
  std::vector<PickedLap> picked;
  std::string comparison;  // HTML of the comparison panel; empty unless two laps compare
  std::string compare_note;  // plain text: why two picked laps are not compared
};

std::string TrackListPage(const std::vector<TrackSummary>& tracks, int refresh_seconds);
std::string TrackBoardPage(const TrackBoard& board, int refresh_seconds);
std::string ErrorPage(int status, const std::string& message);

// The board's address with these choices, as links and the script use it.
std::string BoardPath(std::int64_t track, std::optional<std::int64_t> country, std::int64_t page);

}  // namespace Redirar::Server::Web
