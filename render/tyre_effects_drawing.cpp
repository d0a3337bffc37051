// The tyres' marks and puffs on the GPU: each car's wheels read from its dynamics once a
// frame (where they touch, on what, sliding or locked), the marks as flat dark strips
// just above the road, the puffs as soft discs turned to the camera, see-through.
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/vehicle/car_dynamics.h"
#include "render/interpolated_pose.h"
#include "render/materials.h"
#include "render/scene_gpu.h"

namespace render {

using engine::Color;
using engine::Vector3;

namespace {

constexpr float kSlideAngle = 0.14f;      // radians between the nose and the travel
constexpr float kSlideSpeed = 8;          // m/s
constexpr float kWheelspin = 6;           // m/s the driven wheels run ahead of the car
constexpr float kMarkLift = 0.025f;       // metres over the road, clear of its depth
constexpr Color kRubber{0.04f, 0.04f, 0.045f, 0.55f};
constexpr Color kEarth{0.66f, 0.58f, 0.46f, 1};

WheelContact::Ground GroundOf(const engine::Collider* surface) {
  if (!surface) return WheelContact::Ground::Air;
  const std::string& m = surface->Material();
  if (m == "Grass" || m == "Gravel" || m == "Sand") return WheelContact::Ground::Loose;
  return WheelContact::Ground::Road;
}

std::vector<WheelContact> ContactsOf(const Kestrix::Car::CarDynamics& car) {
  const Kestrix::Car::CarSettings& s = car.Settings();
  const Vector3 at = DrawnPosition(car.gameObject());
  const engine::Quaternion turn = DrawnRotation(car.gameObject());
  const Vector3 side = turn * Vector3{1, 0, 0};
  const Vector3 across = Vector3{side.x, 0, side.z}.Normalized();
  const float speed = car.Speed();
  const bool sliding = std::abs(car.Slip()) > kSlideAngle && speed > kSlideSpeed;
  const bool spinning = car.DrivenWheelSpeed() - speed > kWheelspin;
  const bool locked = car.RawBrake() > 0.6f && speed > kSlideSpeed && std::abs(car.DrivenWheelSpeed()) < speed * 0.6f;
  const float y = s.connectionHeight - s.suspensionRestLength - s.wheelRadius;
  std::vector<WheelContact> out;
  for (int i = 0; i < Kestrix::Car::CarDynamics::kWheels; ++i) {
    WheelContact w;
    const engine::Collider* surface = car.WheelSurface(i);
    w.ground = GroundOf(surface);
    w.at = at + turn * Vector3{i % 2 ? s.halfTrack : -s.halfTrack, y, i < 2 ? s.frontAxle : s.rearAxle};
    w.across = across;
    w.speed = speed;
    w.sliding = sliding || (i >= 2 && spinning);
    w.locked = locked;
    if (surface) {
      // Thrown up, grass and gravel show the dry earth under them more than their own colour.
      const Color ground = MaterialColor(surface->Material());
      w.dust = {ground.r * 0.35f + kEarth.r * 0.65f, ground.g * 0.35f + kEarth.g * 0.65f,
                ground.b * 0.35f + kEarth.b * 0.65f, 1};
    }
    out.push_back(w);
  }
  return out;
}

// A mesh in its corners' colours, where the world has it, lit by the scene.
void DrawInTheirColours(ScenePrograms& g, const Mesh& mesh) {
  g.UseWorldVertexColors();
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
  glUniform1i(g.vertexColor, 0);
}

}  // namespace

void SceneRenderer::UpdateTyreEffects(engine::Engine& engine) {
  Gpu& g = *gpu_;
  const float dt = engine.time().deltaTime;
  int index = 0;
  for (const auto* car : engine.ActiveScene().FindComponents<Kestrix::Car::CarDynamics>())
    g.tyres.Update(index++, ContactsOf(*car), dt);
  g.tyres.Age(dt);
}

void SceneRenderer::DrawTyreMarks() {
  Gpu& g = *gpu_;
  if (g.tyres.Marks().empty()) return;
  if (g.marksUploaded != g.tyres.MarksVersion()) {
    std::vector<Vector3> p, n;
    std::vector<Color> c;
    std::vector<std::uint32_t> idx;
    for (const TyreMark& m : g.tyres.Marks()) {
      const Vector3 half = m.across * (m.width / 2), lift{0, kMarkLift, 0};
      const auto base = static_cast<std::uint32_t>(p.size());
      for (Vector3 v : {m.from - half, m.from + half, m.to + half, m.to - half}) {
        p.push_back(v + lift);
        n.push_back({0, 1, 0});
        c.push_back(kRubber);
      }
      for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
    }
    g.marks.Upload(p, n, idx, &c);
    g.marksUploaded = g.tyres.MarksVersion();
  }
  DrawInTheirColours(g, g.marks);
}

void SceneRenderer::DrawPuffs(engine::Quaternion look) {
  Gpu& g = *gpu_;
  if (g.tyres.Puffs().empty()) return;
  const Vector3 right = look * Vector3{1, 0, 0}, up = look * Vector3{0, 1, 0};
  std::vector<Vector3> p, n;
  std::vector<Color> c;
  std::vector<std::uint32_t> idx;
  constexpr int kRim = 8;
  for (const Puff& puff : g.tyres.Puffs()) {
    // Thickest a moment after it is thrown up, then thinning out as it spreads.
    const float fade = std::min(1.0f, puff.age * 8) * (1 - puff.age / puff.life);
    const auto base = static_cast<std::uint32_t>(p.size());
    p.push_back(puff.at);
    c.push_back({puff.color.r, puff.color.g, puff.color.b, puff.color.a * fade});
    for (int k = 0; k < kRim; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / kRim;
      p.push_back(puff.at + (right * std::cos(a) + up * std::sin(a)) * puff.size);
      c.push_back({puff.color.r, puff.color.g, puff.color.b, 0});
    }
    for (int k = 0; k < kRim; ++k)
      for (std::uint32_t v : {0u, 1u + static_cast<std::uint32_t>(k), 1u + static_cast<std::uint32_t>((k + 1) % kRim)})
        idx.push_back(base + v);
  }
  n.assign(p.size(), {0, 1, 0});
  g.puffs.Upload(p, n, idx, &c);
  DrawInTheirColours(g, g.puffs);
}

}  // namespace render
