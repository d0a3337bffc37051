#pragma once
// Smoothing of accelerometer readings for the steering wheel model. The controllers read
// the raw value: a filter there would make the car answer late to the player's hands.
#include "engine/math.h"

namespace Race::AccelerationHelper {

// Per component: currentAcc × factor + lastAcc × (1 − factor).
inline engine::Vector3 LowPassFilter(engine::Vector3 lastAcc, engine::Vector3 currentAcc,
                                     float lowPassFilteringFactor) {
  return currentAcc * lowPassFilteringFactor + lastAcc * (1.0f - lowPassFilteringFactor);
}

}  // namespace Race::AccelerationHelper
