// The sun's shadows: the circuit, its scenery and the cars drawn into a depth map from
// the sun, round the ground the camera looks towards, before the lit pass reads it.
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/vehicle/car_dynamics.h"
#include "render/interpolated_pose.h"
#include "render/scene_gpu.h"
#include "track/track.h"

namespace render {

using engine::Quaternion;
using engine::Vector3;

namespace {

// A box `half` metres each way round the origin of the view, `depth` metres deep.
Matrix4 Orthographic(float half, float nearPlane, float farPlane) {
  Matrix4 o;
  o.at(0, 0) = 1 / half;
  o.at(1, 1) = 1 / half;
  o.at(2, 2) = -2 / (farPlane - nearPlane);
  o.at(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
  return o;
}

}  // namespace

bool SceneRenderer::DrawSunShadowMap(engine::Engine& engine, Vector3 eye, Quaternion look, bool detailed) {
  Gpu& g = *gpu_;
  if (!g.sunShadowMap.Bind()) return false;
  FrameUniforms& f = g.frame;
  // The map covers the ground round the point the camera looks towards.
  const Vector3 forward = look * Vector3::Forward();
  const Vector3 centre{eye.x + forward.x * 40, track_->landHeight, eye.z + forward.z * 40};
  f.sunMatrix = Orthographic(75, 1, 320) * ViewMatrix(centre + f.sun * 160, Quaternion::LookRotation(-f.sun));
  const Matrix4 camera = f.viewProjection;
  f.viewProjection = f.sunMatrix;
  g.depthOnly = true;
  g.FrameChanged();
  glViewport(0, 0, SunShadowMap::kSize, SunShadowMap::kSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2, 4);

  g.Use(0);
  const Matrix4 identity;
  glUniformMatrix4fv(g.model, 1, GL_FALSE, identity.data());
  for (const Mesh* m : {&g.track, &g.scenery, detailed ? &g.sceneryDetail : nullptr})
    if (m && m->count > 0) {
      glBindVertexArray(m->vao);
      glDrawElements(GL_TRIANGLES, m->count, GL_UNSIGNED_INT, nullptr);
    }
  for (const LoosePart& p : g.looseParts) {
    if ((p.detail && !detailed) || (p.at - centre).Magnitude() > 120) continue;
    glUniformMatrix4fv(g.model, 1, GL_FALSE, p.model.data());
    glBindVertexArray(p.part->mesh.vao);
    glDrawElements(GL_TRIANGLES, p.part->mesh.count, GL_UNSIGNED_INT, nullptr);
  }
  for (const auto* car : engine.ActiveScene().FindComponents<Kestrix::Car::CarDynamics>()) {
    const engine::GameObject& o = car->gameObject();
    DrawCar(ModelMatrix(DrawnPosition(o), DrawnRotation(o), Vector3::One()), nullptr, 1, CarLook{},
            car->SteerAngle(), wheelSpin_, detailed);
  }

  glDisable(GL_POLYGON_OFFSET_FILL);
  g.depthOnly = false;
  f.viewProjection = camera;
  g.FrameChanged();
  return true;
}

}  // namespace render
