#include "app/scene_renderer.h"

#include <imgui.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>

#include "app/follow_camera.h"
#include "app/gantry.h"
#include "app/gl.h"
#include "app/interpolated_pose.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/vehicle/car_dynamics.h"
#include "customizations/part_preview.h"
#include "ghosts/shadow_car.h"
#include "race/race_start_controller.h"
#include "scenes/track_markers.h"

namespace app {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr Color kSky{0.55f, 0.72f, 0.90f, 1};
constexpr Color kPlayerBody{0.85f, 0.12f, 0.10f, 1};
constexpr Color kTyre{0.08f, 0.08f, 0.09f, 1};
constexpr Color kLand{0.30f, 0.50f, 0.24f, 1};

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat4 uPart;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vPart;
out vec3 vLocal;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vPart = (uPart * vec4(aPosition, 1.0)).xyz;
  vLocal = aPosition;
  vWorld = world.xyz;
  vNormal = mat3(uModel) * aNormal;
  gl_Position = uViewProjection * world;
}
)";

// Two-sided lighting: barrier faces and gate posts are seen from both sides.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec4 uColor2;
uniform float uChequer;
uniform int uEmissive;
uniform vec3 uSun;
uniform vec3 uCamera;
uniform vec3 uFog;
in vec3 vPart;
in vec3 vLocal;
// A painted part: the decal's mask channels choose between its four colours, and the
// add-on lies over them. uPaint 1 maps the texture over the car from above (nose at
// u = 0), 2 wraps it round a wheel or a helmet's sides.
uniform int uPaint;
uniform sampler2D uDecalTex;
uniform sampler2D uAddonsTex;
uniform int uHasDecal;
uniform int uHasAddon;
uniform vec4 uPrimary;
uniform vec4 uSecondary;
uniform vec4 uTertiary;
uniform vec4 uPaintRect;
uniform float uReflection;
out vec4 fragColor;
void main() {
  vec4 base = uColor;
  if (uChequer > 0.0) {
    vec3 c = floor(vWorld / uChequer);
    if (mod(c.x + c.y + c.z, 2.0) >= 1.0) base = uColor2;
  }
  if (uPaint > 0) {
    vec2 uv = uPaint == 1 ? vec2((uPaintRect.y - vPart.z) / (uPaintRect.y - uPaintRect.x),
                                 (vPart.x - uPaintRect.z) / (uPaintRect.w - uPaintRect.z))
                          : vec2(0.5 - 0.5 * vLocal.z, 0.5 - 0.5 * vLocal.y);
    if (uHasDecal == 1) {
      vec3 m = texture(uDecalTex, uv).rgb;
      float rest = clamp(1.0 - m.r - m.g - m.b, 0.0, 1.0);
      base.rgb = uColor.rgb * rest + uPrimary.rgb * m.r + uSecondary.rgb * m.g + uTertiary.rgb * m.b;
    }
    if (uHasAddon == 1) {
      vec4 a = texture(uAddonsTex, uv);
      base.rgb = mix(base.rgb, a.rgb, a.a);
    }
    // A glossy coat: a little of the sky where the surface faces up.
    base.rgb = mix(base.rgb, vec3(0.75, 0.85, 0.95), uReflection * 0.25 * max(normalize(vNormal).y, 0.0));
  }
  vec3 lit = base.rgb;
  if (uEmissive == 0) {
    float diffuse = abs(dot(normalize(vNormal), uSun));
    lit = base.rgb * (0.45 + 0.65 * diffuse);
  }
  // Into the sky by the far distance, so nothing far off is left as a line on the horizon.
  float fog = clamp((distance(vWorld, uCamera) - 200.0) / 1300.0, 0.0, 1.0);
  fragColor = vec4(mix(lit, uFog, fog), base.a);
}
)";

GLuint Compile(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    spdlog::error("Shader did not compile: {}", log);
  }
  return s;
}

struct Mesh {
  GLuint vao = 0, positions = 0, normals = 0, indices = 0;
  void Upload(const std::vector<Vector3>& p, const std::vector<Vector3>& n, const std::vector<std::uint32_t>& i) {
    if (!vao) {
      glGenVertexArrays(1, &vao);
      glGenBuffers(1, &positions);
      glGenBuffers(1, &normals);
      glGenBuffers(1, &indices);
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, positions);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.size() * sizeof(Vector3)), p.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, normals);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n.size() * sizeof(Vector3)), n.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(i.size() * sizeof(std::uint32_t)), i.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
  }
  void Release() {
    if (!vao) return;
    glDeleteBuffers(1, &positions);
    glDeleteBuffers(1, &normals);
    glDeleteBuffers(1, &indices);
    glDeleteVertexArrays(1, &vao);
    vao = 0;
  }
};

// A cube from -1 to 1 with a normal per face; boxes are this scaled by their half extents.
void UploadCube(Mesh& mesh) {
  std::vector<Vector3> p, n;
  std::vector<std::uint32_t> idx;
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float sign : {-1.0f, 1.0f}) {
      const Vector3 normal = axes[a] * sign;
      const Vector3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      const auto base = static_cast<std::uint32_t>(p.size());
      for (auto [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
        p.push_back(normal + u * su + v * sv);
        n.push_back(normal);
      }
      for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
    }
  mesh.Upload(p, n, idx);
}

Matrix4 BoxMatrix(const Matrix4& parent, const engine::OrientedBox& box) {
  return parent * ModelMatrix(box.center, box.rotation, box.halfExtents);
}

}  // namespace

engine::Color MaterialColor(const std::string& material) {
  static const std::map<std::string, Color> colors{
      {"Asphalt", {0.24f, 0.24f, 0.26f, 1}}, {"Kerb", {0.80f, 0.10f, 0.10f, 1}},
      {"Grass", {0.27f, 0.52f, 0.20f, 1}},   {"Gravel", {0.66f, 0.60f, 0.50f, 1}},
      {"Sand", {0.86f, 0.78f, 0.55f, 1}},    {"Pneu_barrier", {0.12f, 0.12f, 0.14f, 1}},
      {"Track", {0.78f, 0.78f, 0.76f, 1}},
  };
  auto it = colors.find(material);
  return it != colors.end() ? it->second : Color{0.6f, 0.3f, 0.6f, 1};
}

struct SceneRenderer::Gpu {
  GLuint program = 0;
  GLint viewProjection = -1, model = -1, color = -1, color2 = -1, chequer = -1, emissive = -1, sun = -1, camera = -1,
        fog = -1;
  GLint part = -1, paint = -1, decalTex = -1, addonsTex = -1, hasDecal = -1, hasAddon = -1, primary = -1,
        secondary = -1, tertiary = -1, paintRect = -1, reflection = -1;
  Mesh cube, track;
  // Customization textures on the GPU, by the picture they came from; the pictures live
  // for the whole run.
  std::map<const Redirar::Texture*, GLuint> textures;
  GLuint Texture(const Redirar::Texture& t) {
    auto [it, added] = textures.try_emplace(&t, 0);
    if (added) {
      glGenTextures(1, &it->second);
      glBindTexture(GL_TEXTURE_2D, it->second);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return it->second;
  }
};

SceneRenderer::SceneRenderer() : gpu_(std::make_unique<Gpu>()) {
  Gpu& g = *gpu_;
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader), fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  g.program = glCreateProgram();
  glAttachShader(g.program, vs);
  glAttachShader(g.program, fs);
  glLinkProgram(g.program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  g.viewProjection = glGetUniformLocation(g.program, "uViewProjection");
  g.model = glGetUniformLocation(g.program, "uModel");
  g.color = glGetUniformLocation(g.program, "uColor");
  g.color2 = glGetUniformLocation(g.program, "uColor2");
  g.chequer = glGetUniformLocation(g.program, "uChequer");
  g.emissive = glGetUniformLocation(g.program, "uEmissive");
  g.sun = glGetUniformLocation(g.program, "uSun");
  g.camera = glGetUniformLocation(g.program, "uCamera");
  g.fog = glGetUniformLocation(g.program, "uFog");
  g.part = glGetUniformLocation(g.program, "uPart");
  g.paint = glGetUniformLocation(g.program, "uPaint");
  g.decalTex = glGetUniformLocation(g.program, "uDecalTex");
  g.addonsTex = glGetUniformLocation(g.program, "uAddonsTex");
  g.hasDecal = glGetUniformLocation(g.program, "uHasDecal");
  g.hasAddon = glGetUniformLocation(g.program, "uHasAddon");
  g.primary = glGetUniformLocation(g.program, "uPrimary");
  g.secondary = glGetUniformLocation(g.program, "uSecondary");
  g.tertiary = glGetUniformLocation(g.program, "uTertiary");
  g.paintRect = glGetUniformLocation(g.program, "uPaintRect");
  g.reflection = glGetUniformLocation(g.program, "uReflection");
  UploadCube(g.cube);
}

SceneRenderer::~SceneRenderer() {
  gpu_->cube.Release();
  gpu_->track.Release();
  for (auto& [picture, texture] : gpu_->textures) glDeleteTextures(1, &texture);
  glDeleteProgram(gpu_->program);
}

void SceneRenderer::UploadTrack(const std::shared_ptr<const Redirar::Track>& track) {
  track_ = track;
  if (!track) return;
  gpu_->track.Upload(track->mesh.vertices, track->mesh.normals, track->mesh.indices);
}

void SceneRenderer::DrawBox(const Matrix4& model, Color color, bool emissive, float chequer) {
  Gpu& g = *gpu_;
  glUniformMatrix4fv(g.model, 1, GL_FALSE, model.data());
  glUniform4f(g.color, color.r, color.g, color.b, color.a);
  glUniform4f(g.color2, 0.95f, 0.95f, 0.95f, color.a);
  glUniform1f(g.chequer, chequer);
  glUniform1i(g.emissive, emissive ? 1 : 0);
  glBindVertexArray(g.cube.vao);
  glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
}

void SceneRenderer::SetPaint(const Kestrix::Customizations::SkinMaterial* material, int mode, float alpha) {
  Gpu& g = *gpu_;
  glUniform1i(g.paint, material ? mode : 0);
  if (!material) return;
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
    glBindTexture(GL_TEXTURE_2D, g.Texture(*m.decalTex));
  }
  if (m.addonsTex) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.Texture(*m.addonsTex));
    glActiveTexture(GL_TEXTURE0);
  }
}

// An open-wheel car around its centre of mass: body, nose, wings, four wheels. With a
// look, body, wheels and the driver's helmet (the cockpit) wear its paint.
void SceneRenderer::DrawCar(const Matrix4& pose, Color body, float alpha, const CarLook& look) {
  Gpu& g = *gpu_;
  const Kestrix::Car::CarSettings s;
  const Vector3 h = s.bodyHalfExtents;
  const Color tyre = kTyre.WithAlpha(alpha);
  auto box = [&](Vector3 center, Vector3 half, Color c) {
    const Matrix4 part = ModelMatrix(center, {}, half);
    glUniformMatrix4fv(g.part, 1, GL_FALSE, part.data());
    DrawBox(pose * part, c);
  };
  // The body's texture spans the car from the front wing's tip to the rear wing.
  const float nose = s.bodyOffset.z + h.z + 0.22f, tail = s.bodyOffset.z - h.z - 0.2f, side = h.x * 1.1f;
  glUniform4f(g.paintRect, tail, nose, -side, side);
  SetPaint(look.body, 1, alpha);
  const Color paint = (look.body ? look.body->color : body).WithAlpha(alpha);
  box(s.bodyOffset + Vector3{0, 0, -0.2f}, {h.x * 0.45f, h.y, h.z * 0.75f}, paint);                 // tub
  box(s.bodyOffset + Vector3{0, -0.08f, h.z * 0.75f}, {h.x * 0.2f, h.y * 0.55f, h.z * 0.3f}, paint);  // nose
  box(s.bodyOffset + Vector3{0, -0.2f, h.z}, {h.x * 1.1f, 0.03f, 0.22f}, paint);                   // front wing
  box(s.bodyOffset + Vector3{0, 0.45f, -h.z}, {h.x * 0.85f, 0.04f, 0.2f}, paint);                   // rear wing
  SetPaint(look.helmet, 2, alpha);
  box(s.bodyOffset + Vector3{0, 0.2f, -0.4f}, {0.22f, 0.16f, 0.35f},
      look.helmet ? look.helmet->color.WithAlpha(alpha) : tyre);  // cockpit and helmet
  SetPaint(look.wheels, 2, alpha);
  const float y = s.connectionHeight - s.suspensionRestLength;
  for (float z : {s.frontAxle, s.rearAxle})
    for (float side : {-1.0f, 1.0f})
      box({side * s.halfTrack, y, z}, {0.16f, s.wheelRadius, s.wheelRadius},
          look.wheels ? look.wheels->color.WithAlpha(alpha) : tyre);
  SetPaint(nullptr, 0, alpha);
}

void SceneRenderer::Draw(engine::Engine& engine, engine::Vector2 size, ImDrawList* labels, float pointsPerPixel) {
  Gpu& g = *gpu_;
  glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
  glClearColor(kSky.r, kSky.g, kSky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);

  // The camera: the follow camera where the scene has one, else a view over the origin.
  Vector3 eye{0, 60, -80};
  Quaternion look = Quaternion::LookRotation(Vector3{0, -60, 80}.Normalized());
  float fov = 60;
  if (const auto* camera = engine.FindComponent<FollowCamera>()) {
    eye = camera->gameObject().transform().Position();
    look = camera->gameObject().transform().Rotation();
    fov = camera->fieldOfView;
  }
  viewProjection_ = Perspective(fov, size.x / std::max(1.0f, size.y), 0.3f, 3000.0f) * ViewMatrix(eye, look);

  glUseProgram(g.program);
  glUniformMatrix4fv(g.viewProjection, 1, GL_FALSE, viewProjection_.data());
  const Vector3 sun = Vector3{0.35f, 0.85f, 0.4f}.Normalized();
  glUniform3f(g.sun, sun.x, sun.y, sun.z);
  glUniform3f(g.camera, eye.x, eye.y, eye.z);
  glUniform3f(g.fog, kSky.r, kSky.g, kSky.b);

  const auto* layout = engine.FindComponent<Redirar::TrackLayout>();
  const auto track = layout ? layout->track : nullptr;
  if (track != track_) UploadTrack(track);
  if (track_) {
    // Land all round below the circuit, out past the far plane, fogging into the sky.
    DrawBox(ModelMatrix({eye.x, track_->landHeight - 0.05f, eye.z}, {}, {Redirar::Track::kLandHalfSize, 0.05f,
                                                                          Redirar::Track::kLandHalfSize}),
            kLand);
    const Matrix4 identity;
    glUniformMatrix4fv(g.model, 1, GL_FALSE, identity.data());
    glUniform1i(g.emissive, 0);
    glBindVertexArray(g.track.vao);
    for (const Redirar::Submesh& s : track_->mesh.submeshes) {
      const Color c = MaterialColor(s.material);
      glUniform4f(g.color, c.r, c.g, c.b, 1);
      glUniform4f(g.color2, 0.95f, 0.95f, 0.95f, 1);
      glUniform1f(g.chequer, s.material == "Kerb" ? 1.2f : 0.0f);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<std::uintptr_t>(s.firstIndex) * sizeof(std::uint32_t)));
    }
  }

  auto pose = [](const engine::Transform& t) { return ModelMatrix(t.Position(), t.Rotation(), Vector3::One()); };

  // Gates: a post at each end of the checkpoint's trigger and a banner across the top.
  for (engine::GameObject* gate : engine.ActiveScene().FindAllWithTag("Checkpoint")) {
    const auto boxes = GateBoxes(*gate);
    if (boxes.size() != 3) continue;
    const auto* marker = gate->GetComponent<Redirar::CheckpointMarker>();
    const bool finish = marker && marker->finish;
    auto world = [](const engine::OrientedBox& b) { return ModelMatrix(b.center, b.rotation, b.halfExtents); };
    for (int post : {0, 1}) DrawBox(world(boxes[static_cast<std::size_t>(post)]), {0.85f, 0.85f, 0.85f, 1});
    DrawBox(world(boxes[2]), finish ? Color{0.08f, 0.08f, 0.08f, 1} : Color{0.15f, 0.35f, 0.85f, 1}, false,
            finish ? 0.5f : 0.0f);
  }

  // Lamps: a dark housing with a lamp on its front (the side facing the grid) that
  // glows red while its StartLight is on.
  for (engine::GameObject* lamp : engine.ActiveScene().FindAllWithTag(kStartLightTag)) {
    const Matrix4 at = pose(lamp->transform());
    const engine::OrientedBox housing = LampHousing(*lamp);
    DrawBox(ModelMatrix(housing.center, housing.rotation, housing.halfExtents), {0.1f, 0.1f, 0.1f, 1});
    const auto* light = lamp->GetComponent<StartLight>();
    const bool on = light && light->IsOn();
    DrawBox(at * ModelMatrix({0, 0, 0.02f}, {}, {0.32f, 0.32f, 0.05f}),
            on ? Color{1.0f, 0.08f, 0.05f, 1} : Color{0.25f, 0.05f, 0.05f, 1}, on);
  }

  for (const auto* car : engine.ActiveScene().FindComponents<Kestrix::Car::CarDynamics>()) {
    const engine::GameObject& o = car->gameObject();
    CarLook look;
    using Kestrix::Customizations::Parts;
    auto material = [&](Parts part) -> const Kestrix::Customizations::SkinMaterial* {
      const auto* preview = Kestrix::Customizations::FindPart(o, part);
      return preview ? &preview->material : nullptr;
    };
    look = {material(Parts::CarBody), material(Parts::Wheels), material(Parts::Helmet)};
    DrawCar(ModelMatrix(DrawnPosition(o), DrawnRotation(o), Vector3::One()), kPlayerBody, 1, look);
  }

  // What is see-through comes last, without writing depth, so it never hides what is behind it.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (engine::GameObject* zone : engine.ActiveScene().FindAllWithTag("PenaltyZone")) {
    const auto* collider = zone->GetComponent<engine::Collider>();
    if (!collider) continue;
    const Matrix4 at = pose(zone->transform());
    for (const engine::OrientedBox& b : collider->Shape().boxes) {
      engine::OrientedBox patch = b;
      patch.center.y -= b.halfExtents.y - 0.08f;
      patch.halfExtents.y = 0.05f;
      DrawBox(BoxMatrix(at, patch), {1.0f, 0.55f, 0.05f, 0.35f});
    }
  }
  std::vector<const ShadowCar*> shadows;
  for (const ShadowCar* s : engine.ActiveScene().FindComponents<ShadowCar>())
    if (s->Enabled() && s->Rendered()) shadows.push_back(s);
  for (const ShadowCar* s : shadows) DrawCar(pose(s->gameObject().transform()), s->color, s->color.a * s->fade);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);

  if (!labels) return;
  std::vector<LabelBox> placed;
  for (const ShadowCar* s : shadows) {
    if (s->label.empty()) continue;
    const auto at = ProjectToScreen(viewProjection_, s->gameObject().transform().Position() + Vector3{0, 1.3f, 0}, size);
    if (!at) continue;
    const ImVec2 text = ImGui::CalcTextSize(s->label.c_str());
    placed.push_back({at->x * pointsPerPixel - text.x / 2 - 4, at->y * pointsPerPixel - text.y - 2, text.x + 8,
                      text.y + 4, s});
  }
  StackLabels(placed);
  for (const LabelBox& box : placed) {
    const auto alpha = [&](int full) { return static_cast<int>(static_cast<float>(full) * box.shadow->fade); };
    labels->AddRectFilled(ImVec2(box.x, box.y), ImVec2(box.x + box.width, box.y + box.height),
                          IM_COL32(0, 0, 0, alpha(110)), 3);
    labels->AddText(ImVec2(box.x + 4, box.y + 2), IM_COL32(235, 245, 255, alpha(230)), box.shadow->label.c_str());
  }
}

}  // namespace app
