/*
 * Keeps the process's free-coins state behind a file-local pointer and works out the wait from the
 * server's delay and the moment it was received.
 */
#include "economy/free_coins_state.h"

#include <memory>

#include "engine/engine.h"

namespace Kestrix {

namespace {
std::unique_ptr<FreeCoinsState> current;
}  // namespace

FreeCoinsState* FreeCoinsState::GetInstance() { return current.get(); }

FreeCoinsState& FreeCoinsState::CreateFromServer(std::uint16_t amount, std::uint32_t freeAfter, float now) {
  auto state = std::make_unique<FreeCoinsState>();
  state->amount = amount;
  state->freeAfter = freeAfter;
  state->applicationTime = now;
  // The previous state is destroyed here along with its events, so earlier pointers and
  // subscriptions do not carry over.
  current = std::move(state);
  return *current;
}

void FreeCoinsState::SetAmount(std::uint16_t value) {
  amount = value;
  OnAmountChange(amount);
}

void FreeCoinsState::SetFreeAfter(std::uint32_t seconds, float at) {
  freeAfter = seconds;
  applicationTime = at;
  OnTimerChange();
}

float FreeCoinsState::GetRemainingTime() const {
  const engine::Engine* engine = engine::Engine::Current();
  // With no engine the elapsed time counts as 0, so the whole freeAfter comes back.
  return GetRemainingTime(engine ? static_cast<float>(engine->time().realtimeSinceStartup) : applicationTime);
}

}  // namespace Kestrix
