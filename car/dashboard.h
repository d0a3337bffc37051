#pragma once
// The race's dashboard: the car's speed in the player's unit, the gear, an engine-speed
// arc, the backlight with its shift and KERS lights, and the KERS gauge. DashBoard sits
// on the car and turns the drivetrain's state into the numbers shown; the HUD components
// copy them into the on-screen dashboard every frame.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace engine {
class Image;
class Scene;
class Text;
class GameObject;
class Button;
class Canvas;
}  // namespace engine
namespace Kestrix::Car {
class CarDynamics;
class Drivetrain;
}  // namespace Kestrix::Car
class GameOptions;

namespace Race {

class KersBehaviour;
class KersButtonInputBehaviour;

enum class SpeedUnit : std::int32_t { Kmh = 0, Mph = 1 };

// Metres per second to the unit shown: 3.6 for km/h, 2.237 for mph.
float SpeedFactor(SpeedUnit unit);
// The whole number the dashboard shows for `metresPerSecond`, halves to the even neighbour.
long DisplaySpeed(float metresPerSecond, SpeedUnit unit);
// "R" below neutral, `neutral` at neutral (the in-car text says "H", the HUD "N"), else
// the gear number counted from first.
std::string GearText(int gear, int neutralGear, const char* neutral);

class DashBoard : public engine::Component {
 public:
  enum class SpeedoMeterType { CarSpeed, WheelSpeed };

  void SetUnit(SpeedUnit unit);
  // Speed in the shown unit rounded to a whole number, halves to the even neighbour.
  const std::string& SpeedText() const { return speedText_; }
  const std::string& GearText() const { return gearText_; }
  float DisplaySpeed() const { return displaySpeed_; }
  float TachoNeedleAngle() const { return tachoNeedle_; }
  float SpeedoNeedleAngle() const { return speedoNeedle_; }

  SpeedoMeterType speedoMeterType = SpeedoMeterType::CarSpeed;
  SpeedUnit digitalSpeedoUnit = SpeedUnit::Kmh;
  float tachoMeterNeedleAngle = 0;
  float RPMFactor = 0.2f;  // degrees per 10 rpm
  float speedoMeterNeedleAngle = 0;
  float speedoMeterFactor = 1;  // degrees per km/h
  // The race's statistics, offered every frame's display speed as a top-speed candidate.
  std::function<void(float)> topSpeed;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  Kestrix::Car::CarDynamics* dynamics_ = nullptr;
  float factor_ = 3.6f;
  float displaySpeed_ = 0;
  float tachoNeedle_ = 0, speedoNeedle_ = 0;
  std::string speedText_ = "0", gearText_ = "H";
};

// Engine speed over the maximum, clamped to [0, 1].
float RpmFraction(const Kestrix::Car::Drivetrain* car);

class SpeedBehaviour : public engine::Component {
 public:
  DashBoard* dashboard = nullptr;
  engine::Text* text = nullptr;

 protected:
  void OnFrame() override;
};

class GearBehaviour : public engine::Component {
 public:
  Kestrix::Car::Drivetrain* car = nullptr;
  engine::Text* text = nullptr;

 protected:
  void OnFrame() override;
};

// An arc image: "_Angle" where it starts, "_Length" = PiMultifplier x pi x the engine
// speed's fraction of the maximum, never more than full.
class TachometerBehaviour : public engine::Component {
 public:
  Kestrix::Car::Drivetrain* car = nullptr;
  engine::Image* image = nullptr;
  float PiMultifplier = 1.5f;
  float startAngle = 225;  // degrees, counter-clockwise from the right

 protected:
  // After the frame's updates, so the arc shows this frame's engine speed.
  void OnLateFrame() override;
};

class DashboardBehaviour : public engine::Component {
 public:
  enum class Light { Unlit, Tachometer, Kers, Both };
  struct Picture {
    std::string sprite;
    engine::Color color;
  };
  Light Lit() const { return lit_; }

  // The game's own pictures are plain panels in these colours; a sprite can be named per state.
  Picture unlit{"", {0.06f, 0.07f, 0.09f, 0.78f}};
  Picture tachometerLit{"", {0.55f, 0.08f, 0.06f, 0.85f}};
  Picture kersLit{"", {0.05f, 0.3f, 0.5f, 0.85f}};
  Picture bothLit{"", {0.4f, 0.1f, 0.45f, 0.85f}};
  float shiftingRpm = 12800;
  Kestrix::Car::Drivetrain* car = nullptr;
  KersBehaviour* kers = nullptr;
  engine::Image* image = nullptr;

 protected:
  void OnStart() override;
  // After the frame's updates, so a boost pressed this frame lights at once.
  void OnLateFrame() override;

 private:
  void Show(Light light);
  Light lit_ = Light::Unlit;
};

class SpeedUnitBehaviour : public engine::Component {
 public:
  static const std::map<std::string, std::string> labels;  // {"Kmh": "km/h", "Mph": "mph"}
  DashBoard* dashboard = nullptr;
  engine::Text* text = nullptr;
  // Where the unit comes from, read on start and on every options apply.
  std::function<const GameOptions&()> options;

 protected:
  void OnStart() override;
  void OnDestroy() override { subscriptions_.Clear(); }

 private:
  void Apply();
  engine::Subscriptions subscriptions_;
};

// Something that lays itself out for the screen's width class.
class Responsive {
 public:
  virtual ~Responsive() = default;
  virtual void mobile() = 0;
  virtual void desktop() = 0;
};

// Tells each of its responsive components, on start and every frame, whether the screen
// is "mobile" (narrower than 500 pixels) or "desktop"; a window resized across the line
// changes the layout on the next frame.
class ResolutionBehaviour : public engine::Component {
 public:
  static constexpr float kMobileWidth = 500;
  static const char* LayoutFor(float pixelsWide) { return pixelsWide < kMobileWidth ? "mobile" : "desktop"; }

  engine::Canvas* canvas = nullptr;  // the HUD's: its screen is the camera's
  std::vector<Responsive*> responsive;

 protected:
  void OnStart() override { Apply(); }
  void OnFrame() override { Apply(); }

 private:
  void Apply();
};

// The on-screen dashboard's narrow-screen layout: raised clear of the touch pedals in the
// bottom corners, and a little narrower. Back on a wide screen it takes its own layout again.
class ResponsiveDashboard : public engine::Component, public Responsive {
 public:
  static constexpr engine::Vector2 kMobilePosition{0, 170};
  static constexpr engine::Vector2 kMobileSize{340, 150};

  void mobile() override;
  void desktop() override;

 private:
  bool mobile_ = false;
  engine::Vector2 desktopPosition_, desktopSize_;
};

// The on-screen dashboard at the bottom of the HUD, reading the car `car`.
struct Dashboard {
  DashBoard* board = nullptr;
  DashboardBehaviour* backlight = nullptr;
  KersBehaviour* kers = nullptr;
  KersButtonInputBehaviour* kersInput = nullptr;
  engine::GameObject* root = nullptr;
};
Dashboard DashboardTemplate(engine::Scene& scene, engine::GameObject& hud, engine::GameObject& car,
                            std::function<const GameOptions&()> options, std::function<void(float)> topSpeed);

}  // namespace Race
