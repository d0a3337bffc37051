/*
 * Reads the fuel source ids from the catalogue, falling back to defaults on an exception, and
 * hands the list to the consumption queue.
 */
#include "fuel/fuel_source_list.h"

#include <spdlog/spdlog.h>

#include "fuel/server_fuel_consumption.h"
#include "progress/track_catalogue.h"

namespace Kestrix {

FuelSources ShippedFuelSources() {
  try {
    return Redirar::Rules::ReadFuelRules(CatalogueDirectory() / "fuel.json").sources;
  } catch (const std::exception& e) {
    spdlog::warn("Fuel catalogue: {}; using the default fuel source ids", e.what());
    return FuelSources();
  }
}

void FuelSourceListBehaviour::OnEnable() {
  // With no queue yet, nothing is registered until the next enable.
  if (Fuel::ServerFuelConsumptionBehaviour::HasInstance())
    Fuel::ServerFuelConsumptionBehaviour::GetInstance().SetFuelSourceList(this);
}

}  // namespace Kestrix
