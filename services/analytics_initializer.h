#pragma once
// Chooses the analytics implementation once per run, on first use: the console one in a
// development build, otherwise JSON lines in a file ("analytics.jsonl" in the data
// directory unless a file is set). Every reporter reads
// AnalyticsInitializer::GetInstance().analytics().
#include <filesystem>
#include <memory>

#include "engine/singleton.h"
#include "services/analytics.h"

namespace Tracking {

struct AnalyticsChoice {
  bool development = false;
  std::filesystem::path file;  // empty: the data directory's "analytics.jsonl"
};

// What this build is: a development build when assertions are on.
AnalyticsChoice BuildAnalyticsChoice();
std::unique_ptr<Analytics> CreateAnalytics(const AnalyticsChoice& choice);

class AnalyticsInitializer : public engine::Singleton<AnalyticsInitializer> {
 public:
  // Sets what the next instance chooses; the game calls it once before the engine runs.
  static void Choose(AnalyticsChoice choice);
  Analytics& analytics() { return *analytics_; }
  bool IsReady() const { return analytics_ && analytics_->IsReady(); }

 protected:
  void OnSingletonCreate() override;

 private:
  std::unique_ptr<Analytics> analytics_;
};

}  // namespace Tracking
