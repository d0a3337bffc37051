/*
 * Turns the intro reply into the process-wide fuel states, and starts the server's set-up of a new
 * tank on an object made for it.
 */
#include "fuel/fuel_startup.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "fuel/fuel_consumption_state.h"
#include "fuel/fuel_initializer.h"
#include "fuel/fuel_state.h"
#include "fuel/server_fuel_consumption.h"

namespace Kestrix {

void FuelStartup::CreateFromIntro(const Redirar::UserIntroResponseData& reply, float realTime) {
  FuelState& tank = FuelState::CreateFromServer(reply.fuel_init, reply.fuel_free_amount, reply.fuel_rewarded_amount,
                                                reply.fuel_amount, reply.fuel_capacity, reply.free_fuel_after, realTime);
  // A cost that does not fit a byte is not stored: the cast would turn 256 into 0, a free room.
  if (reply.room_fuel_cost >= 0 && reply.room_fuel_cost <= 255)
    tank.SetRoomFuelCost(static_cast<std::uint8_t>(reply.room_fuel_cost));
  Fuel::FuelConsumptionState::CreateFromServer(reply.fuel_entry_fee, reply.fuel_consumption_rate);
  Fuel::ServerFuelConsumptionBehaviour::GetInstance();
}

void FuelStartup::InitializeNewFuelPlayer(std::function<void()> done) {
  auto& initializer = engine::Engine::Current()->ActiveScene().CreateObject("FuelInitializer").AddComponent<FuelInitializerBehaviour>();
  // Subscribed before the request starts, so the event cannot be missed. An empty function is left
  // out because calling one throws.
  if (done) initializer.OnFuelInitialized.Subscribe(std::move(done));
  initializer.NewPlayer();
}

}  // namespace Kestrix
