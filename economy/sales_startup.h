#pragma once
// The sales take the server's timings from every start-up's intro reply.
#include "economy/sales.h"
#include "startup/startup_steps.h"

namespace Kestrix {

class SalesStartup : public Redirar::IntroStateBuilder {
 public:
  void CreateFromIntro(const Redirar::UserIntroResponseData& reply, float) override {
    Sales::GetInstance().CreateFromFiles(reply.sales_duration, reply.sales_after, reply.sales_custom_cooldown,
                                         reply.sales_random_cooldown, reply.sales_next_tier_chance);
  }
};

}  // namespace Kestrix
