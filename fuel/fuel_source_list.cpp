/*
 * Loads the fuel source ids from the catalogue and offers them to the consumption queue. Loading
 * does not fail: a key that is absent keeps its default.
 */
#include "fuel/fuel_source_list.h"

#include <spdlog/spdlog.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "fuel/server_fuel_consumption.h"
#include "progress/track_catalogue.h"

namespace Kestrix {

FuelSources ShippedFuelSources() {
  FuelSources s;
  try {
    std::ifstream in(CatalogueDirectory() / "fuel.json");
    // A file that cannot be opened gives an empty stream, which parse rejects by throwing. If a
    // later entry has the wrong type, the ids read before it stay and the rest keep their
    // defaults.
    const nlohmann::json sources = nlohmann::json::parse(in).at("sources");
    s.newPlayer = sources.value("newPlayer", s.newPlayer);
    s.rewardedVideo = sources.value("rewardedVideo", s.rewardedVideo);
    s.timer = sources.value("timer", s.timer);
    s.multiplayerStartup = sources.value("multiplayerStartup", s.multiplayerStartup);
    s.multiplayerWin = sources.value("multiplayerWin", s.multiplayerWin);
    s.raceStartup = sources.value("raceStartup", s.raceStartup);
    s.raceDuration = sources.value("raceDuration", s.raceDuration);
  } catch (const std::exception& e) {
    spdlog::warn("Fuel catalogue: {}; using the default fuel source ids", e.what());
  }
  return s;
}

void FuelSourceListBehaviour::OnEnable() {
  if (Fuel::ServerFuelConsumptionBehaviour::HasInstance())
    Fuel::ServerFuelConsumptionBehaviour::GetInstance().SetFuelSourceList(this);
}

}  // namespace Kestrix
