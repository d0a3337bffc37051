/*
 * Runs a coroutine that asks the server for the tank until a reply is ok, then raises
 * OnFuelInitialized. The waiting_ flag spans the whole loop, delays included, so two loops never
 * overlap. OnCreate has to run before NewPlayer, because Send uses the server pointer set there.
 */
#include "fuel/fuel_initializer.h"

#include <spdlog/spdlog.h>

#include "api/api.h"
#include "api/fuel_records.h"
#include "engine/routine.h"
#include "fuel/fuel_state.h"

namespace Kestrix {

void FuelInitializerBehaviour::OnCreate() { server = &Redirar::Api::GetInstance(); }

void FuelInitializerBehaviour::NewPlayer() {
  retries = 0;
  if (waiting_) return;  // the request under way answers this call too
  waiting_ = true;
  StartRoutine(Send());
}

engine::Routine FuelInitializerBehaviour::Send() {
  for (;;) {
    Redirar::PendingReply<Redirar::RefuelResponseData> pending;
    server->InitFuel(pending.Callback());
    const Redirar::Reply<Redirar::RefuelResponseData> reply = co_await pending;
    // Counts successful replies too: a set-up that works at once leaves 1.
    ++retries;
    if (reply.ok() && reply.created) {
      if (FuelState* state = FuelState::GetInstance()) {
        state->SetInitialized(true);
        state->SetAmount(static_cast<std::uint8_t>(reply->fuel.amount));
      }
      break;
    }
    if (reply.ok()) break;  // set up already: the tank the intro gave stands
    spdlog::warn("Fuel set-up failed ({}: {}); asking again in {} s", reply.code, reply.reason, kRetryDelay);
    co_await engine::WaitSeconds(kRetryDelay);
  }
  // Cleared before the event, so a handler calling NewPlayer starts a new request.
  waiting_ = false;
  OnFuelInitialized.Invoke();
}

}  // namespace Kestrix
