#pragma once
// Records of the fuel tank.
#include <cstdint>
#include <string>
#include <tuple>

#include "api/json_record.h"
#include "api/player_records.h"

namespace Redirar {

// Body of "fuels": amount is positive for fuel gained, negative for fuel a race burns.
struct FuelRequestData {
  std::uint32_t user = 0;
  std::uint32_t source = 0;
  std::int32_t amount = 0;

  static constexpr auto Fields() {
    using R = FuelRequestData;
    return std::make_tuple(Json::field("user", &R::user), Json::field("source", &R::source),
                           Json::field("amount", &R::amount));
  }
};

// The same for a watched advert's fuel, with the view token the server issued for it.
struct AdvertFuelRequestData {
  std::uint32_t user = 0;
  std::uint32_t source = 0;
  std::int32_t amount = 0;
  std::string token;

  static constexpr auto Fields() {
    using R = AdvertFuelRequestData;
    return std::make_tuple(Json::field("user", &R::user), Json::field("source", &R::source),
                           Json::field("amount", &R::amount), Json::field("token", &R::token));
  }
};

// Body of "fuels/inits".
struct InitFuelRequestData {
  std::uint32_t user = 0;
  static constexpr auto Fields() { return std::make_tuple(Json::field("user", &InitFuelRequestData::user)); }
};

struct FuelSourceResponseData {
  std::uint32_t id = 0;
  std::string name;

  static constexpr auto Fields() {
    return std::make_tuple(Json::field("id", &FuelSourceResponseData::id),
                           Json::field("name", &FuelSourceResponseData::name));
  }
};

struct FuelResponseData {
  std::uint32_t id = 0;
  CreateUserResponseData user;
  FuelSourceResponseData source;
  std::int8_t amount = 0;  // the change applied, or the initial amount for "fuels/inits"
  std::string inserted;

  static constexpr auto Fields() {
    using R = FuelResponseData;
    return std::make_tuple(Json::field("id", &R::id), Json::field("user", &R::user),
                           Json::field("source", &R::source), Json::field("amount", &R::amount),
                           Json::field("inserted", &R::inserted));
  }
};

// Reply of "fuels" and "fuels/inits".
struct RefuelResponseData {
  FuelResponseData fuel;
  std::uint16_t free_fuel_after = 0;  // seconds until the free canister is ready

  static constexpr auto Fields() {
    using R = RefuelResponseData;
    return std::make_tuple(Json::field("fuel", &R::fuel), Json::field("free_fuel_after", &R::free_fuel_after));
  }
};

}  // namespace Redirar
