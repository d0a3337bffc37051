#pragma once
// What a row of a track's board offers: "Race against this lap" (the lap joins the
// shadows of the player's next race on the track), "Watch this lap" and "Compare with
// my best" (the lap analysis page, the player's best against it). The popup only
// offers; the menu gives each choice its action, and a choice without one is not shown.
// While a choice waits for the lap to download, the popup says so and takes no other.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/liveness.h"
#include "leaderboards/leaderboard_screen.h"
#include "widgets/popups.h"

namespace engine {
class Button;
class Scene;
class Text;
}  // namespace engine

namespace Redirar {

class LapChoicePopup : public BasePopupBehaviour {
 public:
  // An action gets the lap and a callback to call when it is over: with no text the
  // popup closes, with one it shows it (why the lap could not be had) and stays.
  using Action = std::function<void(const BoardLap&, std::function<void(const std::string& problem)> over)>;

  void Open(const BoardLap& lap);
  using BasePopupBehaviour::Open;
  void Close() override;
  void Pick(const Action& action);
  bool Busy() const { return busy_; }
  const std::optional<BoardLap>& Lap() const { return lap_; }

  Action raceAgainst, watch, compare;
  engine::Text* title = nullptr;
  engine::Text* status = nullptr;
  engine::Button* raceButton = nullptr;
  engine::Button* watchButton = nullptr;
  engine::Button* compareButton = nullptr;
  engine::Button* closeButton = nullptr;

 private:
  void SetBusy(bool busy);

  std::optional<BoardLap> lap_;
  bool busy_ = false;
  std::uint64_t opening_ = 0;  // counts closings: an answer for an earlier opening is dropped
  engine::Liveness liveness_;
};

// The popup, hidden, over all of `parent`: a title naming the lap, the three choices
// one under another, a status line and Close (Escape).
LapChoicePopup& BuildLapChoicePopup(engine::Scene& scene, engine::GameObject& parent);

}  // namespace Redirar
