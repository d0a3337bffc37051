/*
 * Lists the tutorial steps as text, a heading followed by one yes/no line for each step.
 */
#include "model/tutorial.h"

namespace Redirar {

std::string Tutorial::ToString() const {
  auto yes = [](bool v) { return v ? "yes" : "no"; };
  std::string text = "TUTORIAL";
  const std::pair<const char*, bool> lines[] = {
      {"Leaderboard:   ", Leaderboard()}, {"First Lap:     ", FirstLap()}, {"Trophies:      ", TrophiesPositions()},
      {"First time:    ", FirstRaceTime()}, {"Fuel popup:    ", FuelPopup()}, {"Customization: ", Customization()},
      {"False start:   ", FalseStart()}};
  // The line break leads each entry, so the text ends without one.
  for (const auto& [label, done] : lines) text += std::string("\r\n") + label + yes(done);
  return text;
}

}  // namespace Redirar
