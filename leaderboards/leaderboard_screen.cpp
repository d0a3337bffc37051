/*
 * Runs a scrolling board as a chain of routines: Reload empties the list and starts LoadScores at
 * position 1, and OnScroll later starts LoadMoreScores at the position after the rows shown. Both
 * poll a page object once a frame, then size the content and let AppendRows hang pooled rows under
 * `rows`. The children of `rows` are the count of what is shown, so offsets, row positions and the
 * limit all come from RowsShown. busy_ and allLoaded keep OnScroll from asking again while a page
 * is on its way or once the list is complete.
 */
#include "leaderboards/leaderboard_screen.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "progress/game_settings.h"
#include "model/nationalities.h"

// Fills in the columns whose pointers are set and skips the rest. Row displays are reused, so
// texts are overwritten even when the new value is empty; otherwise a row could keep words from
// the board before.
void LeaderboardRowBehaviour::SetValues(const LeaderboardRow& row, const NationalitiesListBehaviour* nationalities) {
  if (placement) placement->text = row.placement.ToString() + ".";
  if (nickname) nickname->text = row.nickname;
  if (points) points->text = row.GetValue();
  const std::string flag = nationalities ? nationalities->getFlag(row.nationality) : std::string();
  // Without the flag's picture the country's code stands in its place.
  const bool pictured = !flag.empty() && engine::ResolveResource(flag).has_value();
  if (nationality) {
    nationality->sprite = flag;
    nationality->SetColor(row.nationality != 0 ? engine::Color::White() : engine::Color{0, 0, 0, 1});
    nationality->SetEnabled(pictured);
  }
  if (country) {
    std::string code;
    // The code is looked up only for a nonzero nationality whose flag has no picture. A number the
    // list doesn't know ends in the empty handler, so the column stays blank and the rest of the
    // page still fills.
    if (!pictured && nationalities && row.nationality != 0) try {
        code = nationalities->getNationality(row.nationality).code;
      } catch (const UnknownNationality&) {
      }
    country->text = code;
  }
}

// Does nothing unless AppendRows has set both `lap` and `board` and someone has set the board's
// callback.
void LeaderboardRowBehaviour::Choose() const {
  if (lap && board && board->onLapChosen) board->onLapChosen(*lap);
}

void LeaderboardRowBehaviour::SetBackground(bool isOdd) {
  if (background) background->SetColor(isOdd ? OddBackground : EvenBackground);
}

void LeaderboardRowCacheBehaviour::OnCreate() {
  // The pool's constructor calls CreateInstance `capacity` times before `cache` is assigned, so
  // neither CreateInstance nor ResetRow may use `cache`.
  cache = std::make_unique<ObjectPool<LeaderboardRowBehaviour>>(capacity, *this);
}

LeaderboardRowBehaviour* LeaderboardRowCacheBehaviour::CreateInstance() {
  LeaderboardRowBehaviour& row = rowTemplate(gameObject().scene(), gameObject());
  ResetRow(row);
  return &row;
}

// Puts a row into its resting state: a hidden child of the pool object. Moving it out from under
// the list is also what lowers RowsShown, which ClearLeaderboard's loop depends on.
void LeaderboardRowCacheBehaviour::ResetRow(LeaderboardRowBehaviour& row) {
  engine::GameObject& o = row.gameObject();
  o.SetParent(&gameObject(), false);
  o.transform().SetLocalPosition({});
  o.transform().SetLocalScale(engine::Vector3::One());
  o.SetActive(false);
}

void LeaderboardRowCacheBehaviour::ReturnRow(LeaderboardRowBehaviour* row) {
  ResetRow(*row);
  cache->ReturnInstance(row);
}

void LeaderboardBehaviour::OnCreate() {
  // `rows` has to be set before this runs. Otherwise rowsRect_ stays null, and the code that sizes
  // the content does nothing.
  if (rows) rowsRect_ = rows->GetComponent<engine::RectTransform>();
}

void LeaderboardBehaviour::OnEnable() {
  // Replacing rather than adding keeps one handler however often the screen is enabled again. The
  // handler captures `this`, and OnDisable removes it.
  if (scrollRect) scrollRect->onValueChanged.ReplaceAll([this](engine::Vector2 scroll) { OnScroll(scroll); });
}

void LeaderboardBehaviour::OnDisable() {
  if (scrollRect) scrollRect->onValueChanged.Clear();
  // A page on its way ends with the screen; the next board starts afresh.
  busy_ = false;
}

void LeaderboardBehaviour::OnLateFrame() {
  // The rows hang from the list's top left; they take its width as the window changes.
  if (rowsRect_ && scrollRect && scrollRect->viewport) rowsRect_->sizeDelta.x = scrollRect->viewport->Size().x;
}

std::size_t LeaderboardBehaviour::RowsShown() const { return rows ? rows->Children().size() : 0; }

bool LeaderboardBehaviour::Loading() const { return busy_; }

void LeaderboardBehaviour::SetLoading(bool loading) {
  busy_ = loading;
  if (loadingAnimation) loadingAnimation->SetActive(loading);
}

void LeaderboardBehaviour::Reload(std::shared_ptr<LeaderboardProvider> next) {
  if (!next) return;
  // The old routine is stopped before the list is cleared, so it can't append its rows to the new
  // board. It then never reaches its own SetLoading(false); LoadScores takes over the loading mark
  // by setting it again.
  StopRoutine(loading_);
  provider = next;
  ClearLeaderboard(*next);
  // `next` is moved away here, so the uses of it above have to come first.
  loading_ = StartRoutine(LoadScores(std::move(next)));
}

void LeaderboardBehaviour::ClearLeaderboard(const LeaderboardProvider& board) {
  // Both the view and the remembered scroll go back to the top (y = 1), so the first scroll on the
  // new board is compared with the top and not with the old board's end.
  if (scrollRect) scrollRect->SetNormalizedPosition({0, 1});
  previousScroll = {0, 1};
  while (rows && !rows->Children().empty()) {
    auto* row = rows->Children().front()->GetComponent<LeaderboardRowBehaviour>();
    // A child that can't be returned would stay at the front and the loop would never finish, so
    // it stops there instead.
    if (!row || !cache) break;
    cache->ReturnRow(row);
  }
  SetScrollHeight(0);
  // The provider has to return a row here, as the result is dereferenced without a check. This row
  // stays up if the loaded page has none for the player.
  if (player) player->SetValues(*board.getEmptyPlayerRow(), nationalitiesList);
  if (message) message->gameObject().SetActive(false);
  if (retry) retry->SetActive(false);
}

// Gives the country to filter by, or none for the world board, and reports through `local` which
// of the two it is.
std::optional<std::int32_t> LeaderboardBehaviour::Country(bool& local) const {
  local = machine && machine->GetBool("IsLocalLeaderboard");
  if (!local) return std::nullopt;
  return static_cast<std::int32_t>(GameSettings::GetInstance().NationId);
}

// Takes the provider by value so the routine shares ownership of it across its waits.
engine::Routine LeaderboardBehaviour::LoadScores(std::shared_ptr<LeaderboardProvider> board) {
  SetLoading(true);
  bool local = false;
  const auto country = Country(local);
  const std::size_t shown = RowsShown();
  const auto n = static_cast<std::uint8_t>(std::min<std::size_t>(count, max > shown ? max - shown : 0));
  const std::shared_ptr<LeaderboardScores> page = board->loadRange(1, n, country);
  while (page->isLoading) co_await engine::NextFrame();
  // A running race lets the list arrive after a beat; a paused one shows it at once.
  if (engine().time().timeScale != 0) co_await engine::WaitSeconds(1);

  // The list was cleared by Reload, so the page's own row count is the whole height.
  SetScrollHeight(page->getRows().size());
  AppendRows(*page, 1);
  if (const auto& me = page->GetPlayerRow(); me && player) player->SetValues(*me, nationalitiesList);
  RefreshStatistic(*page, local);
  ShowMessage(*page);
  // A page shorter than `count` means nothing follows it. The last page before `max` may be cut
  // short on purpose, and it ends the list as well.
  allLoaded = page->getRows().size() < count || RowsShown() >= max;
  SetLoading(false);
}

// Adds a page below the rows already shown. The player's row, the stored statistic and the message
// stay as the first page left them.
engine::Routine LeaderboardBehaviour::LoadMoreScores(std::uint8_t offset) {
  SetLoading(true);
  bool local = false;
  const auto country = Country(local);
  const std::size_t shown = RowsShown();
  // Asks for no more than still fits: with max 120, count 50 and 100 rows shown, n is 20. The
  // comparison keeps the unsigned subtraction from wrapping when the list is already full.
  const auto n = static_cast<std::uint8_t>(std::min<std::size_t>(count, max > shown ? max - shown : 0));
  const std::shared_ptr<LeaderboardScores> page = provider->loadRange(offset, n, country);
  while (page->isLoading) co_await engine::NextFrame();
  if (engine().time().timeScale != 0) co_await engine::WaitSeconds(1);

  // Must come before AppendRows, which raises RowsShown; afterwards the new rows would be counted
  // twice.
  SetScrollHeight(RowsShown() + page->getRows().size());
  AppendRows(*page, offset);
  allLoaded = page->getRows().size() < count || RowsShown() >= max;
  SetLoading(false);
}

void LeaderboardBehaviour::AppendRows(const LeaderboardScores& page, std::size_t firstPosition) {
  if (!cache || !rows) return;
  const auto& list = page.getRows();
  const int trackId = machine ? machine->GetInteger("TrackID") : 0;
  bool local = false;
  const auto country = Country(local);
  for (std::size_t i = 0; i < list.size(); ++i) {
    LeaderboardRowBehaviour* row = cache->GetRow();
    const std::size_t position = firstPosition + i;  // 1-based: rows 1, 3, 5, ... are odd
    row->SetBackground(position % 2 == 1);
    row->SetValues(*list[i], nationalitiesList);
    row->board = this;
    // A pooled row may still hold a lap from its last use. It is set again only for a timed row
    // with a track chosen, so a points row can't hand on an old lap.
    row->lap.reset();
    if (const auto* time = dynamic_cast<const TimeLeaderboardRow*>(list[i].get()); time && trackId > 0)
      row->lap = BoardLap{static_cast<std::uint32_t>(trackId), time->placement.GetValue(),
                          country ? std::optional(static_cast<std::uint32_t>(*country)) : std::nullopt, time->nickname,
                          time->time};
    engine::GameObject& o = row->gameObject();
    o.SetParent(rows, false);
    if (auto* rect = o.GetComponent<engine::RectTransform>()) {
      rect->anchorMin = {0, 1};
      rect->anchorMax = {1, 1};
      rect->pivot = {0.5f, 1};
      rect->sizeDelta = {0, rowHeight};
      // The row is already a child by now, so RowsShown includes it and the - 1 gives its index
      // from zero. The third row at height 34 sits at y = -68, that is 68 below the top.
      rect->anchoredPosition = {0, -rowHeight * static_cast<float>(RowsShown() - 1)};
    }
    o.SetActive(true);
  }
}

void LeaderboardBehaviour::SetScrollHeight(std::size_t rowCount) {
  if (!rowsRect_) return;
  // With anchors and pivot all at the top left, sizeDelta is the actual size, and the list grows
  // downwards as rows are added.
  rowsRect_->anchorMin = rowsRect_->anchorMax = rowsRect_->pivot = {0, 1};
  if (scrollRect && scrollRect->viewport) rowsRect_->sizeDelta.x = scrollRect->viewport->Size().x;
  rowsRect_->sizeDelta.y = rowHeight * static_cast<float>(rowCount);
}

void LeaderboardBehaviour::RefreshStatistic(const LeaderboardScores& page, bool local) const {
  const int trackId = machine ? machine->GetInteger("TrackID") : 0;
  if (trackId <= 0 || page.getRows().empty() || !tracksList) return;
  // The first row is taken as the record, which holds only for a page that starts at position 1;
  // that is why only LoadScores calls this.
  const auto* first = dynamic_cast<const TimeLeaderboardRow*>(page.getRows().front().get());
  if (!first) return;
  GameSettings& settings = GameSettings::GetInstance();
  try {
    const TrackData& track = tracksList->getTrack(trackId);
    // Starts from the stored entry and changes one scope, so loading the national board keeps the
    // world rank and record, and the reverse.
    Statistic stat = settings.getTrackStatistic(track.scene);
    if (const auto* me = dynamic_cast<const TimeLeaderboardRow*>(page.GetPlayerRow().get())) {
      stat.RoundTime = me->time.seconds();
      if (local) {
        stat.NationalRank = me->placement.GetValue();
        stat.NationalRecord = first->time.seconds();
      } else {
        stat.WorldRank = me->placement.GetValue();
        stat.WorldRecord = first->time.seconds();
      }
    }
    settings.save(stat);
  } catch (const std::exception& e) {
    // A failed lookup or save is only logged, so the board itself still appears.
    spdlog::warn("Leaderboard of track {}: {}", trackId, e.what());
  }
}

// Chooses between the failure and empty texts. With rows 34 high and a viewport of 390, the limit
// is 195 - 68 = 127: three unscored rows (102) leave room for the message, four (136) don't.
void LeaderboardBehaviour::ShowMessage(const LeaderboardScores& page) {
  const auto& rows = page.getRows();
  const bool empty = rows.empty();
  const bool noneScored = std::none_of(rows.begin(), rows.end(), [](const auto& r) { return r && r->Scored(); });
  // The line sits across the middle of the list: over a board of nobody but 0s it shows
  // only while the rows end well above it.
  const bool clearOfRows = scrollRect && scrollRect->viewport &&
                           rowHeight * static_cast<float>(rows.size()) < scrollRect->viewport->Size().y / 2 - 2 * rowHeight;
  if (message) {
    message->text = page.failed ? failedText : emptyText;
    message->gameObject().SetActive(empty || (noneScored && clearOfRows && !page.failed));
  }
  if (retry) retry->SetActive(empty && page.failed);
}

void LeaderboardBehaviour::OnScroll(engine::Vector2 scroll) {
  const float listHeight = rowsRect_ ? rowsRect_->sizeDelta.y : 0;
  // Scroll y runs from 1 at the top to 0 at the end. With thresholdCount 5 and 50 rows of 34, the
  // next page is asked for from 170 / 1700 = 0.1 down; with 0 it waits for practically the very
  // end.
  const float threshold =
      thresholdCount == 0 || listHeight <= 0 ? 0.001f : rowHeight * static_cast<float>(thresholdCount) / listHeight;
  const float previous = previousScroll.y;
  previousScroll = scroll;
  // Equal positions count as moving down, so ScrollRows can ask again from the end. After 50 rows
  // the next page starts at 51.
  if (scroll.y <= previous && scroll.y <= threshold && !busy_ && !allLoaded && provider)
    loading_ = StartRoutine(LoadMoreScores(static_cast<std::uint8_t>(std::min<std::size_t>(RowsShown() + 1, 255))));
}

void LeaderboardBehaviour::ScrollRows(float count) {
  if (!scrollRect) return;
  const float before = scrollRect->ContentOffset().y;
  scrollRect->Scroll({0, rowHeight * count});
  // Already at the end: pressing on still asks for more, as a wheel turned at the end does.
  if (count > 0 && scrollRect->ContentOffset().y == before) OnScroll({0, 0});
}

void LeaderboardBehaviour::SetTitle(const std::string& text) {
  if (title) title->text = titlePrefix.empty() ? text : titlePrefix + " - " + text;
}

void LeaderboardBehaviour::SetValueTitle(const std::string& text) {
  if (valueTitle) valueTitle->text = text;
}

namespace {
// A hovered tab only brightens; the one shown also carries a border and a bold caption,
// so the pointer resting on another tab never makes two look chosen.
void MarkTab(engine::Button* button, engine::Color color, bool active, engine::Color border) {
  // Accepts a null button, so a screen without one of the tabs can still pass it; a button whose
  // graphic is no Image is left as it is.
  auto* g = button ? dynamic_cast<engine::Image*>(button->targetGraphic) : nullptr;
  if (!g) return;
  g->SetColor(color);
  g->outlineWidth = active ? 3.0f : 0.0f;
  g->outlineColor = border;
  for (engine::Text* caption : button->gameObject().GetComponentsInChildren<engine::Text>()) caption->bold = active;
}
}  // namespace

// Changes the child named "Text" under each tab; a missing tab or child is skipped.
void LeaderboardBehaviour::SetTabCaptions(const std::string& world, const std::string& national) {
  for (const auto& [tab, caption] : {std::pair{global, &world}, std::pair{local, &national}}) {
    if (!tab || caption->empty()) continue;
    if (engine::GameObject* text = tab->gameObject().FindChild("Text"))
      if (auto* label = text->GetComponent<engine::Text>()) label->text = *caption;
  }
}

void LeaderboardBehaviour::ShowButtonAsActive(engine::Button* button) { MarkTab(button, activeTab, true, activeTabBorder); }

void LeaderboardBehaviour::ShowButtonAsNotActive(engine::Button* button) {
  MarkTab(button, inactiveTab, false, activeTabBorder);
}
