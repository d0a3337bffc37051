// The leaderboard screen's look: title, tabs, column headings, the list with its scroll
// buttons, the loading mark, the empty and failure texts, and the pinned row of the
// player. Laid out in canvas units for a page of 1280 x 640 or so; it stretches with it.
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "leaderboards/leaderboard_screen.h"
#include "widgets/menu_style.h"

using namespace Redirar::MenuStyle;
using engine::TextAnchor;

namespace {

// Used both for the row template and for the board's rowHeight, which spaces the rows and computes
// the list's height, so the two stay equal.
constexpr float kRowHeight = 34;
// The margin on the left and right of the page, shared by the title, tabs, headings, list and
// player row so that their edges line up.
constexpr float kSide = 48;

// Placement, flag, nickname and value, over a background the whole width.
void RowColumns(engine::Scene& scene, engine::GameObject& row, LeaderboardRowBehaviour& display, int fontSize,
                engine::Color textColor) {
  // The columns are placed from the row's own edges: placement covers 8 to 104 from the left, the
  // nickname starts at 166 and stretches to 200 short of the right edge, and the value ends 18
  // before it. BuildLeaderboardScreen repeats these offsets for the headings, so change both
  // together.
  display.placement = &Label(scene, row, "Placement", "", fontSize, kMuted, TextAnchor::MiddleRight, true);
  Place(display.placement->gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {8, 0}, {96, 0});
  engine::GameObject& flag = Node(scene, row, "Flag");
  Place(flag, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {122, 0}, {30, 20});
  display.nationality = &flag.AddComponent<engine::Image>();
  display.nationality->raycastTarget = false;
  // Shares the flag's centre: 116 + 42 / 2 and 122 + 30 / 2 are both 137. SetValues fills it only
  // when the flag has no picture, so the two don't show at once.
  display.country = &Label(scene, row, "Country", "", fontSize - 4, kMuted, TextAnchor::MiddleCenter, true);
  Place(display.country->gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {116, 0}, {42, 0});
  display.nickname = &Label(scene, row, "Nickname", "", fontSize, textColor, TextAnchor::MiddleLeft);
  Place(display.nickname->gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {166, 0}, {-166 - 200, 0});
  display.points = &Label(scene, row, "Value", "", fontSize, textColor, TextAnchor::MiddleRight, true);
  Place(display.points->gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-18, 0}, {190, 0});
}

// Makes one row for the pool, which calls this through its RowTemplate. The place and colour given
// here are only a start: AppendRows sets the rectangle and the odd or even background each time
// the row is used.
LeaderboardRowBehaviour& ListRow(engine::Scene& scene, engine::GameObject& parent) {
  engine::Image& background = Panel(scene, parent, "Row", kCard, 0);
  engine::GameObject& row = background.gameObject();
  Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kRowHeight});
  auto& display = row.AddComponent<LeaderboardRowBehaviour>();
  display.background = &background;
  // A track board's row is a lap to race, watch or study: the whole row is its button.
  row.AddComponent<engine::Button>().onClick.Subscribe([&display] { display.Choose(); });
  RowColumns(scene, row, display, 19, kText);
  return display;
}

}  // namespace

// Builds the widgets first and the board component last, because the board is given pointers to
// nearly all of them. The title stays empty and no tab is marked until the caller uses SetTitle
// and ShowButtonAsActive. The returned parts are plain pointers into the scene and own nothing.
LeaderboardScreenParts BuildLeaderboardScreen(engine::Scene& scene, engine::GameObject& screen,
                                              const LeaderboardScreenOptions& options) {
  LeaderboardScreenParts parts;
  engine::Text& title = Label(scene, screen, "Title", "", 38, kText, TextAnchor::MiddleLeft, true);
  Place(title.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -14}, {-2 * kSide, 54});

  // The tabs: scope (world, nation) and, in the menu, the multiplayer ranking.
  auto tab = [&](const char* name, const char* caption, float x, const char* trigger) {
    engine::Button& b = Button(scene, screen, name, caption, kCardRaised, 20);
    Place(b.gameObject(), {0, 1}, {0, 1}, {0, 1}, {kSide + x, -74}, {180, 44});
    // The handler outlives this call, so it keeps its own copy of the callback instead of a
    // reference to `options`. `trigger` is kept as a bare pointer, so callers of `tab` must pass
    // string literals.
    auto fire = options.fire;
    b.onClick.Subscribe([fire, trigger] {
      if (fire) fire(trigger);
    });
    return &b;
  };
  // Tabs are 180 wide and start 192 apart, which leaves gaps of 12.
  parts.global = tab("World", "World", 0, "GlobalLeaderboard");
  parts.local = tab("National", "National", 192, "LocalLeaderboard");
  // Without this tab parts.points stays null, which the tab marking functions accept.
  if (options.pointsTab) parts.points = tab("Multiplayer", "Multiplayer", 384, "PointsLeaderboard");

  engine::GameObject& headings = Node(scene, screen, "Headings");
  // Lines up with the list below: 164 narrower than the page and shifted 34 left, it starts 82 -
  // 34 = 48 from the left and ends 82 + 34 = 116 from the right, the same insets as the list
  // frame.
  Place(headings, {0, 1}, {1, 1}, {0.5f, 1}, {-34, -128}, {-2 * kSide - 68, 28});
  engine::Text& rank = Label(scene, headings, "Rank", "Rank", 16, kMuted, TextAnchor::MiddleRight, true);
  Place(rank.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {8, 0}, {96, 0});
  engine::Text& driver = Label(scene, headings, "Driver", "Driver", 16, kMuted, TextAnchor::MiddleLeft, true);
  Place(driver.gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {166, 0}, {-366, 0});
  engine::Text& valueTitle = Label(scene, headings, "Value", "Time", 16, kMuted, TextAnchor::MiddleRight, true);
  Place(valueTitle.gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {-18, 0}, {190, 0});

  // The list: a viewport over the rows, its scroll buttons on the right.
  engine::Image& frame = Panel(scene, screen, "List", kCard, 10);
  // The 68 on the right holds the scroll buttons: 56 for their width and 12 for the gap. The
  // insets 92 and 158 match the bottom edge of the down button and the top edge of the up button.
  Fill(frame.gameObject(), kSide, 92, kSide + 68, 158);
  frame.raycastTarget = false;
  engine::GameObject& viewport = Node(scene, frame.gameObject(), "Viewport");
  auto& scroll = viewport.AddComponent<engine::ScrollView>();
  scroll.viewport = viewport.GetComponent<engine::RectTransform>();
  // Starts with no size. The board's SetScrollHeight gives it the height of its rows, and that is
  // what the scroll view has to move through.
  engine::GameObject& rows = scene.CreateObject("Rows", &viewport);
  Place(rows, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0});
  scroll.content = rows.GetComponent<engine::RectTransform>();

  engine::Button& up = Button(scene, screen, "ScrollUp", "▲", kCardRaised, 20);
  Place(up.gameObject(), {1, 1}, {1, 1}, {1, 1}, {-kSide, -158}, {56, 56});
  engine::Button& down = Button(scene, screen, "ScrollDown", "▼", kCardRaised, 20);
  Place(down.gameObject(), {1, 0}, {1, 0}, {1, 0}, {-kSide, 92}, {56, 56});

  engine::Text& loading = Label(scene, frame.gameObject(), "Loading", "Loading…", 24, kMuted, TextAnchor::MiddleCenter, true);
  Place(loading.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Loading mark, message and retry button all start hidden; the board switches them by their game
  // objects as pages are asked for and arrive.
  loading.gameObject().SetActive(false);
  engine::Text& message = Label(scene, frame.gameObject(), "Message", "", 22, kMuted, TextAnchor::MiddleCenter);
  Place(message.gameObject(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 40}, {-40, 150});
  message.wrap = true;  // a board's line of advice runs as long as it needs
  message.gameObject().SetActive(false);
  engine::Button& retry = Button(scene, frame.gameObject(), "Retry", "Try again", kAccent, 20);
  Place(retry.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {200, 48});
  retry.gameObject().SetActive(false);

  // The player's own row, pinned below the list.
  engine::Image& mine = Panel(scene, screen, "Player", kCardRaised, 10);
  Place(mine.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {-34, 28}, {-2 * kSide - 68, 50});
  mine.outlineWidth = 2;
  mine.outlineColor = kGold;
  mine.raycastTarget = false;
  // This row gets no button, background image, lap or board, so Choose and SetBackground do
  // nothing on it. Only SetValues changes what it shows.
  auto& player = mine.gameObject().AddComponent<LeaderboardRowBehaviour>();
  RowColumns(scene, mine.gameObject(), player, 21, kGold);

  engine::GameObject& pool = scene.CreateObject("RowCache", &screen);
  // The capacity is a starting stock and not a limit. With 40 pooled rows and a first page of 50,
  // the pool makes 10 more, and they stay in it after the board is cleared.
  auto& cache = pool.AddComponent<LeaderboardRowCacheBehaviour>(options.poolCapacity, ListRow);

  auto& board = screen.AddComponent<LeaderboardBehaviour>();
  board.machine = options.machine;
  board.title = &title;
  board.valueTitle = &valueTitle;
  board.local = parts.local;
  board.global = parts.global;
  board.points = parts.points;
  board.scrollRect = &scroll;
  board.rows = &rows;
  board.rowHeight = kRowHeight;
  board.leaderboardList = options.leaderboardList;
  board.nationalitiesList = options.nationalities;
  board.tracksList = options.tracks;
  board.cache = &cache;
  board.loadingAnimation = &loading.gameObject();
  board.player = &player;
  board.message = &message;
  board.retry = &retry.gameObject();
  // `max` and `thresholdCount` keep their defaults, so the list stops at 200 rows and asks for the
  // next page only at its end.
  board.count = options.count;
  board.activeTab = kAccent;
  board.inactiveTab = kCardRaised;
  board.activeTabBorder = kGold;
  // Five rows a press, which is 170 units at this row height.
  up.onClick.Subscribe([&board] { board.ScrollRows(-5); });
  down.onClick.Subscribe([&board] { board.ScrollRows(5); });
  // Reload takes its argument by value, so it holds its own share of the provider while replacing
  // the board's. Before a first board is loaded the provider is null and the press does nothing.
  retry.onClick.Subscribe([&board] { board.Reload(board.Provider()); });
  parts.leaderboard = &board;
  return parts;
}
