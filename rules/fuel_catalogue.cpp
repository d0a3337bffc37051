/*
 * Reads the fuel rules by laying a JSON object over the defaults of FuelRules. Each field falls
 * back to a value already in the struct, and Check runs last because its limits compare fields
 * with one another. What either throws leaves through ReadCatalogueFile with the file's name.
 */
#include "rules/fuel_catalogue.h"

#include <algorithm>
#include <array>
#include <utility>

#include "rules/catalogue_file.h"

namespace Redirar::Rules {

using nlohmann::json;

namespace {

int Amount(const json& j, const char* key, int fallback, int max) {
  return static_cast<int>(UnsignedOr(j, key, static_cast<std::uint32_t>(fallback), static_cast<std::uint32_t>(max)));
}

void Check(const FuelRules& f) {
  auto bad = [](const char* what) { throw std::invalid_argument(what); };
  if (f.capacity < 1) bad("capacity must be 1 to 127");
  if (f.initial > f.capacity) bad("initialAmount must be 0 to capacity");
  // These are held against the capacity as read, defaults included: a file with only "capacity": 2
  // is refused, because freeAmount stays at 3.
  for (int amount : {f.entryFee, f.freeAmount, f.rewardedAmount})
    if (amount < 1 || amount > f.capacity) bad("entryFee, freeAmount and rewardedAmount must be 1 to capacity");
  // Written as a negation so that NaN, which compares false with everything, is refused too.
  if (!(f.consumptionRatePerMinute > 0)) bad("consumptionRatePerMinute must be above 0");
  const FuelSources& s = f.sources;
  std::array<std::uint32_t, 7> ids{s.newPlayer,      s.rewardedVideo, s.timer,       s.multiplayerStartup,
                                   s.multiplayerWin, s.raceStartup,   s.raceDuration};
  // Sorting brings equal ids side by side: a timer set to 6 lands next to the default raceStartup.
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) bad("fuel source ids must differ");
}

}  // namespace

FuelRules ReadFuelRules(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return FuelRules();
  return ReadCatalogueFile(file, [](const json& j) {
    if (!j.is_object()) throw std::invalid_argument("the fuel catalogue must be an object");
    FuelRules f;
    f.capacity = Amount(j, "capacity", f.capacity, 127);
    // Falls back to the capacity just read, so it must follow that line: "capacity": 6 alone gives
    // 6 here, where the default 10 would fail Check.
    f.initial = Amount(j, "initialAmount", f.capacity, 127);
    f.entryFee = Amount(j, "entryFee", f.entryFee, 127);
    f.consumptionRatePerMinute = j.value("consumptionRatePerMinute", f.consumptionRatePerMinute);
    f.freeAmount = Amount(j, "freeAmount", f.freeAmount, 127);
    f.freeAfter = Amount(j, "freeAfter", f.freeAfter, 65535);
    f.rewardedAmount = Amount(j, "rewardedAmount", f.rewardedAmount, 127);
    if (j.contains("sources")) {
      const json& s = j.at("sources");
      FuelSources& ids = f.sources;
      // The pairs hold pointers into f.sources, so writing through id changes f itself.
      for (auto [name, id] : {std::pair{"newPlayer", &ids.newPlayer}, {"rewardedVideo", &ids.rewardedVideo},
                              {"timer", &ids.timer}, {"multiplayerStartup", &ids.multiplayerStartup},
                              {"multiplayerWin", &ids.multiplayerWin}, {"raceStartup", &ids.raceStartup},
                              {"raceDuration", &ids.raceDuration}})
        *id = UnsignedOr(s, name, *id);
    }
    Check(f);
    return f;
  });
}

}  // namespace Redirar::Rules
