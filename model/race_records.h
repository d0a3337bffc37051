#pragma once
// Where the race reads the stored record of the track (`Stats`) and writes the record of
// the race under way (`ActualStats`). The local object store provides the real one; a
// race without it (tests, tools) uses InMemoryRaceRecords.
#include <string>

#include "model/statistic.h"

class RaceRecords {
 public:
  virtual ~RaceRecords() = default;
  virtual Statistic& Stats() = 0;
  virtual Statistic& ActualStats() = 0;
  // Makes `best` the stored record of its track and persists it.
  virtual void SaveStats(const Statistic& best) = 0;
};

class InMemoryRaceRecords : public RaceRecords {
 public:
  explicit InMemoryRaceRecords(const std::string& scene) : stats_(scene), actual_(scene) {}
  Statistic& Stats() override { return stats_; }
  Statistic& ActualStats() override { return actual_; }
  void SaveStats(const Statistic& best) override {
    stats_ = best;
    ++saves;
  }
  int saves = 0;

 private:
  Statistic stats_;
  Statistic actual_;
};
