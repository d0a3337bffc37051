#pragma once
// The sales take the server's timings from every start-up's intro reply.
#include "economy/sales.h"
#include "engine/game_object.h"
#include "services/analytics_initializer.h"
#include "startup/startup_steps.h"

namespace Kestrix {

class SalesStartup : public Redirar::IntroStateBuilder {
 public:
  void CreateFromIntro(const Redirar::UserIntroResponseData& reply, float) override {
    Sales& sales = Sales::GetInstance();
    sales.CreateFromFiles(reply.sales_duration, reply.sales_after, reply.sales_custom_cooldown,
                          reply.sales_random_cooldown, reply.sales_next_tier_chance);
    // Beside the sales, so a sale that begins during a race is reported too.
    if (!sales.gameObject().GetComponent<SalesTracker>())
      sales.gameObject().AddComponent<SalesTracker>(&Tracking::AnalyticsInitializer::GetInstance().analytics());
  }
};

}  // namespace Kestrix
