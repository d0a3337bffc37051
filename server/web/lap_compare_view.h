// The HTML of two laps compared on a board page: the time gap over the distance with
// the split marks, both speed traces, and the corners where the time went, largest
// loss first. The numbers come from the very comparison the game's lap analysis page
// and `redirar-tool ghost compare` draw, and are printed to the millisecond as the tool
// prints them, so a visitor, a player and a tester read the same figures.
//
// The charts are inline SVG, drawn on the server: the page needs no script for them.
#pragma once

#include <string>

#include "ghosts/lap_comparison.h"

namespace Redirar::Server::Web {

// Plain texts (escaped here): who drove each lap, as the board names them.
struct ComparedLaps {
  std::string lap;        // the slower lap, whose losses are shown
  std::string reference;  // the faster one
};

std::string ComparisonPanel(const LapComparison& c, const ComparedLaps& names);

}  // namespace Redirar::Server::Web
