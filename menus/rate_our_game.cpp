/*
 * Decides when the menu starts whether to ask for a rating, and remembers the outcome. OnStart
 * opens the popup if IsReadyForPopup agrees; the popup only raises events, and
 * RateOurGameBehaviour turns them into stored preferences. Its subscriptions must therefore exist
 * before the popup opens, or the opening time is lost and the wait never starts.
 */
#include "menus/rate_our_game.h"

#include <spdlog/spdlog.h>

#include <ctime>
#include <iomanip>
#include <sstream>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "widgets/popup_builders.h"
#include "widgets/ui_builders.h"
#include "model/session.h"

namespace Redirar {

void RateOurGamePopupBehaviour::OnCreate() {
  if (rateNow) rateNow->onClick.Subscribe([this] { RateNow(); });
  if (rateLater) rateLater->onClick.Subscribe([this] { RateLater(); });
}

void RateOurGamePopupBehaviour::Open() {
  BasePopupBehaviour::Open();
  OnOpened.Invoke();
}

// OnRated fires before the page is opened and whatever comes of it, so a store page that fails to
// open still counts as rated and leaves only a warning in the log.
void RateOurGamePopupBehaviour::RateNow() {
  Close();
  OnRated.Invoke();
  if (!(openUrl ? openUrl : engine::OpenUrl)(storePage)) spdlog::warn("The store page could not be opened");
}

// Stores nothing: the time was already written when the popup opened.
void RateOurGamePopupBehaviour::RateLater() {
  Close();
  OnPostponed.Invoke();
}

RateOurGamePopupBehaviour& BuildRateOurGamePopup(engine::Scene& scene, engine::GameObject& parent) {
  PopupFrame f = AddPopupFrame(scene, parent, "RateOurGamePopup", {640, 320}, "Enjoying the races?");
  Race::AddLabel(scene, *f.panel, "Question", {0.5f, 0.5f}, {0, 20}, {580, 120}, 24,
                 "Would you rate us in the store?\nIt takes a minute and helps us a lot.");
  engine::Button& later = AddPopupButton(scene, *f.panel, "RateLater", "Later", -140);
  engine::Button& now = AddPopupButton(scene, *f.panel, "RateNow", "Rate now", 140);
  auto& popup = f.panel->AddComponent<RateOurGamePopupBehaviour>(&now, &later);
  popup.defaultButton = &now;
  popup.cancelButton = &later;
  return popup;
}

std::string FormatPromptTime(std::chrono::system_clock::time_point time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&t, &utc);
  std::ostringstream out;
  out << std::put_time(&utc, "%Y-%m-%d %H:%M:%S");
  return out.str();
}

// Reads the text as UTC, the counterpart of gmtime_r above, so a change of time zone does not
// shift the wait.
std::optional<std::chrono::system_clock::time_point> ParsePromptTime(const std::string& text) {
  std::tm utc{};
  std::istringstream in(text);
  in >> std::get_time(&utc, "%Y-%m-%d %H:%M:%S");
  // This has to be tested before blanks are skipped: at the end of the text that skip can set the
  // fail bit itself, so afterwards only the end is checked.
  if (in.fail()) return std::nullopt;
  in >> std::ws;
  if (!in.eof()) return std::nullopt;
  return std::chrono::system_clock::from_time_t(timegm(&utc));
}

bool RateOurGameBehaviour::IsReadyForPopup() const {
  if (prefs_->GetBool(ratedKey, false)) return false;
  const std::optional<std::uint64_t> age = accountAge_ ? accountAge_() : std::nullopt;
  if (!age || *age < newPlayerLimit) return false;
  const auto& session = Kestrix::Saves::Session::GetInstance();
  // Either kind of win is enough: with the default limit, 3 multiplayer wins in a row or one
  // single-player win.
  const bool won = session.multiplayerWinsInRow >= multiplayerWinsLimit || session.singleplayerWin;
  if (!won) return false;
  // Never opened, or a time this device cannot read: as if last opened at the start of 1970.
  const auto last = ParsePromptTime(prefs_->GetString(lastOpenedKey, "1970-01-01 00:00:00"))
                        .value_or(std::chrono::system_clock::from_time_t(0));
  const auto since = std::chrono::duration_cast<std::chrono::seconds>(now_() - last).count();
  // With the default of 604800 seconds, six days (518400) is too soon and exactly seven is enough.
  // If the clock was set back, the difference is negative and the prompt stays closed.
  return since >= static_cast<std::int64_t>(timeLimit);
}

void RateOurGameBehaviour::OnEnable() {
  if (!popup) return;
  subscriptions_.Add(popup->OnOpened, [this] { Opened(); });
  subscriptions_.Add(popup->OnRated, [this] { Rated(); });
}

void RateOurGameBehaviour::OnStart() {
  if (popup && IsReadyForPopup()) popup->Open();
}

// Runs on opening rather than on an answer, so quitting with the popup open also starts the wait.
void RateOurGameBehaviour::Opened() {
  prefs_->SetString(lastOpenedKey, FormatPromptTime(now_()));
  prefs_->Save();
}

void RateOurGameBehaviour::Rated() {
  prefs_->SetBool(ratedKey, true);
  prefs_->Save();
}

}  // namespace Redirar
