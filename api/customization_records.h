#pragma once
// Records of the car's looks: applied skins and owned customizations.
#include <cstdint>
#include <tuple>
#include <vector>

#include "api/json_record.h"

namespace Redirar {

// The look of one part of the car: body, wheels or helmet.
struct Skin {
  std::uint32_t decal = 0;
  std::vector<std::uint32_t> colors;
  std::uint32_t addon = 0;

  static constexpr auto Fields() {
    return std::make_tuple(Json::field("decal", &Skin::decal), Json::field("colors", &Skin::colors),
                           Json::field("addon", &Skin::addon));
  }
};

// Body of POST "customizations/{0}".
struct SkinsRequestData {
  Skin car_body;
  Skin wheels;
  Skin helmet;

  static constexpr auto Fields() {
    using R = SkinsRequestData;
    return std::make_tuple(Json::field("car_body", &R::car_body), Json::field("wheels", &R::wheels),
                           Json::field("helmet", &R::helmet));
  }
};

// Reply of GET "customizations/{0}" (the customization fetcher's record); the same
// three skins as the request.
using CustomizationFetcherResponseData = SkinsRequestData;

// Reply of "customizations/{0}/unlocked" (the unlocked fetcher's record).
struct UnlockedFetcherResponseData {
  std::vector<std::uint32_t> decals;
  std::vector<std::uint32_t> colors;
  std::vector<std::uint32_t> addons;

  static constexpr auto Fields() {
    using R = UnlockedFetcherResponseData;
    return std::make_tuple(Json::field("decals", &R::decals), Json::field("colors", &R::colors),
                           Json::field("addons", &R::addons));
  }
};

}  // namespace Redirar
