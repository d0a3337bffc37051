#include "render/scene_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "car/car_cameras.h"
#include "customizations/camera_move.h"
#include "customizations/part_preview.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/model.h"
#include "engine/physics/collider.h"
#include "engine/vehicle/car_dynamics.h"
#include "ghosts/shadow_car.h"
#include "options/engine_options.h"
#include "options/option_values.h"
#include "progress/game_settings.h"
#include "race/race_start_controller.h"
#include "render/display_car.h"
#include "render/gantry.h"
#include "render/interpolated_pose.h"
#include "render/materials.h"
#include "render/scene_gpu.h"
#include "replay/replay_camera.h"
#include "scenes/track_markers.h"
#include "startup/benchmark_behaviour.h"

namespace render {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr Color kSky{0.55f, 0.72f, 0.90f, 1};
constexpr Color kLand{0.30f, 0.50f, 0.24f, 1};
constexpr float kSkyReach = 1700;  // metres; its corners stay inside the far plane at 3000
constexpr float kMostSpokeTurn = 20;  // degrees a frame; the spokes are 60 apart

Matrix4 BoxMatrix(const Matrix4& parent, const engine::OrientedBox& box) {
  return parent * ModelMatrix(box.center, box.rotation, box.halfExtents);
}

}  // namespace

SceneRenderer::SceneRenderer() : gpu_(std::make_unique<Gpu>()) {
  Gpu& g = *gpu_;
  g.ReadShaders();
  try {
    g.car.Load("models/car.gltf");
    g.steeringWheel.Load("models/steering_wheel.gltf");
    g.tree.Load("models/tree.gltf");
    g.grandstand.Load("models/grandstand.gltf");
    g.board.Load("models/board.gltf");
    g.floodlight.Load("models/floodlight.gltf");
    g.sceneryModels.emplace(g.tree.model, g.grandstand.model, g.board.model, g.floodlight.model);
    g.parts.Find(g.car, g.steeringWheel);
  } catch (const engine::ModelError&) {
    ReleaseModels();
    throw;
  }
  g.CompileVertexShader();
  UploadCube(g.cube);
  UploadGround(g.ground);
}

const CarParts& SceneRenderer::Parts() const { return gpu_->parts; }

void SceneRenderer::ReleaseModels() {
  Gpu& g = *gpu_;
  for (GpuModel* m : {&g.car, &g.steeringWheel, &g.tree, &g.grandstand, &g.board, &g.floodlight})
    m->Release();
}

SceneRenderer::~SceneRenderer() {
  ReleaseModels();
  gpu_->cube.Release();
  gpu_->ground.Release();
  gpu_->marks.Release();
  gpu_->puffs.Release();
  gpu_->track.Release();
  gpu_->scenery.Release();
  gpu_->sceneryDetail.Release();
  gpu_->textures.Release();
  gpu_->multisample.Release();
  gpu_->scaled.Release();
  gpu_->sunShadowMap.Release();
  gpu_->ReleasePrograms();
}

void SceneRenderer::DrawBox(const Matrix4& model, Color color, bool emissive, float chequer, int surface) {
  DrawMesh(gpu_->cube, model, color, emissive, chequer, surface);
}

void SceneRenderer::DrawGround(Vector3 centre, float half, Color color, int surface) {
  DrawMesh(gpu_->ground, ModelMatrix(centre, {}, {half, 1, half}), color, false, 0, surface);
}

void SceneRenderer::DrawMesh(const Mesh& mesh, const Matrix4& model, Color color, bool emissive, float chequer,
                             int surface) {
  Gpu& g = *gpu_;
  g.Use(surface);
  glUniformMatrix4fv(g.model, 1, GL_FALSE, model.data());
  glUniform4f(g.color, color.r, color.g, color.b, color.a);
  glUniform4f(g.color2, 0.95f, 0.95f, 0.95f, color.a);
  glUniform1f(g.chequer, chequer);
  glUniform1i(g.emissive, emissive ? 1 : 0);
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
}

void SceneRenderer::Draw(engine::Engine& engine, engine::Vector2 size, ImDrawList* labels, float pointsPerPixel) {
  Gpu& g = *gpu_;
  const GameOptions& options = GameSettings::GetInstance().Options();
  const bool detailed = options.details >= LevelOfDetails::High;
  const bool textured = options.textureQuality <= TextureQuality::HalfSize;
  const bool castShadows = options.shadows != ShadowsSetting::Off;

  const auto* layout = engine.FindComponent<Redirar::TrackLayout>();
  const auto track = layout ? layout->track : nullptr;
  const bool night = track && track->definition.night;
  const Color horizon = night ? Color{0.04f, 0.06f, 0.12f, 1} : kSky;
  const Color zenith = night ? Color{0.01f, 0.01f, 0.04f, 1} : Color{0.22f, 0.42f, 0.78f, 1};

  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  const GLsizei fullWidth = static_cast<GLsizei>(size.x), fullHeight = static_cast<GLsizei>(size.y);
  // The launch measurement's load is drawn as the high preset would draw it.
  const auto* benchmark = engine.FindComponent<BenchmarkBehaviour>();
  const BenchmarkSky* benchmarkSky = benchmark ? benchmark->SkyMaterial() : nullptr;
  const bool multisampled =
      g.multisample.Bind(benchmarkSky ? GameOptions::HighSettings().antialiasing : EngineOptions::Current().antialiasing,
                         fullWidth, fullHeight);
  // At the low preset a late frame draws the scene at a lower resolution, stretched to the
  // window under the full-resolution HUD; the launch measurement is always drawn whole.
  const auto now = std::chrono::steady_clock::now();
  const float interval = g.lastDraw ? std::chrono::duration<float>(now - *g.lastDraw).count() : 0;
  g.lastDraw = now;
  const bool lowPreset = !detailed && !multisampled && !benchmarkSky;
  if (!lowPreset) g.resolution.Reset();
  const float scale = lowPreset && interval > 0 ? g.resolution.Frame(interval) : 1;
  const GLsizei width = std::max<GLsizei>(1, static_cast<GLsizei>(static_cast<float>(fullWidth) * scale)),
                height = std::max<GLsizei>(1, static_cast<GLsizei>(static_cast<float>(fullHeight) * scale));
  const bool scaled = scale < 1 && g.scaled.BindSingle(width, height);
  if (scale < 1 && !scaled) g.resolution.Reset();
  const GLuint sceneTarget = multisampled ? g.multisample.framebuffer
                             : scaled     ? g.scaled.framebuffer
                                          : static_cast<GLuint>(target);
  glViewport(0, 0, scaled ? width : fullWidth, scaled ? height : fullHeight);
  glClearColor(horizon.r, horizon.g, horizon.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  // The camera: the race camera where the scene has one (the end of the race moves the
  // same lens), else a view over the origin.
  Vector3 eye{0, 60, -80};
  Quaternion look = Quaternion::LookRotation(Vector3{0, -60, 80}.Normalized());
  float fov = 60;
  if (const auto* camera = engine.FindComponent<Race::CarCameras>()) {
    eye = camera->gameObject().transform().Position();
    look = camera->gameObject().transform().Rotation();
    fov = camera->fieldOfView;
  } else if (const auto* orbit = engine.FindComponent<Kestrix::Customizations::CameraMove>()) {
    eye = orbit->gameObject().transform().Position();
    look = orbit->gameObject().transform().Rotation();
    fov = 42;
  } else if (const auto* replay = engine.FindComponent<Replay::ReplayCamera>()) {
    eye = replay->gameObject().transform().Position();
    look = replay->gameObject().transform().Rotation();
    fov = replay->fieldOfView;
  }
  eye_ = eye;
  viewProjection_ = Perspective(fov, size.x / std::max(1.0f, size.y), 0.3f, 3000.0f) * ViewMatrix(eye, look);

  // Other drawing (the UI) binds its own programs between frames.
  g.current = nullptr;
  FrameUniforms& f = g.frame;
  f.viewProjection = viewProjection_;
  f.sun = night ? Vector3{-0.3f, 0.8f, 0.5f}.Normalized() : Vector3{0.35f, 0.85f, 0.4f}.Normalized();
  f.sunColor = night ? Vector3{0.16f, 0.18f, 0.28f} : Vector3{0.7f, 0.66f, 0.58f};
  f.ambient = night ? Vector3{0.15f, 0.16f, 0.23f} : Vector3{0.42f, 0.45f, 0.52f};
  f.camera = eye;
  f.fog = {horizon.r, horizon.g, horizon.b};
  f.skyTop = {zenith.r, zenith.g, zenith.b};
  // Night closes in; a low detail level also draws less far.
  const float fogStart = night ? 60.0f : (detailed ? 250.0f : 180.0f);
  const float fogRange = night ? 420.0f : (detailed ? 1300.0f : 900.0f);
  f.fogStart = fogStart;
  f.fogRange = fogRange;
  f.shadows.clear();
  f.lamps.clear();
  g.FrameChanged();
  g.textured = textured;
  g.fine = detailed;
  g.shadowed = g.lamplit = g.painted = g.sunShadowed = g.depthOnly = false;

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);

  // The launch measurement's load, behind the start-up screen: the sky, then ground as a
  // race at the high preset draws it (textured, under contact shadows), layer over layer.
  if (benchmarkSky) {
    g.fine = true;
    glDisable(GL_DEPTH_TEST);
    DrawBox(ModelMatrix(eye, {}, {1000, 1000, 1000}), horizon, false, 0, 5);
    glEnable(GL_DEPTH_TEST);
    for (float x = -6; x <= 6; x += 4) f.shadows.insert(f.shadows.end(), {eye.x + x, eye.z + 30, 1.9f, 0});
    g.FrameChanged();
    g.textured = g.shadowed = true;
    for (int layer = 0; layer < benchmarkSky->layers; ++layer)
      DrawBox(ModelMatrix({eye.x, 0.02f * static_cast<float>(layer), eye.z}, {}, {2000, 0.01f, 2000}), kLand, false, 0,
              layer % 2 ? 2 : 1);
    f.shadows.clear();
    g.FrameChanged();
    g.textured = textured;
    g.shadowed = false;
    g.fine = detailed;
  }

  if (track != track_) {
    UploadTrack(track);
    g.tyres.Clear();
  }
  UpdateTyreEffects(engine);

  // Contact shadows: under the player's car and the nearest trees.
  std::vector<float> blobs;
  auto addBlob = [&](Vector3 at, float radius, float ground) {
    if (blobs.size() >= 8 * 4) return;
    blobs.insert(blobs.end(), {at.x, at.z, radius, ground});
  };
  const auto cars = engine.ActiveScene().FindComponents<Kestrix::Car::CarDynamics>();
  // Shadows on: the sun casts them from everything into a depth map round the view, drawn
  // before the lit pass, and the cars need no blob of their own.
  const bool sunShadows = castShadows && track_ && DrawSunShadowMap(engine, eye, look, detailed);
  if (sunShadows) {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    glViewport(0, 0, scaled ? width : fullWidth, scaled ? height : fullHeight);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, g.sunShadowMap.depth);
    glActiveTexture(GL_TEXTURE0);
    g.sunShadowed = true;
  }
  if (!sunShadows && (castShadows || detailed))
    for (const auto* car : cars) {
      const Vector3 at = DrawnPosition(car->gameObject());
      addBlob(at + DrawnRotation(car->gameObject()) * Vector3{0, 0, -0.2f}, 1.9f, at.y - 0.2f);
    }
  if (castShadows && !sunShadows) {
    std::vector<Vector3> trunks;
    for (Vector3 t : g.trunks)
      if ((t - eye).Magnitude() < 120) trunks.push_back(t);
    std::sort(trunks.begin(), trunks.end(),
              [&](Vector3 a, Vector3 b) { return (a - eye).Magnitude() < (b - eye).Magnitude(); });
    for (Vector3 t : trunks) addBlob(t, 3.2f, track_ ? track_->landHeight + 0.3f : 0);
  }
  f.shadows = blobs;
  g.shadowed = !blobs.empty();

  // At night the nearest floodlights light what is round them.
  if (night) {
    std::vector<Vector3> heads = g.lampHeads;
    std::sort(heads.begin(), heads.end(),
              [&](Vector3 a, Vector3 b) { return (a - eye).Magnitude() < (b - eye).Magnitude(); });
    std::vector<float> lamps;
    for (std::size_t i = 0; i < heads.size() && i < 16; ++i) lamps.insert(lamps.end(), {heads[i].x, heads[i].y, heads[i].z, 50});
    f.lamps = lamps;
    g.lamplit = !lamps.empty();
  }
  g.FrameChanged();

  // The cars come first, nearest of all as a rule: the circuit's pixels behind them then
  // fail the depth test before they are shaded. Blobs are for the ground, not for them.
  g.shadowed = false;
  const Kestrix::Car::CarSettings settings;
  // Past a few turns a second the spokes would strobe backwards at 60 frames a second;
  // a turn of at most a third of the spokes' spacing a frame still reads as rolling on.
  const float turn = (cars.empty() ? 0.0f : cars.front()->DrivenWheelSpeed()) * engine.time().deltaTime /
                     settings.wheelRadius * 57.29578f;
  wheelSpin_ = std::fmod(wheelSpin_ + std::clamp(turn, -kMostSpokeTurn, kMostSpokeTurn), 360.0f);
  for (const auto* car : cars) {
    const engine::GameObject& o = car->gameObject();
    const std::optional<CockpitPose> cockpit = CockpitOf(o, engine);
    DrawCar(ModelMatrix(DrawnPosition(o), DrawnRotation(o), Vector3::One()), nullptr, 1, LookOf(&o), car->SteerAngle(),
            wheelSpin_, detailed, cockpit ? &*cockpit : nullptr);
  }
  g.shadowed = !blobs.empty();

  if (track_) {
    const float reach = fogStart + fogRange;
    // Scenery within sight, before the ground it stands on: the fog hides everything past
    // its end anyway.
    g.UseWorldVertexColors();
    glBindVertexArray(g.scenery.vao);
    DrawInView(g.sceneryCells, viewProjection_, eye, reach);
    if (detailed) {
      glBindVertexArray(g.sceneryDetail.vao);
      DrawInView(g.sceneryDetailCells, viewProjection_, eye, reach);
    }
    glUniform1i(g.vertexColor, 0);
    for (const LoosePart& p : g.looseParts) {
      if (p.detail && !detailed) continue;
      const Vector3 d = p.at - eye;
      if (d.x * d.x + d.z * d.z > reach * reach) continue;
      const engine::ModelMaterial& m = *p.part->material;
      g.Use(p.surface);
      glUniformMatrix4fv(g.model, 1, GL_FALSE, p.model.data());
      glUniform4f(g.color, p.color.r, p.color.g, p.color.b, p.color.a);
      glUniform4f(g.color2, m.chequerColor.r, m.chequerColor.g, m.chequerColor.b, m.chequerColor.a);
      glUniform1f(g.chequer, m.chequer);
      glUniform1i(g.emissive, m.emissive ? 1 : 0);
      glBindVertexArray(p.part->mesh.vao);
      glDrawElements(GL_TRIANGLES, p.part->mesh.count, GL_UNSIGNED_INT, nullptr);
    }
    const Matrix4 identity;
    glBindVertexArray(g.track.vao);
    for (std::size_t k = 0; k < track_->mesh.submeshes.size() && k < g.trackCells.size(); ++k) {
      const Redirar::Submesh& s = track_->mesh.submeshes[k];
      g.Use(SurfaceOf(s.material));
      glUniformMatrix4fv(g.model, 1, GL_FALSE, identity.data());
      glUniform1i(g.emissive, 0);
      const Color c = MaterialColor(s.material);
      glUniform4f(g.color, c.r, c.g, c.b, 1);
      glUniform4f(g.color2, 0.95f, 0.95f, 0.95f, 1);
      glUniform1f(g.chequer, s.material == "Kerb" ? 1.2f : 0.0f);
      DrawInView(g.trackCells[k], viewProjection_, eye, reach);
    }
    // Land all round below the circuit, out past the far plane, fogging into the sky. It
    // comes after the circuit, so the pixels the circuit covers fail the depth test before
    // their grass is shaded.
    DrawGround({eye.x, track_->landHeight, eye.z}, Redirar::Track::kLandHalfSize, kLand, 2);
    // The tyres' marks lie over the road, blended, writing no depth of their own.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawTyreMarks();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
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

  DrawBrakingBoards(engine, eye, look * Vector3::Forward(), fogStart + fogRange, night);

  // The display car of the end of the race, in the look of the car it stands for.
  for (const DisplayCar* shown : engine.ActiveScene().FindComponents<DisplayCar>()) {
    const std::optional<CockpitPose> cockpit = shown->source ? CockpitOf(*shown->source, engine) : std::nullopt;
    DrawCar(pose(shown->transform()), nullptr, 1, LookOf(shown->source), 0, 0, detailed, cockpit ? &*cockpit : nullptr);
  }
  // The customization screen's car stands on a turntable in a plain studio.
  for (const auto* shown : engine.ActiveScene().FindComponents<Kestrix::Customizations::DisplayCar>()) {
    const engine::GameObject& o = shown->gameObject();
    const Matrix4 at = pose(o.transform());
    const float floor = settings.connectionHeight - settings.suspensionRestLength - settings.wheelRadius;
    // The floor runs out into the fog, so the studio has no edge.
    DrawMesh(g.ground, at * ModelMatrix({0, floor - 0.05f, 0}, {}, {600, 1, 600}), {0.16f, 0.18f, 0.22f, 1});
    for (float turn = 0; turn < 90; turn += 7.5f)  // squares turned about make a round plate
      DrawBox(at * ModelMatrix({0, floor - 0.04f, 0}, Quaternion::AngleAxis(turn, {0, 1, 0}), {2.3f, 0.04f, 2.3f}),
              {0.3f, 0.32f, 0.38f, 1});
    DrawCar(at, nullptr, 1, LookOf(&o), 0, 0, detailed);
  }

  // The sky round the camera, after everything solid, so it is shaded only where nothing
  // stands in front of it; inside the far plane and past the end of the fog, where the
  // land has faded into the same haze. A low detail level keeps the plain haze of the
  // clear colour and saves the pass.
  if (detailed) {
    glDepthMask(GL_FALSE);
    DrawBox(ModelMatrix(eye, {}, {kSkyReach, kSkyReach, kSkyReach}), horizon, false, 0, 5);
    glDepthMask(GL_TRUE);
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
  DrawPuffs(look);
  std::vector<const ShadowCar*> shadows;
  for (const ShadowCar* s : engine.ActiveScene().FindComponents<ShadowCar>())
    if (s->Enabled() && s->Rendered()) shadows.push_back(s);
  // A shadow in another player's look (a rival's) is painted as that player's car; the rest keep their tint.
  for (const ShadowCar* s : shadows)
    DrawCar(pose(s->gameObject().transform()), &s->color, s->color.a * s->fade, LookOf(&s->gameObject()));
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
  if (multisampled || scaled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
    const GLsizei w = scaled ? width : fullWidth, h = scaled ? height : fullHeight;
    glBlitFramebuffer(0, 0, w, h, 0, 0, fullWidth, fullHeight, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, fullWidth, fullHeight);
  }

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

}  // namespace render
