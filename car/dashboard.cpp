/*
 * Turns a car's motion into dashboard readings and assembles the on-screen board that shows them.
 * DashboardTemplate builds the objects and joins them with plain pointers; after that the work
 * runs in the engine's start and frame callbacks. Speed goes through DashBoard, which keeps it as
 * text for SpeedBehaviour to copy, while the gear label, the arc and the backlight read the
 * drivetrain directly. The speed unit arrives separately: SpeedUnitBehaviour pushes it into
 * DashBoard on start and when the options are applied.
 */
#include "car/dashboard.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "car/kers.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "options/game_options.h"
#include "widgets/ui_builders.h"

namespace Race {

float SpeedFactor(SpeedUnit unit) { return unit == SpeedUnit::Mph ? 2.237f : 3.6f; }

// The sign is dropped first, so reversing at -10 m/s shows 36 in km/h.
long DisplaySpeed(float metresPerSecond, SpeedUnit unit) {
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  return static_cast<long>(std::nearbyint(std::abs(metresPerSecond) * SpeedFactor(unit)));
}

std::string GearText(int gear, int neutralGear, const char* neutral) {
  if (gear < neutralGear) return "R";
  if (gear == neutralGear) return neutral;
  return std::to_string(gear - neutralGear);
}

float RpmFraction(const Kestrix::Car::Drivetrain* car) {
  if (!car || car->MaxRpm() <= 0) return 0;
  return std::clamp(car->Rpm() / car->MaxRpm(), 0.0f, 1.0f);
}

// A value other than Mph falls back to Kmh. After start the unit has to change through here: the
// text reads digitalSpeedoUnit but displaySpeed_ uses factor_, and setting the field alone would
// leave them in different units.
void DashBoard::SetUnit(SpeedUnit unit) {
  digitalSpeedoUnit = unit == SpeedUnit::Mph ? SpeedUnit::Mph : SpeedUnit::Kmh;
  factor_ = SpeedFactor(digitalSpeedoUnit);
}

void DashBoard::OnStart() {
  dynamics_ = gameObject().GetComponentInParent<Kestrix::Car::CarDynamics>();
  SetUnit(digitalSpeedoUnit);
}

void DashBoard::OnFrame() {
  if (!dynamics_) return;
  const float v = std::abs(speedoMeterType == SpeedoMeterType::WheelSpeed ? dynamics_->DrivenWheelSpeed()
                                                                            : dynamics_->Speed());
  displaySpeed_ = v * factor_;
  // The candidate is the unrounded speed in the shown unit: 111.85 at 50 m/s in mph, where the
  // text says 112.
  if (topSpeed) topSpeed(displaySpeed_);
  const Kestrix::Car::Drivetrain& car = dynamics_->drivetrain();
  // With the default factor of 0.2, 6000 rpm turns the needle 6000 x 0.2 / 10 = 120 degrees from
  // its rest angle.
  tachoNeedle_ = tachoMeterNeedleAngle + car.Rpm() * std::max(RPMFactor, 0.0f) / 10;
  // The dial stays in km/h whatever unit is chosen, hence the fixed 3.6; factors under 0.5 are
  // raised to 0.5.
  speedoNeedle_ = v * 3.6f * std::max(speedoMeterFactor, 0.5f) + speedoMeterNeedleAngle;
  // The qualifier is needed because DashBoard's own DisplaySpeed() hides the free function of that
  // name.
  speedText_ = std::to_string(Race::DisplaySpeed(v, digitalSpeedoUnit));
  gearText_ = Race::GearText(car.Gear(), car.NeutralGear(), "H");
}

void SpeedBehaviour::OnFrame() {
  if (dashboard && text) text->text = dashboard->SpeedText();
}

void GearBehaviour::OnFrame() {
  if (car && text) text->text = GearText(car->Gear(), car->NeutralGear(), "N");
}

void TachometerBehaviour::OnLateFrame() {
  if (!image) return;
  image->SetMaterialFloat("_Angle", startAngle / 180.0f * engine::kPi);
  // At the default multiplier a full arc is 1.5 pi, or 270 degrees, the same sweep
  // DashboardTemplate gives the track.
  image->SetMaterialFloat("_Length", PiMultifplier * engine::kPi * RpmFraction(car));
}

void DashboardBehaviour::Show(Light light) {
  lit_ = light;
  if (!image) return;
  const Picture& p = light == Light::Both         ? bothLit
                     : light == Light::Kers       ? kersLit
                     : light == Light::Tachometer ? tachometerLit
                                                  : unlit;
  image->sprite = p.sprite;
  image->SetColor(p.color);
}

void DashboardBehaviour::OnStart() { Show(Light::Unlit); }

void DashboardBehaviour::OnLateFrame() {
  const bool boosting = kers && kers->isBoosting();
  // Going through the fraction caps the speed at MaxRpm, so an overrevving engine can't pass a
  // threshold set above that maximum.
  const bool shift = car && RpmFraction(car) * car->MaxRpm() > shiftingRpm;
  Show(boosting && shift ? Light::Both : boosting ? Light::Kers : shift ? Light::Tachometer : Light::Unlit);
}

const std::map<std::string, std::string> SpeedUnitBehaviour::labels{{"Kmh", "km/h"}, {"Mph", "mph"}};

void SpeedUnitBehaviour::OnStart() {
  Apply();
  // The handler captures this, so the subscription must not outlive the component; OnDestroy
  // clears it.
  if (options) subscriptions_.Add(options().OnOptionsApply(), [this] { Apply(); });
}

void SpeedUnitBehaviour::Apply() {
  const SpeedUnit unit = options && options().speedUnit == 1 ? SpeedUnit::Mph : SpeedUnit::Kmh;
  if (dashboard) dashboard->SetUnit(unit);
  if (text) text->text = labels.at(unit == SpeedUnit::Mph ? "Mph" : "Kmh");
}

namespace {

engine::Image& Arc(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Vector2 position,
                   float size, float thickness, float trackDegrees) {
  engine::GameObject& o = scene.CreateObject(name, &parent);
  PlaceRect(o, {0.5f, 0.5f}, position, {size, size});
  auto& image = o.AddComponent<engine::Image>();
  image.raycastTarget = false;
  image.SetMaterialFloat("_Thickness", thickness);
  image.SetMaterialFloat("_Track", trackDegrees / 180.0f * engine::kPi);
  image.SetMaterialFloat("_Angle", 225.0f / 180.0f * engine::kPi);
  image.SetMaterialFloat("_Length", 0);
  return image;
}

}  // namespace

void ResolutionBehaviour::Apply() {
  if (!canvas) return;
  // LayoutFor returns a C string; the string_view makes this compare characters, not pointers.
  const bool narrow = std::string_view(LayoutFor(canvas->ScreenSize().x)) == "mobile";
  // This repeats every frame, so mobile() and desktop() should do nothing when their layout is
  // already in place.
  for (Responsive* r : responsive) {
    if (narrow) r->mobile();
    else r->desktop();
  }
}

void ResponsiveDashboard::mobile() {
  auto* rect = gameObject().GetComponent<engine::RectTransform>();
  // A second call while already narrow must stop here, or the narrow layout would be saved as the
  // desktop one and the original lost.
  if (!rect || mobile_) return;
  desktopPosition_ = rect->anchoredPosition;
  desktopSize_ = rect->sizeDelta;
  rect->anchoredPosition = kMobilePosition;
  rect->sizeDelta = kMobileSize;
  mobile_ = true;
}

void ResponsiveDashboard::desktop() {
  auto* rect = gameObject().GetComponent<engine::RectTransform>();
  // Without an earlier mobile() there is no saved layout, so the rect is left as it was built.
  if (!rect || !mobile_) return;
  rect->anchoredPosition = desktopPosition_;
  rect->sizeDelta = desktopSize_;
  mobile_ = false;
}

Dashboard DashboardTemplate(engine::Scene& scene, engine::GameObject& hud, engine::GameObject& car,
                            std::function<const GameOptions&()> options, std::function<void(float)> topSpeed) {
  Dashboard d;
  auto* drivetrain = car.GetComponentInParent<Kestrix::Car::Drivetrain>();
  // The board hangs under the car because its OnStart searches the parents for CarDynamics.
  engine::GameObject& boardObject = scene.CreateObject("DashBoard", &car);
  d.board = &boardObject.AddComponent<DashBoard>();
  d.board->topSpeed = std::move(topSpeed);

  engine::GameObject& root = AddPanel(scene, &hud, "Dashboard", {0.5f, 0}, {0, 14}, {360, 156}, {0, 0, 0, 0.7f});
  d.root = &root;
  auto* panel = root.GetComponent<engine::Image>();
  panel->cornerRadius = 28;
  panel->raycastTarget = false;
  panel->outlineWidth = 2;
  panel->outlineColor = {1, 1, 1, 0.18f};
  d.backlight = &root.AddComponent<DashboardBehaviour>();
  d.backlight->image = panel;
  d.backlight->car = drivetrain;
  // Lights 400 rpm before the upshift point, for example at 12600 for a shiftUpRpm of 13000;
  // without a drivetrain the default threshold stays.
  if (drivetrain) d.backlight->shiftingRpm = drivetrain->shiftUpRpm - 400;

  auto& tacho = root.AddComponent<TachometerBehaviour>();
  tacho.car = drivetrain;
  tacho.image = &Arc(scene, root, "Tachometer", {-100, 0}, 136, 12, 270);
  auto& gear = AddLabel(scene, root, "Gear", {0.5f, 0.5f}, {-100, -2}, {90, 80}, 60);
  gear.bold = true;
  auto& gearBehaviour = root.AddComponent<GearBehaviour>();
  gearBehaviour.car = drivetrain;
  gearBehaviour.text = &gear;

  auto& speed = AddLabel(scene, root, "Speed", {0.5f, 0.5f}, {40, 14}, {150, 70}, 58);
  speed.bold = true;
  auto& speedBehaviour = root.AddComponent<SpeedBehaviour>();
  speedBehaviour.dashboard = d.board;
  speedBehaviour.text = &speed;
  auto& unit = AddLabel(scene, root, "SpeedUnit", {0.5f, 0.5f}, {40, -40}, {150, 30}, 22);
  unit.SetColor({0.8f, 0.85f, 0.9f, 1});
  auto& unitBehaviour = root.AddComponent<SpeedUnitBehaviour>();
  unitBehaviour.dashboard = d.board;
  unitBehaviour.text = &unit;
  unitBehaviour.options = std::move(options);

  engine::Image& gaugeImage = Arc(scene, root, "KersGauge", {140, 0}, 70, 8, 270);
  auto& gauge = gaugeImage.gameObject().AddComponent<KersInterfaceBehaviour>();
  gauge.image = &gaugeImage;
  auto& kersLabel = AddLabel(scene, gaugeImage.gameObject(), "Label", {0.5f, 0.5f}, {0, 0}, {70, 30}, 15, "KERS");
  kersLabel.bold = true;

  d.kersInput = &root.AddComponent<KersButtonInputBehaviour>();
  auto& kers = root.AddComponent<KersBehaviour>();
  kers.car = drivetrain;
  kers.KersInterface = &gauge;
  d.kers = &kers;
  d.backlight->kers = &kers;

  auto& resolution = root.AddComponent<ResolutionBehaviour>();
  resolution.canvas = hud.GetComponentInParent<engine::Canvas>();
  resolution.responsive.push_back(&root.AddComponent<ResponsiveDashboard>());
  return d;
}

}  // namespace Race
