#pragma once
// What a race in the window does, as text lines for a tool that watches it from outside
// the game (the test that drives a lap with real key presses reads it). Every frame:
//   car <game time> <x> <y> <z> <forward x> <forward y> <forward z> <speed m/s> <lights out 0|1> <controller mode>
// and once the finish line is crossed:
//   finish <race time s> <penalty s> <valid 0|1>
// Each line is flushed as it is written, so a reader following the file sees it at once.
#include <filesystem>
#include <fstream>

#include "engine/component.h"
#include "engine/event.h"
#include "model/lap_result.h"

namespace app {

class RaceTelemetry : public engine::Component {
 public:
  // Appends to `file`; a file that cannot be opened is logged and nothing is written.
  explicit RaceTelemetry(const std::filesystem::path& file);

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }
  void OnLateFrame() override;

 private:
  void Finished(const LapResult& lap);
  std::ofstream out_;
  engine::Subscriptions subscriptions_;
};

}  // namespace app
