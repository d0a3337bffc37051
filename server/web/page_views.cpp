/*
 * Writes whole HTML pages for the track list, one track's board and an error, from structs that
 * already hold the values to show. Each page function builds its main part as a string and hands
 * it to Layout, which adds the shared head, header and footer. A board page joins the map panel,
 * the table panel and a finished comparison, and its country and page links come from BoardPath.
 * Names and notes are escaped where they are written, but maps, thumbnails and the comparison are
 * inserted as markup, so those fields must hold finished HTML.
 */
#include "web/page_views.h"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>

#include "model/track_time.h"
#include "web/html.h"

namespace Redirar::Server::Web {
namespace {

std::string TimeText(std::int64_t ms) { return TrackTime::createFromMilliseconds(ms).ToString(); }

// Escapes the title but inserts `main` untouched, so callers pass a plain title and finished
// markup. The template is a format string: a literal brace added to it has to be doubled.
std::string Layout(const std::string& title, const std::string& main, int refresh_seconds) {
  // Three cases share one number: 30 announces a refresh every 30 seconds, 0 says the times are
  // live, and a negative value leaves the sentence out, as the error page does with -1.
  std::string refreshed = refresh_seconds > 0    ? fmt::format("Times are refreshed every {} seconds.", refresh_seconds)
                         : refresh_seconds == 0 ? std::string("Times are live.")
                                                : std::string();
  return fmt::format(R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{} · Redirar leaderboards</title>
<link rel="stylesheet" href="/boards/static/board.css">
<script src="/boards/static/board.js" defer></script>
</head>
<body>
<header class="top"><a class="brand" href="/boards"><span class="mark"></span>Redirar <em>Leaderboards</em></a></header>
<main>
{}
</main>
<footer>Best times raced on the Redirar game server. {}</footer>
</body>
</html>
)",
                     EscapeHtml(title), main, refreshed);
}

// Falls back to the numeric id when there is no code. Both this and CountryName return escaped
// text, so callers must not escape it again.
std::string CountryLabel(const Country& c) { return c.code.empty() ? std::to_string(c.id) : EscapeHtml(c.code); }
std::string CountryName(const Country& c) {
  return c.name.empty() ? fmt::format("Country {}", c.id) : EscapeHtml(c.name);
}

// Links to page 1 because a page number of the current board means nothing on another country's
// board.
std::string CountryBadge(std::int64_t track, const Country& c) {
  return fmt::format(R"(<a class="country" data-board href="{}" title="{} leaderboard">{}</a>)",
                     BoardPath(track, c.id, 1), CountryName(c), CountryLabel(c));
}

std::string TrophyList(const Domain::TrophyTimes& t) {
  std::string out = R"(<ul class="trophies">)";
  // The first entry names std::tuple so that the element type can be deduced; the others can then
  // be plain braces.
  for (auto [name, css, seconds] : {std::tuple{"Platinum", "platinum", t.platinum}, {"Gold", "gold", t.gold},
                                    {"Silver", "silver", t.silver}, {"Bronze", "bronze", t.bronze}})
    fmt::format_to(std::back_inserter(out), R"(<li class="{}"><span>{}</span> {}</li>)", css, name,
                   TrackTime(seconds).ToString());
  out += "</ul>";
  return out;
}

// `swatch` is inserted as markup, and is empty when a single lap needs no colour key. The nickname
// is escaped here.
std::string PickedHolder(const TrackBoard::PickedLap& p, const char* swatch) {
  return fmt::format(R"(<p class="record-holder">{}<span class="rank">{}.</span> <span class="nick">{}</span> )"
                     R"(<span class="time">{}</span>{}</p>)",
                     swatch, p.row.rank, EscapeHtml(p.row.nickname), TimeText(p.row.time_ms),
                     p.has_ghost ? "" : R"( <span class="no-ghost">raced without a ghost</span>)");
}

// The map with the laps the visitor picked instead of the record.
std::string PickedMapPanel(const TrackBoard& b) {
  // Needs at least one pick, which MapPanel checks before calling. One pick shows its speed range;
  // otherwise the first two entries are shown as a pair, so a second one must exist.
  std::string out = R"(<section class="panel map-panel" id="map">)";
  fmt::format_to(std::back_inserter(out), "<h2>{}</h2>{}", b.picked.size() == 1 ? "Picked lap" : "Picked laps",
                 b.map.empty() ? R"(<p class="empty">No map of this track is available.</p>)" : b.map);
  out += R"(<div class="legend">)";
  if (b.picked.size() == 1) {
    const auto& p = b.picked.front();
    out += PickedHolder(p, "");
    // A lap without speeds just gets no colour ramp; the holder line above already tells when
    // there is no ghost.
    if (p.speeds)
      fmt::format_to(std::back_inserter(out),
                     R"(<p class="speeds"><span>{} km/h</span><span class="ramp"></span><span>{} km/h</span></p>)",
                     p.speeds->slow, p.speeds->fast);
  } else {
    // The faster lap is the reference, drawn and charted in its colour.
    out += PickedHolder(b.picked[0], R"(<span class="swatch reference"></span>)");
    out += PickedHolder(b.picked[1], R"(<span class="swatch lap"></span>)");
  }
  // The note is plain text, unlike the map, and is escaped here.
  if (!b.compare_note.empty()) fmt::format_to(std::back_inserter(out), R"(<p class="note">{}</p>)", EscapeHtml(b.compare_note));
  // The link keeps the country and page but carries no picks, which is what brings the record lap
  // back.
  fmt::format_to(std::back_inserter(out), R"(<p class="clear"><a href="{}">Show the record lap</a></p>)",
                 BoardPath(b.id, b.country ? std::optional(b.country->id) : std::nullopt, b.page));
  return out + "</div></section>";
}

// Picks take precedence over the record. After that a missing map decides first, so the record
// holder is not named here without a map; then a missing leader leaves the bare map.
std::string MapPanel(const TrackBoard& b) {
  if (!b.picked.empty()) return PickedMapPanel(b);
  std::string out = R"(<section class="panel map-panel" id="map">)";
  const char* whose = b.country ? "National record lap" : "Record lap";
  if (b.map.empty()) {
    out += R"(<h2>Track map</h2><p class="empty">No map of this track is available.</p>)";
  } else if (!b.leader) {
    fmt::format_to(std::back_inserter(out), R"(<h2>Track map</h2>{}<p class="legend">No record lap yet.</p>)", b.map);
  } else {
    fmt::format_to(std::back_inserter(out), R"(<h2>{}</h2>{}<div class="legend">)", whose, b.map);
    fmt::format_to(std::back_inserter(out), R"(<p class="record-holder"><span class="nick">{}</span> )"
                                            R"(<span class="time">{}</span></p>)",
                   EscapeHtml(b.leader->nickname), TimeText(b.leader->time_ms));
    // The speed range doubles as the sign of a ghost: without it the panel says that the record
    // was raced without one.
    if (b.speeds)
      fmt::format_to(std::back_inserter(out),
                     R"(<p class="speeds"><span>{} km/h</span><span class="ramp"></span><span>{} km/h</span></p>)",
                     b.speeds->slow, b.speeds->fast);
    else
      out += R"(<p class="speeds">This record was raced without a ghost.</p>)";
    out += "</div>";
  }
  out += "</section>";
  return out;
}

// Builds the heading with its country filter, then the table or a message, then the pager. The
// filter and the picks are two separate forms, since HTML does not allow one form inside another.
std::string BoardPanel(const TrackBoard& b) {
  std::string out = R"(<section class="panel board-panel" id="board">)";
  // CountryName has already escaped its text, so the heading goes in as it is.
  std::string heading = b.country ? CountryName(*b.country) + " leaderboard" : "World leaderboard";
  fmt::format_to(std::back_inserter(out), R"(<div class="board-head"><h2>{}</h2>)", heading);
  fmt::format_to(std::back_inserter(out),
                 R"(<form class="filter" method="get" action="/boards/{}" data-board><label for="country">Country</label>)",
                 b.id);
  // Without a list of countries the visitor types an id; with one, the current country is
  // preselected. Both fields are called `country`, so the address has the same shape either way.
  // The World option sends an empty value.
  if (b.countries.empty()) {
    fmt::format_to(std::back_inserter(out),
                   R"(<input id="country" name="country" type="number" min="0" max="100000" inputmode="numeric" )"
                   R"(placeholder="id" value="{}">)",
                   b.country ? std::to_string(b.country->id) : "");
  } else {
    out += R"(<select id="country" name="country"><option value="">World</option>)";
    for (const Country& c : b.countries)
      fmt::format_to(std::back_inserter(out), R"(<option value="{}"{}>{}</option>)", c.id,
                     b.country && b.country->id == c.id ? " selected" : "", CountryName(c));
    out += "</select>";
  }
  out += R"(<button type="submit">Show</button>)";
  // The way back to the world board is offered only while a country is filtered, and starts at
  // page 1.
  if (b.country)
    fmt::format_to(std::back_inserter(out), R"(<a class="world" data-board href="{}">World</a>)",
                   BoardPath(b.id, std::nullopt, 1));
  out += "</form></div>";
  // An empty page past the first means the visitor went beyond the last rank, while an empty first
  // page means the board has no times.
  if (b.rows.empty()) {
    out += b.page > 1 ? R"(<p class="empty">There are no ranks on this page.</p>)"
                      : R"(<p class="empty">No times on this board yet. Race this track and set the first one.</p>)";
  } else {
    // The picks are a plain form: its address is the link to share, with or without script.
    fmt::format_to(std::back_inserter(out), R"(<form class="pick" method="get" action="/boards/{}">)", b.id);
    // Submitting a GET form builds the query from its fields alone, so country and page travel as
    // hidden inputs. Without them, picking laps on page 2 of a national board would lead to page 1
    // of the world board.
    if (b.country) fmt::format_to(std::back_inserter(out), R"(<input type="hidden" name="country" value="{}">)", b.country->id);
    if (b.page > 1) fmt::format_to(std::back_inserter(out), R"(<input type="hidden" name="page" value="{}">)", b.page);
    out += R"(<table class="board"><thead><tr><th class="pick">Lap</th><th class="rank">#</th><th>Player</th>)"
           R"(<th>Country</th><th class="time">Time</th><th class="gap">Gap</th></tr></thead><tbody>)";
    for (const BoardRow& r : b.rows) {
      // Measured against the board's leader, not the first row shown, so later pages keep the same
      // base. The subtraction is done in whole milliseconds before the change to float: 84000
      // against 83456 gives 544, then 0.544 s. The leader and rows with an equal time get an empty
      // cell.
      std::string gap = b.leader && r.time_ms > b.leader->time_ms
                            ? FormatTimeDifference("+", static_cast<float>(r.time_ms - b.leader->time_ms) / 1000.0f)
                            : std::string();
      // A row and a pick are matched by rank, the same number the checkbox sends as `lap`. This
      // keeps the boxes ticked after the page reloads.
      const bool picked = std::any_of(b.picked.begin(), b.picked.end(),
                                      [&](const TrackBoard::PickedLap& p) { return p.row.rank == r.rank; });
      // The first three ranks get a class of their own. Rank 2, when picked, ends up with "podium
      // p2 picked"; rank 8, not picked, has no class attribute at all.
      std::string classes = r.rank <= 3 ? fmt::format("podium p{}", r.rank) : "";
      if (picked) classes += classes.empty() ? "picked" : " picked";
      fmt::format_to(std::back_inserter(out),
                     R"(<tr{}><td class="pick"><input type="checkbox" name="lap" value="{}" )"
                     R"(aria-label="Pick the lap of rank {}"{}></td><td class="rank">{}</td><td class="player">{}</td>)"
                     R"(<td class="nation">{}</td><td class="time">{}</td><td class="gap">{}</td></tr>)",
                     classes.empty() ? "" : fmt::format(R"( class="{}")", classes), r.rank, r.rank,
                     picked ? " checked" : "", r.rank, EscapeHtml(r.nickname), CountryBadge(b.id, r.country),
                     TimeText(r.time_ms), gap);
    }
    out += R"(</tbody></table><p class="pick-bar"><button type="submit">Show picked laps</button> )"
           R"(<span class="hint">Pick one lap for its line on the map, or two to compare them.</span></p></form>)";
  }
  // Pages count from 1. Page 3 at 50 rows a page starts at rank 101, and with 20 rows on it the
  // pager reads 101 to 120.
  const std::int64_t first = (b.page - 1) * b.page_size + 1;
  const std::optional<std::int64_t> countryId = b.country ? std::optional(b.country->id) : std::nullopt;
  // A board that fits on one page needs no pager.
  if (b.page == 1 && !b.has_next) return out + "</section>";
  out += R"(<nav class="pager">)";
  // At either end a plain span takes the place of the link, so the pager keeps its three parts on
  // every page.
  if (b.page > 1)
    fmt::format_to(std::back_inserter(out), R"(<a rel="prev" data-board href="{}">&larr; Previous</a>)",
                   BoardPath(b.id, countryId, b.page - 1));
  else
    out += R"(<span class="off">&larr; Previous</span>)";
  // An empty page has no ranks to name; the formula below would give a last rank smaller than the
  // first.
  if (b.rows.empty())
    fmt::format_to(std::back_inserter(out), R"(<span class="where">Page {}</span>)", b.page);
  else
    fmt::format_to(std::back_inserter(out), R"(<span class="where">Page {} &middot; ranks {}&ndash;{}</span>)", b.page,
                   first, first + static_cast<std::int64_t>(b.rows.size()) - 1);
  // `has_next` comes with the board, because a full page alone does not tell whether more rows
  // follow.
  if (b.has_next)
    fmt::format_to(std::back_inserter(out), R"(<a rel="next" data-board href="{}">Next &rarr;</a>)",
                   BoardPath(b.id, countryId, b.page + 1));
  else
    out += R"(<span class="off">Next &rarr;</span>)";
  out += "</nav></section>";
  return out;
}

}  // namespace

// Gives one address to each view by leaving out defaults: track 7 on page 1 is /boards/7, and with
// country 49 on page 2 it is /boards/7?country=49&amp;page=2.
std::string BoardPath(std::int64_t track, std::optional<std::int64_t> country, std::int64_t page) {
  std::string path = fmt::format("/boards/{}", track);
  std::string query;
  // Tests whether a country is set, not its value, so id 0 still counts as a filter.
  if (country) query += fmt::format("country={}", *country);
  // The separator is written as a character reference because the result goes straight into href
  // attributes. Code that needs the raw address, such as a redirect header, cannot use this string
  // unchanged.
  if (page > 1) query += fmt::format("{}page={}", query.empty() ? "" : "&amp;", page);
  return query.empty() ? path : path + "?" + query;
}

std::string TrackListPage(const std::vector<TrackSummary>& tracks, int refresh_seconds) {
  std::string main = R"(<h1>Tracks</h1><p class="lead">The fastest lap of every track. Open a track for its )"
                     R"(whole leaderboard and the record lap on the map.</p><ul class="tracks">)";
  for (const TrackSummary& t : tracks) {
    fmt::format_to(std::back_inserter(main), R"(<li class="card" data-track="{}"><a href="/boards/{}">)", t.id, t.id);
    // The thumbnail is finished markup and is inserted without escaping; a track without one
    // starts with its text.
    if (!t.thumbnail.empty()) main += t.thumbnail;
    fmt::format_to(std::back_inserter(main), R"(<div class="card-body"><h2>{}</h2><p class="difficulty">{}</p>)",
                   EscapeHtml(t.name), EscapeHtml(t.difficulty));
    // The whole card is one link, so the country is a plain span here instead of CountryBadge,
    // whose own link may not stand inside another.
    if (t.record)
      fmt::format_to(std::back_inserter(main),
                     R"(<p class="holder"><span class="time">{}</span> <span class="nick">{}</span> )"
                     R"(<span class="country" title="{}">{}</span></p>)",
                     TimeText(t.record->time_ms), EscapeHtml(t.record->nickname), CountryName(t.record->country),
                     CountryLabel(t.record->country));
    else
      main += R"(<p class="holder none">No times yet</p>)";
    main += "</div></a></li>";
  }
  main += "</ul>";
  return Layout("Tracks", main, refresh_seconds);
}

std::string TrackBoardPage(const TrackBoard& b, int refresh_seconds) {
  std::string main = fmt::format(R"(<nav class="crumbs"><a href="/boards">All tracks</a> <span>/</span> {}</nav>)",
                                 EscapeHtml(b.name));
  fmt::format_to(std::back_inserter(main), R"(<div class="title"><h1>{}</h1><span class="difficulty">{}</span>{}</div>)",
                 EscapeHtml(b.name), EscapeHtml(b.difficulty), TrophyList(b.trophies));
  // The comparison is appended below the two panels as finished HTML; an empty string adds
  // nothing.
  main += R"(<div class="layout">)" + MapPanel(b) + BoardPanel(b) + "</div>" + b.comparison;
  // Passes the raw name, since Layout escapes the title itself. Escaping it here too would show "A
  // &amp; B" in the browser tab for a track called "A & B".
  return Layout(b.name, main, refresh_seconds);
}

// The message is plain text and escaped here. The status is only printed on the page and in the
// title; sending it as the response code is up to the caller.
std::string ErrorPage(int status, const std::string& message) {
  std::string main = fmt::format(R"(<section class="panel error"><h1>{}</h1><p>{}</p>)"
                                 R"(<p><a href="/boards">All tracks</a></p></section>)",
                                 status, EscapeHtml(message));
  return Layout(fmt::format("Error {}", status), main, -1);
}

}  // namespace Redirar::Server::Web
