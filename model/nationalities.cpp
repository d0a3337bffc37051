/*
 * Finds nationalities by id with a linear search and loads their catalogue from JSON. The lookups
 * differ on an unknown id: one throws, the other falls back to the blank flag.
 */
#include "model/nationalities.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "model/catalogue_directory.h"

// The reference points into the list, so it holds only until the list changes.
const Nationality& NationalitiesListBehaviour::getNationality(std::uint32_t id) const {
  for (const Nationality& n : nationalities)
    if (n.id == id) return n;
  throw UnknownNationality(id);
}

std::string NationalitiesListBehaviour::getFlag(std::uint32_t id) const {
  for (const Nationality& n : nationalities)
    if (n.id == id) return n.flag;
  return blankNationalityFlag;
}

std::vector<Nationality> NationalitiesListBehaviour::getAll() const {
  // A copy is sorted, which keeps the catalogue's own order intact.
  std::vector<Nationality> all = nationalities;
  std::stable_sort(all.begin(), all.end(), [this](const Nationality& a, const Nationality& b) {
    const bool aFirst = a.id == defaultNationalityId, bFirst = b.id == defaultNationalityId;
    // The default wins only when exactly one side has its id; otherwise the codes decide, and
    // equal codes keep their catalogue order.
    if (aFirst != bFirst) return aFirst;
    return a.code < b.code;
  });
  return all;
}

NationalitiesCatalogue LoadNationalities(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("Cannot read " + file.string());
  try {
    const nlohmann::json j = nlohmann::json::parse(in);
    NationalitiesCatalogue catalogue;
    catalogue.defaultNationalityId = j.at("defaultNationalityId").get<std::uint32_t>();
    catalogue.blankNationalityFlag = j.at("blankNationalityFlag").get<std::string>();
    for (const auto& row : j.at("nationalities"))
      catalogue.nationalities.push_back({row.at("id").get<std::uint32_t>(), row.at("name").get<std::string>(),
                                         row.at("code").get<std::string>(), row.at("flag").get<std::string>()});
    return catalogue;
  } catch (const nlohmann::json::exception& e) {
    // A missing key, wrong type or syntax error becomes a runtime_error naming the file, like a
    // failed opening.
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

NationalitiesCatalogue ShippedNationalities() { return LoadNationalities(CatalogueDirectory() / "nationalities.json"); }
