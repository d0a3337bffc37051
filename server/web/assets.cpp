/*
 * Carries the style sheet and the script of the leaderboard pages inside the binary, as raw string
 * literals handed out as views. The two halves meet in the page markup: the script finds its
 * targets through the ids board and map and the data-board attribute, and the sheet styles the
 * same board by id and class. While a new page is being fetched the script puts the class loading
 * on the board, and the sheet's #board.loading rule dims it. Renaming an id, class or attribute
 * therefore has to be done in the markup, the sheet and the script together.
 */
#include "web/assets.h"

namespace Redirar::Server::Web {

// The view points into a string literal, which lives as long as the program, so a caller may keep
// it without copying and nothing has to be freed. Its length is found by scanning to the
// terminating zero, so a zero byte inside the text would cut the sheet short there. The literal
// ends only at a closing parenthesis followed by css and a quote; that is why the quoted font name
// and the parentheses of rgba() and var() need no escaping, and why that exact sequence must not
// appear within the rules.
std::string_view BoardStyleSheet() {
  // Order matters where selectors weigh the same, since the later rule wins. The 980px media block
  // adds no weight, so it has to follow the plain .layout and .trophies rules it overrides, and
  // the second .filter .world rule has to follow the one shared with the buttons. The card grid
  // fits as many columns of at least 260px as it can: at the full 1320px, less 28px padding on
  // either side, 1264px remain, which holds four columns of 304px with 16px gaps. In .layout,
  // minmax(0, ...) lets a column shrink below its content's natural width, so wide content cannot
  // stretch the grid.
  return R"css(:root {
  color-scheme: dark;
  --bg: #0d1218; --panel: #151d28; --line: #243042; --row: #1c2634;
  --text: #e8edf3; --muted: #8d9bad; --accent: #ff5b36;
  --platinum: #9fe6ff; --gold: #f5c542; --silver: #cfd6e0; --bronze: #d68b50;
}
* { box-sizing: border-box; }
html { background: var(--bg); }
body {
  margin: 0; min-height: 100vh; color: var(--text);
  font: 15px/1.45 system-ui, "DejaVu Sans", sans-serif;
  background: radial-gradient(1100px 520px at 8% -12%, #1e2c3f 0%, transparent 62%), var(--bg);
}
a { color: inherit; }
a:focus-visible, button:focus-visible, input:focus-visible { outline: 2px solid var(--accent); outline-offset: 2px; }
header.top { padding: 14px 28px; border-bottom: 1px solid var(--line); background: rgba(8, 12, 18, 0.6); }
.brand {
  display: inline-flex; align-items: center; gap: 10px; text-decoration: none;
  font-weight: 800; font-size: 18px; letter-spacing: 0.06em; text-transform: uppercase;
}
.brand em { font-style: normal; font-weight: 400; letter-spacing: 0; text-transform: none; color: var(--muted); }
.brand .mark {
  width: 22px; height: 22px; border-radius: 4px; border: 1px solid #3a4556;
  background: repeating-conic-gradient(#f4f4f4 0 25%, #15191f 0 50%) 0 0 / 11px 11px;
}
main { max-width: 1320px; margin: 0 auto; padding: 22px 28px 6px; }
h1 { font-size: 30px; line-height: 1.15; margin: 0; letter-spacing: -0.01em; }
.lead { color: var(--muted); margin: 6px 0 22px; }
.difficulty { color: var(--muted); font-size: 12px; font-weight: 600; text-transform: uppercase; letter-spacing: 0.1em; }

.tracks { list-style: none; margin: 0; padding: 0; display: grid; gap: 16px;
  grid-template-columns: repeat(auto-fill, minmax(260px, 1fr)); }
.card a { display: block; height: 100%; text-decoration: none; background: var(--panel);
  border: 1px solid var(--line); border-radius: 12px; overflow: hidden; transition: border-color 0.15s, transform 0.15s; }
.card a:hover, .card a:focus-visible { border-color: var(--accent); transform: translateY(-2px); }
.track-thumb { display: block; width: 100%; height: 150px; padding: 14px; background: #101822; }
.card-body { padding: 12px 16px 14px; }
.card-body h2 { font-size: 18px; margin: 0; }
.card-body .difficulty { margin: 2px 0 10px; }
.holder { margin: 0; display: flex; flex-wrap: wrap; align-items: baseline; gap: 8px; }
.holder .time { font-weight: 700; font-size: 17px; color: var(--gold); font-variant-numeric: tabular-nums; }
.holder .nick { font-weight: 600; overflow-wrap: anywhere; }
.holder.none { color: var(--muted); }
.country { display: inline-block; min-width: 2.3em; padding: 1px 6px; border-radius: 6px; text-align: center;
  background: #22324a; color: #cfe0f5; font-size: 12px; font-weight: 600; text-decoration: none; }
a.country:hover { background: var(--accent); color: #fff; }

.crumbs { color: var(--muted); font-size: 14px; margin-bottom: 8px; }
.crumbs a { text-decoration: none; }
.crumbs a:hover { color: var(--text); text-decoration: underline; }
.title { display: flex; flex-wrap: wrap; align-items: baseline; gap: 10px 16px; margin-bottom: 18px; }
.trophies { list-style: none; display: flex; flex-wrap: wrap; gap: 8px; margin: 0 0 0 auto; padding: 0; }
.trophies li { padding: 3px 11px; border: 1px solid var(--line); border-radius: 999px; background: var(--panel);
  font-size: 13px; font-variant-numeric: tabular-nums; }
.trophies span { font-weight: 700; margin-right: 3px; }
.trophies .platinum span { color: var(--platinum); }
.trophies .gold span { color: var(--gold); }
.trophies .silver span { color: var(--silver); }
.trophies .bronze span { color: var(--bronze); }

.layout { display: grid; grid-template-columns: minmax(0, 1.1fr) minmax(0, 1fr); gap: 20px; align-items: start; }
@media (max-width: 980px) { .layout { grid-template-columns: minmax(0, 1fr); } .trophies { margin-left: 0; } }
.panel { background: var(--panel); border: 1px solid var(--line); border-radius: 14px; padding: 16px 18px; }
.panel h2 { font-size: 13px; margin: 0 0 12px; color: var(--muted); text-transform: uppercase; letter-spacing: 0.1em; }
.track-map { display: block; width: 100%; height: auto; max-height: 74vh; border-radius: 10px; }
.legend { display: flex; flex-wrap: wrap; justify-content: space-between; align-items: center; gap: 8px 16px; margin-top: 12px; }
.legend p { margin: 0; }
.record-holder .nick { font-weight: 700; overflow-wrap: anywhere; }
.record-holder .time { margin-left: 8px; font-weight: 700; color: var(--gold); font-variant-numeric: tabular-nums; }
.speeds { display: flex; align-items: center; gap: 8px; color: var(--muted); font-size: 13px; }
.ramp { display: inline-block; width: 150px; height: 8px; border-radius: 4px;
  background: linear-gradient(90deg, #3b82f6, #22d3ee, #a3e635, #facc15, #f97316, #ef4444); }

.board-head { display: flex; flex-wrap: wrap; justify-content: space-between; align-items: center; gap: 10px; margin-bottom: 8px; }
.board-head h2 { margin: 0; }
.filter { display: flex; flex-wrap: wrap; align-items: center; gap: 6px; }
.filter label { color: var(--muted); font-size: 13px; }
.filter input, .filter select { padding: 6px 8px; border: 1px solid var(--line); border-radius: 8px;
  background: #0e151e; color: var(--text); font: inherit; }
.filter input { width: 86px; }
.filter select { max-width: 180px; }
.filter button, .filter .world { padding: 6px 12px; border: 1px solid var(--accent); border-radius: 8px; background: var(--accent);
  color: #fff; font: inherit; font-weight: 600; text-decoration: none; cursor: pointer; }
.filter .world { background: transparent; border-color: var(--line); color: var(--text); }
table.board { width: 100%; border-collapse: collapse; font-variant-numeric: tabular-nums; }
.board th { padding: 6px 8px; border-bottom: 1px solid var(--line); text-align: left; color: var(--muted);
  font-size: 12px; font-weight: 600; text-transform: uppercase; letter-spacing: 0.08em; }
.board td { padding: 7px 8px; border-bottom: 1px solid var(--row); }
.board tbody tr:hover { background: var(--row); }
.board .rank { width: 3.2em; text-align: right; color: var(--muted); font-weight: 700; }
.board .player { font-weight: 600; overflow-wrap: anywhere; }
.board .time { text-align: right; font-weight: 600; }
.board .gap { text-align: right; color: var(--muted); font-size: 13px; white-space: nowrap; }
.board .p1 .rank { color: var(--gold); }
.board .p2 .rank { color: var(--silver); }
.board .p3 .rank { color: var(--bronze); }
.board .p1 .time { color: var(--gold); }
.pager { display: flex; justify-content: space-between; align-items: center; gap: 8px; margin-top: 12px; font-size: 14px; }
.pager a, .pager .off { padding: 6px 12px; border: 1px solid var(--line); border-radius: 8px; text-decoration: none; }
.pager a:hover { border-color: var(--accent); }
.pager .off { color: #4c5a6b; border-color: transparent; }
.pager .where { color: var(--muted); }
.empty { color: var(--muted); }
#board.loading { opacity: 0.55; }
.error { max-width: 560px; }
.error h1 { font-size: 44px; }
.board .pick { width: 2.4em; text-align: center; }
.board .pick input { width: 16px; height: 16px; accent-color: var(--accent); cursor: pointer; }
.board tr.picked { background: #23304a; }
.pick-bar { display: flex; flex-wrap: wrap; align-items: center; gap: 8px 12px; margin: 12px 0 0; }
.pick-bar button { padding: 6px 12px; border: 1px solid var(--accent); border-radius: 8px; background: var(--accent);
  color: #fff; font: inherit; font-weight: 600; cursor: pointer; }
.hint { color: var(--muted); font-size: 13px; }
.swatch { display: inline-block; width: 18px; height: 4px; border-radius: 2px; margin: 0 6px 3px 0; vertical-align: middle; }
.swatch.lap { background: #f472b6; }
.swatch.reference { background: #38bdf8; }
.record-holder .rank { color: var(--muted); font-weight: 700; }
.no-ghost, .note { color: var(--muted); font-size: 13px; }
.clear a { color: var(--muted); font-size: 13px; }
.compare-panel { margin-top: 20px; }
.compare-panel h3 { font-size: 15px; margin: 18px 0 4px; }
.compare-panel .summary { margin: 0; font-size: 17px; }
.compare-panel .summary .nick { font-weight: 700; overflow-wrap: anywhere; }
.compare-panel .final { color: var(--accent); font-variant-numeric: tabular-nums; }
.compare-panel .hint, .compare-panel .key { margin: 0 0 6px; }
.key .swatch:nth-of-type(2) { margin-left: 18px; }
.chart { display: block; width: 100%; max-width: 960px; height: auto; background: #101822; border-radius: 10px; }
.chart .grid { stroke: var(--line); stroke-width: 1; }
.chart .axis { fill: var(--muted); font-size: 12px; }
.chart .split { stroke: #ffd447; stroke-opacity: 0.6; stroke-dasharray: 4 3; }
.chart .split-label { font-size: 12px; }
.chart .loss { fill: #f87171; }
.chart .gain { fill: #4ade80; }
.corners { margin: 6px 0 0; padding-left: 1.6em; font-variant-numeric: tabular-nums; }
.corners li { padding: 3px 0; }
.corners .lost { margin-left: 8px; font-weight: 700; color: #f87171; }
.no-corner { color: #4ade80; }
footer { max-width: 1320px; margin: 0 auto; padding: 18px 28px 30px; color: var(--muted); font-size: 13px; }
)css";
}

// The script is an addition to pages that work without it. It first checks for fetch, DOMParser
// and pushState and returns before adding a listener if one is absent, so links and forms then
// navigate as usual. A failure while loading, such as a status outside 200 to 299 or a reply with
// no board, ends in the catch, which sends the browser to the same address as an ordinary page
// load. So the server needs no separate endpoint for fragments: each address has to give a full
// page that also stands alone.
std::string_view BoardScript() {
  // The reply is checked for a board before either swap, so a wrong page never replaces the map
  // alone. The fresh board arrives without the loading class, which is why nothing removes it.
  // Listeners sit on the document because swapped elements would lose their own. Clicks with a
  // modifier key or another button stay with the browser, so opening in a new tab works. An empty
  // country is dropped: a form with only that field loads the bare action, while DE gives
  // ?country=DE. On popstate the address has already changed, so push is false; pushing again
  // would discard the forward entries.
  return R"js('use strict';
// Paging and the country filter without a reload: the board and the map are taken
// from the page the server would have sent, and the address follows them.
(function () {
  if (!window.fetch || !window.DOMParser || !window.history || !history.pushState) return;
  function swap(doc, id) {
    var now = document.getElementById(id), fresh = doc.getElementById(id);
    if (now && fresh) now.replaceWith(fresh);
  }
  function load(url, push) {
    var board = document.getElementById('board');
    if (board) board.classList.add('loading');
    fetch(url, { credentials: 'same-origin' }).then(function (r) {
      if (!r.ok) throw new Error('status ' + r.status);
      return r.text();
    }).then(function (text) {
      var doc = new DOMParser().parseFromString(text, 'text/html');
      if (!doc.getElementById('board')) throw new Error('no board');
      swap(doc, 'map');
      swap(doc, 'board');
      document.title = doc.title;
      if (push) history.pushState(null, '', url);
    }).catch(function () { window.location.assign(url); });
  }
  document.addEventListener('click', function (e) {
    var a = e.target.closest ? e.target.closest('a[data-board]') : null;
    if (!a || e.defaultPrevented || e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey) return;
    e.preventDefault();
    load(a.href, true);
  });
  document.addEventListener('submit', function (e) {
    var form = e.target;
    if (!form.matches || !form.matches('form[data-board]')) return;
    e.preventDefault();
    var query = new URLSearchParams(new FormData(form));
    if (!query.get('country')) query.delete('country');
    var text = query.toString();
    load(form.action + (text ? '?' + text : ''), true);
  });
  window.addEventListener('popstate', function () { load(window.location.href, false); });
})();
)js";
}

}  // namespace Redirar::Server::Web
