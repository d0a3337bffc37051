#pragma once
// The free coins as this process knows them: how many a claim gives and when the server
// allows the next one. One per process, made anew from the intro reply at every start-up
// and never stored; the server's timer is the one that counts.
#include <cstdint>

#include "engine/event.h"
#include "startup/startup_steps.h"

namespace Kestrix {

class FreeCoinsState {
 public:
  // The current instance; nullptr before a start-up made one.
  static FreeCoinsState* GetInstance();
  static FreeCoinsState& CreateFromServer(std::uint16_t amount, std::uint32_t freeAfter, float now);

  void SetAmount(std::uint16_t value);
  std::uint16_t GetAmount() const { return amount; }
  // `applicationTime`: the real time since launch when the server said `freeAfter`.
  void SetFreeAfter(std::uint32_t seconds, float applicationTime);
  // Seconds until a claim is possible, at the running engine's real time; 0 or less once it is.
  float GetRemainingTime() const;
  float GetRemainingTime(float now) const { return static_cast<float>(freeAfter) - (now - applicationTime); }
  bool IsAvailable() const { return GetRemainingTime() <= 0; }

  engine::Event<std::uint16_t> OnAmountChange;
  engine::Event<> OnTimerChange;

 private:
  std::uint16_t amount = 0;
  std::uint32_t freeAfter = 0;
  float applicationTime = 0;
};

// The start-up's step that makes the state from the intro reply.
class FreeCoinsStartup : public Redirar::IntroStateBuilder {
 public:
  void CreateFromIntro(const Redirar::UserIntroResponseData& reply, float realTime) override {
    FreeCoinsState::CreateFromServer(reply.free_coins_amount, reply.free_coins_after, realTime);
  }
};

}  // namespace Kestrix
