// The cars: every part of the car model in its paint or a shadow car's tint, the wheels
// turning and steering, the driver's helmet leaning into the bend.
#include "customizations/part_preview.h"
#include "render/scene_gpu.h"

namespace render {

namespace {
constexpr float kFineCarReach = 60;  // metres from the camera
}  // namespace

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

CarLook LookOf(const engine::GameObject* o) {
  using Kestrix::Customizations::Parts;
  auto material = [o](Parts part) -> const Kestrix::Customizations::SkinMaterial* {
    const auto* preview = o ? Kestrix::Customizations::FindPart(*o, part) : nullptr;
    return preview ? &preview->material : nullptr;
  };
  return {material(Parts::CarBody), material(Parts::Wheels), material(Parts::Helmet)};
}

void SceneRenderer::DrawNode(const GpuNode& node, const Matrix4& at, float alpha, const CarLook& look, const Color* body,
                             const Color* glow) {
  Gpu& g = *gpu_;
  using Kestrix::Customizations::SkinMaterial;
  for (const GpuPart& part : node.parts) {
    const engine::ModelMaterial* m = part.material;
    const SkinMaterial* skin = nullptr;
    if (m && m->skin == "body") skin = look.body;
    else if (m && m->skin == "wheels") skin = look.wheels;
    else if (m && m->skin == "helmet") skin = look.helmet;
    Color color = m ? m->color : Color::White();
    // A skin's colour replaces the paint; unskinned, a shadow car's body is in its own tint.
    if (m && m->skinColor) color = skin ? skin->color : (m->skin == "body" && body ? *body : color);
    bool lit = false;
    if (glow) {
      color = *glow;
      lit = true;
    } else if (m && m->emissive) {
      color = *m->emissive;
      lit = true;
    }
    SetPaint(skin, alpha);
    g.Use(0);
    glUniformMatrix4fv(g.model, 1, GL_FALSE, at.data());
    glUniform4f(g.color, color.r, color.g, color.b, alpha);
    glUniform4f(g.color2, 0.95f, 0.95f, 0.95f, alpha);
    glUniform1f(g.chequer, 0);
    glUniform1i(g.emissive, lit ? 1 : 0);
    glBindVertexArray(part.mesh.vao);
    glDrawElements(GL_TRIANGLES, part.mesh.count, GL_UNSIGNED_INT, nullptr);
  }
  SetPaint(nullptr, alpha);
}

void SceneRenderer::SetPaint(const Kestrix::Customizations::SkinMaterial* material, float alpha) {
  Gpu& g = *gpu_;
  g.painted = material != nullptr;
  if (!material) return;
  g.Use(0);
  glUniform1i(g.paint, 1);
  const Kestrix::Customizations::SkinMaterial& m = *material;
  glUniform4f(g.primary, m.decalPrimaryColor.r, m.decalPrimaryColor.g, m.decalPrimaryColor.b, alpha);
  glUniform4f(g.secondary, m.decalSecondaryColor.r, m.decalSecondaryColor.g, m.decalSecondaryColor.b, alpha);
  glUniform4f(g.tertiary, m.decalTertiaryColor.r, m.decalTertiaryColor.g, m.decalTertiaryColor.b, alpha);
  glUniform1f(g.reflection, m.reflection);
  glUniform1i(g.hasDecal, m.decalTex ? 1 : 0);
  glUniform1i(g.hasAddon, m.addonsTex ? 1 : 0);
  glUniform1i(g.decalTex, 0);
  glUniform1i(g.addonsTex, 1);
  if (m.decalTex) {
    glActiveTexture(GL_TEXTURE0);
    g.textures.Bind(*m.decalTex);
  }
  if (m.addonsTex) {
    glActiveTexture(GL_TEXTURE1);
    g.textures.Bind(*m.addonsTex);
    glActiveTexture(GL_TEXTURE0);
  }
}

// The car model round its centre of mass: body, cockpit and dashboard, the driver's helmet
// turned into the bend, and four wheels that turn with the road and steer at the front.
// Near the camera at a high detail level it has its finer parts too (suspension, halo,
// mirrors): further off they are a few pixels each and cost a draw apiece.
void SceneRenderer::DrawCar(const Matrix4& pose, const Color* body, float alpha, const CarLook& look, float steer, float spin,
                            bool detailed, const CockpitPose* cockpit) {
  const CarParts& p = gpu_->parts;
  auto at = [&](const GpuNode& node) { return pose * node.local; };
  DrawNode(*p.body, at(*p.body), alpha, look, body);
  DrawNode(*p.cockpit, at(*p.cockpit), alpha, look, body);
  DrawNode(*p.dashboard, at(*p.dashboard), alpha, look, body);
  if (!cockpit || !cockpit->driverView) {
    const engine::ModelNode& h = *p.helmet->node;
    const Quaternion turn = h.rotation * Quaternion::Euler(0, cockpit ? cockpit->lean * 1.5f : 0.0f, 0);
    DrawNode(*p.helmet, pose * ModelMatrix(h.translation, turn, h.scale), alpha, look, body);
  }
  const Vector3 centre{pose.at(0, 3), pose.at(1, 3), pose.at(2, 3)};
  if (detailed && (centre - eye_).Magnitude() < kFineCarReach) {
    DrawNode(*p.detail, at(*p.detail), alpha, look, body);
    DrawNode(*p.suspension, at(*p.suspension), alpha, look, body);
  }
  for (int i = 0; i < 4; ++i) {
    const engine::ModelNode& w = *p.wheels[i]->node;
    const float yaw = i < 2 ? steer * 57.29578f : 0.0f;
    const Quaternion turn = Quaternion::AngleAxis(yaw, {0, 1, 0}) * w.rotation * Quaternion::AngleAxis(spin, {1, 0, 0});
    DrawNode(*p.wheels[i], pose * ModelMatrix(w.translation, turn, w.scale), alpha, look, body);
  }
  if (cockpit) DrawCockpit(pose, *cockpit, alpha);
}

}  // namespace render
