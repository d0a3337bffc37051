#pragma once
// A driver the "ai" controller mode asks for its inputs, in the order the car polls them.
namespace Kestrix::Car {

class ICarAI {
 public:
  virtual ~ICarAI() = default;
  virtual float GetThrottleInput() = 0;
  virtual float GetBrakeInput() = 0;
  virtual float GetSteerInput() = 0;
  virtual float GetHandbrakeInput() = 0;
  virtual float GetClutchInput() = 0;
  virtual bool IsEngineStarted() = 0;
  virtual int GetTargetGear() = 0;
};

}  // namespace Kestrix::Car
