// The shipped catalogue with its tracks, car limits and trophy ghosts loaded, once per
// test binary, for tests that check laps against what the game ships.
#pragma once

#include <string>

#include "domain/catalogue.h"

namespace Redirar::Server::Testing {

inline const Domain::Catalogue& ShippedCatalogue() {
  static const Domain::Catalogue c = [] {
    Domain::Catalogue c = Domain::Catalogue::Load(REDIRAR_CONTENT_DIR);
    c.LoadLayouts(std::string(REDIRAR_CONTENT_DIR) + "/tracks");
    return c;
  }();
  return c;
}

}  // namespace Redirar::Server::Testing
