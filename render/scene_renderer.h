#pragma once
// Draws the active scene with OpenGL 3.3: the track's render mesh, one draw per surface
// material; the checkpoint gates; the start lamps, lit while their StartLight is on;
// the penalty zones as faint orange patches; the braking boards; every car, with the marks,
// dust and smoke its tyres leave; and the shadow cars that are
// shown, in their own tint and see-through by its alpha, after everything solid, with
// their labels over them. Lighting is one sun and an ambient term with distance fog
// that reaches the sky's colour by the far distance, under a sky that deepens towards
// the zenith, with clouds at a high detail level; land all round under the circuit;
// surfaces carry procedural textures; trees, grandstands full of spectators and promotion
// boards stand beside the circuit. A night track is dark under a moon, lit by floodlight
// masts along the road.
//
// The order saves work per pixel: the cars first (nearest as a rule), then the scenery,
// the circuit and the land, each hiding what is behind it from the depth test, and the
// sky last, only where nothing stands in front of it.
//
// The game options take effect every frame: anti-aliasing draws the scene multisampled,
// the texture limit skips mipmap levels of the paint and turns the surface textures off
// beyond half size, the details option adds scenery, draw distance, car detail (near the
// camera) and layered textures, and shadows have the sun cast soft shadows from
// everything through a depth map (without them a high detail level keeps a contact
// shadow under each car). A low detail level lights plain surfaces at their corners, and
// at the low preset a run of late frames draws the scene at a lower resolution
// (dynamic_resolution.h), stretched under the full-resolution HUD.
//
// The car, its steering wheel and the trackside scenery are the models under
// content/models/ (written by `redirar-tool models`), and its shaders the files under
// content/shaders/, read when the renderer is made; a missing or broken model file makes
// the constructor throw engine::ModelError, a missing shader file ShaderError.
//
// It reads the scene every frame and owns no game state; it keeps the track mesh and the
// scenery beside it (placed by BuildScenery) on the GPU, uploaded again when a different
// track appears, and one shader program per mix of features a draw needs (surface
// texture, paint, shadows, floodlights), compiled on first use (scene_programs.h). Its
// pieces: scene_renderer.cpp draws the frame, track_upload.cpp puts a track on the GPU,
// sun_shadow.cpp draws the sun's depth map, car_drawing.cpp and cockpit_drawing.cpp the cars,
// tyre_effects_drawing.cpp the skid marks, dust and smoke.
#include <memory>
#include <optional>

#include "render/render_math.h"
#include "engine/math.h"

struct ImDrawList;

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
namespace Redirar {
struct Track;
}
namespace Kestrix::Customizations {
struct SkinMaterial;
}

namespace render {

struct GpuNode;
struct CarParts;
struct Mesh;

// The painted parts of a car; a part without one is drawn in the plain colours.
struct CarLook {
  const Kestrix::Customizations::SkinMaterial* body = nullptr;
  const Kestrix::Customizations::SkinMaterial* wheels = nullptr;
  const Kestrix::Customizations::SkinMaterial* helmet = nullptr;
};
// The look the car `o` wears: the skins of its body, wheels and helmet (none without a car).
CarLook LookOf(const engine::GameObject* o);

// The cockpit of the player's car: the steering wheel (its pose on the car and its
// shift-light stage), the driver's lean into the turn, and whether the camera is the
// driver's own eyes (the helmet is then not drawn over the lens).
struct CockpitPose {
  engine::Vector3 wheelAt;
  engine::Quaternion wheelRotation;
  int shiftLights = 0;  // 0 low engine speed .. 3 at the limit
  float lean = 0;       // degrees, positive into a right turn
  bool driverView = false;
};
// The cockpit of `car` as the camera sees it; nothing for a car without a steering wheel.
std::optional<CockpitPose> CockpitOf(const engine::GameObject& car, const engine::Engine& engine);

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws the 3D scene into the current framebuffer of `size` pixels, then the shadow
  // labels onto `labels`, whose coordinates are pixels times `pointsPerPixel`.
  void Draw(engine::Engine& engine, engine::Vector2 size, ImDrawList* labels = nullptr, float pointsPerPixel = 1);

  // The camera of the last frame, for tests and labels.
  const Matrix4& ViewProjection() const { return viewProjection_; }

 private:
  struct Gpu;
  void UploadTrack(const std::shared_ptr<const Redirar::Track>& track);
  void DrawBox(const Matrix4& model, engine::Color color, bool emissive = false, float chequer = 0, int surface = 0);
  void DrawMesh(const Mesh& mesh, const Matrix4& model, engine::Color color, bool emissive = false, float chequer = 0,
                int surface = 0);
  // Flat ground `half` metres each way round `centre`, its top at the centre's height.
  void DrawGround(engine::Vector3 centre, float half, engine::Color color, int surface);
  // `steer` in radians, `spin` the wheels' turn about their axles in degrees. With a
  // look, body, wheels and the driver's helmet wear its paint; `body` tints a shadow car
  // (nullptr: the model's own paint).
  void DrawCar(const Matrix4& pose, const engine::Color* body, float alpha, const CarLook& look, float steer = 0,
               float spin = 0, bool detailed = false, const CockpitPose* cockpit = nullptr);
  void DrawCockpit(const Matrix4& pose, const CockpitPose& cockpit, float alpha);
  // The braking boards within `reach` of the eye and not behind it (`ahead` the view's direction).
  void DrawBrakingBoards(engine::Engine& engine, engine::Vector3 eye, engine::Vector3 ahead, float reach, bool night);
  // Every part of a model's node placed by `at`, in its material's colour and the skin
  // of `look` that paints it (`body`, where given, the colour of an unskinned body), or
  // glowing in `glow`.
  void DrawNode(const GpuNode& node, const Matrix4& at, float alpha, const CarLook& look,
                const engine::Color* body = nullptr, const engine::Color* glow = nullptr);
  void SetPaint(const Kestrix::Customizations::SkinMaterial* material, float alpha);
  // The tyres' marks and puffs: brought up to the frame from every car's wheels, then the
  // marks drawn over the road and the puffs (see-through, turned to the camera's `look`).
  void UpdateTyreEffects(engine::Engine& engine);
  void DrawTyreMarks();
  void DrawPuffs(engine::Quaternion look);
  void ReleaseModels();
  const CarParts& Parts() const;
  // The sun's depth map of the circuit, its scenery and the cars, for the lit pass; false
  // when the driver cannot make one. Leaves the map's framebuffer bound.
  bool DrawSunShadowMap(engine::Engine& engine, engine::Vector3 eye, engine::Quaternion look, bool detailed);

  std::unique_ptr<Gpu> gpu_;
  std::shared_ptr<const Redirar::Track> track_;
  Matrix4 viewProjection_;
  engine::Vector3 eye_;  // the camera of the frame being drawn
  float wheelSpin_ = 0;  // degrees, the player's car
};

}  // namespace render
