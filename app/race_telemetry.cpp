/*
 * Writes one line per late frame and one when the finish event arrives, both through the same
 * append stream. The finish subscription is held between OnEnable and OnDisable, while the stream
 * stays open as long as the component lives.
 */
#include "app/race_telemetry.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/vehicle/car_dynamics.h"
#include "race/checkpoint_controller.h"
#include "race/race_start_controller.h"

namespace app {

RaceTelemetry::RaceTelemetry(const std::filesystem::path& file) : out_(file, std::ios::app) {
  if (!out_) spdlog::error("Cannot write the race's telemetry to {}", file.string());
}

void RaceTelemetry::OnEnable() { subscriptions_.Add(FinishLineController::onFinished, [this](const LapResult& lap) { Finished(lap); }); }

void RaceTelemetry::OnLateFrame() {
  // A failed open, or a later failed write, leaves the stream in its error state, so from then on
  // nothing is written.
  if (!out_) return;
  const engine::Transform& car = transform();
  const auto* dynamics = gameObject().GetComponent<Kestrix::Car::CarDynamics>();
  // Looked up anew each frame; with no start controller or no dynamics the line keeps all its
  // fields, filled with 0 and "none".
  const auto* start = engine().FindComponent<RaceStartController>();
  const engine::Vector3 p = car.Position(), f = car.Forward();
  out_ << fmt::format("car {:.4f} {:.3f} {:.3f} {:.3f} {:.5f} {:.5f} {:.5f} {:.3f} {} {}\n", engine().time().time, p.x,
                      p.y, p.z, f.x, f.y, f.z, dynamics ? dynamics->Speed() : 0.0f,
                      start && start->IsRaceStarted() ? 1 : 0, dynamics ? dynamics->ControllerMode() : "none")
       << std::flush;
}

void RaceTelemetry::Finished(const LapResult& lap) {
  if (!out_) return;
  out_ << fmt::format("finish {:.3f} {:.0f} {}\n", lap.raceTime, lap.penalties, lap.isValidTime ? 1 : 0) << std::flush;
}

}  // namespace app
