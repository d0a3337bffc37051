#pragma once
// The rating prompt of the main menu. It asks a player who has just won (a single-player
// race that earned a reward, or enough multiplayer wins in a row) and whose account is old
// enough to rate the game in the store: at most once per `timeLimit`, and never again once
// the player said yes. When it was last opened and whether the player rated live in the
// local preferences, so they survive restarts.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/event.h"
#include "widgets/popups.h"
#include "saves/player_preferences.h"

namespace engine {
class Button;
class Scene;
}  // namespace engine

namespace Redirar {

// Rate now opens the store page; rate later only closes.
class RateOurGamePopupBehaviour : public BasePopupBehaviour {
 public:
  RateOurGamePopupBehaviour(engine::Button* rateNow, engine::Button* rateLater) : rateNow(rateNow), rateLater(rateLater) {}
  void Open() override;
  void RateNow();
  void RateLater();

  engine::Event<> OnOpened, OnPostponed, OnRated;
  engine::Button* rateNow;
  engine::Button* rateLater;
  std::string storePage;
  std::function<bool(const std::string&)> openUrl;  // unset: the device's

 protected:
  void OnCreate() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"rateNow", rateNow != nullptr}, {"rateLater", rateLater != nullptr}};
  }
};

RateOurGamePopupBehaviour& BuildRateOurGamePopup(engine::Scene& scene, engine::GameObject& parent);

class RateOurGameBehaviour : public engine::BaseBehaviour {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  // The account's age in seconds; nothing when the server's facts are unknown (offline).
  using AccountAge = std::function<std::optional<std::uint64_t>()>;

  RateOurGameBehaviour(RateOurGamePopupBehaviour* popup, std::shared_ptr<Kestrix::Saves::PreferenceStorage> prefs,
                       AccountAge accountAge, Clock now = [] { return std::chrono::system_clock::now(); })
      : popup(popup), prefs_(std::move(prefs)), accountAge_(std::move(accountAge)), now_(std::move(now)) {}

  bool IsReadyForPopup() const;

  RateOurGamePopupBehaviour* popup;
  std::uint32_t newPlayerLimit = 3 * 24 * 3600;
  std::uint8_t multiplayerWinsLimit = 3;
  std::uint32_t timeLimit = 7 * 24 * 3600;

  static constexpr const char* lastOpenedKey = Kestrix::Saves::PreferenceKeys::kRateOurGameLast;
  static constexpr const char* ratedKey = Kestrix::Saves::PreferenceKeys::kRateOurGameDone;

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }
  void OnStart() override;
  std::vector<Dependency> Dependencies() const override { return {{"popup", popup != nullptr}}; }

 private:
  void Opened();
  void Rated();
  std::shared_ptr<Kestrix::Saves::PreferenceStorage> prefs_;
  AccountAge accountAge_;
  Clock now_;
  engine::Subscriptions subscriptions_;
};

// The stored form of a UTC time, "2026-12-23 21:40:00", and back; nothing for a text that
// is no such time.
std::string FormatPromptTime(std::chrono::system_clock::time_point time);
std::optional<std::chrono::system_clock::time_point> ParsePromptTime(const std::string& text);

}  // namespace Redirar
