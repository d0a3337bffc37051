#pragma once
// Records of house promotions and push subscriptions.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "api/json_record.h"

namespace Redirar {

// Body of "onesignalusers".
struct SubsribeOneSignalUserRequest {
  std::uint32_t user = 0;
  std::string osid;  // the push service's id of this device

  static constexpr auto Fields() {
    using R = SubsribeOneSignalUserRequest;
    return std::make_tuple(Json::field("user", &R::user), Json::field("osid", &R::osid));
  }
};

struct PromoResponseData {
  std::uint32_t id = 0;
  std::string title;
  std::string body;
  std::string target;
  std::uint32_t duration = 0;  // milliseconds
  std::uint32_t after = 0;     // milliseconds

  static constexpr auto Fields() {
    using R = PromoResponseData;
    return std::make_tuple(Json::field("id", &R::id), Json::field("title", &R::title), Json::field("body", &R::body),
                           Json::field("target", &R::target), Json::field("duration", &R::duration),
                           Json::field("after", &R::after));
  }
};

// Reply of "promos/{0}/next": the first promotion, if any, is the next one.
struct NextPromoResponseData {
  std::vector<PromoResponseData> promo;
  static constexpr auto Fields() { return std::make_tuple(Json::field("promo", &NextPromoResponseData::promo)); }
};

// Body of POST "promos".
struct PromoViewData {
  std::int32_t promo = 0;
  std::int32_t user = 0;
  std::int32_t views = 1;
  std::int32_t clicks = 0;

  static constexpr auto Fields() {
    using R = PromoViewData;
    return std::make_tuple(Json::field("promo", &R::promo), Json::field("user", &R::user),
                           Json::field("views", &R::views), Json::field("clicks", &R::clicks));
  }
};

// Body of "promos/{id}/tokens", sent as a promotion starts playing as a rewarded video,
// and its reply: the view token its reward is claimed with.
struct AdvertTokenRequestData {
  std::uint32_t user = 0;
  static constexpr auto Fields() { return std::make_tuple(Json::field("user", &AdvertTokenRequestData::user)); }
};
struct AdvertTokenResponseData {
  std::string token;
  static constexpr auto Fields() { return std::make_tuple(Json::field("token", &AdvertTokenResponseData::token)); }
};

}  // namespace Redirar
