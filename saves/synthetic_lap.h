#pragma once
// A 90-second lap at 50 samples per second with car-like motion: varying speed, curving
// heading, gentle elevation, pitch and roll from braking and cornering, and the race
// clock advancing once per physics step.
#include "model/car_data.h"

namespace Kestrix::Saves {

CarDataCollection SyntheticLap(float seconds = 90.0f, float samplesPerSecond = 50.0f);

}  // namespace Kestrix::Saves
