/*
 * Holds a process-wide choice that Choose writes and OnSingletonCreate reads once, so the
 * analytics object is fixed when the instance is created and a later choice does not alter it.
 */
#include "services/analytics_initializer.h"

#include <optional>

#include "engine/device.h"
#include "services/devel_analytics.h"
#include "services/event_analytics.h"

namespace Tracking {

namespace {
// A function-local static is built on first use, so Choose can be called at any point without
// depending on the order in which globals are set up.
std::optional<AnalyticsChoice>& Chosen() {
  static std::optional<AnalyticsChoice> choice;
  return choice;
}
}  // namespace

AnalyticsChoice BuildAnalyticsChoice() {
  AnalyticsChoice choice;
#ifndef NDEBUG
  choice.development = true;
#endif
  return choice;
}

std::unique_ptr<Analytics> CreateAnalytics(const AnalyticsChoice& choice) {
  if (choice.development) return std::make_unique<DevelAnalytics>();
  return std::make_unique<JsonLinesAnalytics>(choice.file.empty() ? engine::DataDirectory() / "analytics.jsonl"
                                                                  : choice.file);
}

void AnalyticsInitializer::Choose(AnalyticsChoice choice) { Chosen() = std::move(choice); }

// Nobody chose (a test building scenes on its own): the console, which touches no file.
void AnalyticsInitializer::OnSingletonCreate() {
  analytics_ = CreateAnalytics(Chosen().value_or(AnalyticsChoice{true, {}}));
}

}  // namespace Tracking
