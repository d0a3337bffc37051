#pragma once
// The countries a player can race for (content/catalogue/nationalities.json). Their ids
// are the server's country ids: national leaderboards and records group by them.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"

struct Nationality {
  std::uint32_t id = 0;
  std::string name;
  std::string code;
  std::string flag;  // picture resource path
};

class UnknownNationality : public std::runtime_error {
 public:
  explicit UnknownNationality(std::uint32_t id)
      : std::runtime_error("Unknown nationality " + std::to_string(id)), nationalityId(id) {}
  std::uint32_t nationalityId;
};

class NationalitiesListBehaviour : public engine::BaseBehaviour {
 public:
  NationalitiesListBehaviour(std::vector<Nationality> nationalities, std::uint32_t defaultNationalityId,
                             std::string blankNationalityFlag)
      : nationalities(std::move(nationalities)),
        defaultNationalityId(defaultNationalityId),
        blankNationalityFlag(std::move(blankNationalityFlag)) {}

  // Throws UnknownNationality.
  const Nationality& getNationality(std::uint32_t id) const;
  // The blank flag for an id the catalogue lacks.
  std::string getFlag(std::uint32_t id) const;
  // The default nationality first, then the others by code.
  std::vector<Nationality> getAll() const;

  std::vector<Nationality> nationalities;
  std::uint32_t defaultNationalityId = 1;
  std::string blankNationalityFlag;
};

struct NationalitiesCatalogue {
  std::vector<Nationality> nationalities;
  std::uint32_t defaultNationalityId = 1;
  std::string blankNationalityFlag;
};
// Throws std::runtime_error naming the file when it cannot be read.
NationalitiesCatalogue LoadNationalities(const std::filesystem::path& file);
NationalitiesCatalogue ShippedNationalities();
