#include "app/scene_renderer.h"

#include <imgui.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "app/end_race_camera.h"
#include "app/gantry.h"
#include "app/gl.h"
#include "app/gpu_model.h"
#include "app/interpolated_pose.h"
#include "engine/engine.h"
#include "engine/model.h"
#include "engine/physics/collider.h"
#include "engine/vehicle/car_dynamics.h"
#include "car/car_cameras.h"
#include "customizations/camera_move.h"
#include "customizations/part_preview.h"
#include "ghosts/shadow_car.h"
#include "startup/benchmark_behaviour.h"
#include "options/engine_options.h"
#include "options/option_values.h"
#include "progress/game_settings.h"
#include "race/race_start_controller.h"
#include "scenes/track_markers.h"

namespace app {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr Color kSky{0.55f, 0.72f, 0.90f, 1};
constexpr Color kLand{0.30f, 0.50f, 0.24f, 1};
// The side of the squares of ground the circuit and its scenery are drawn by: a frame
// draws the squares in sight, so a software rasteriser shades the vertices in front of
// the camera only.
constexpr float kCell = 100;

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uViewProjection;
uniform mat4 uModel;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
void main() {
  vColor = aColor;
  vUV = aUV;
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(uModel) * aNormal;
  gl_Position = uViewProjection * world;
}
)";

// Two-sided lighting: barrier faces and gate posts are seen from both sides. Surfaces
// get their texture from world-space noise, so no image has to be loaded and the road
// never shows a seam; the details option turns it off. Cars' contact shadows and the
// floodlights' pools are computed here too, for the few nearest.
//
// A software rasteriser runs every branch of a shader for every pixel, masked, so the
// source is compiled once per mix of features a draw needs (see Variant), each program
// carrying only its own: SURFACE picks one surface's texture, PAINT the car's paint,
// DETAIL the textures at all, SHADOWS the contact shadows, LAMPS the floodlights,
// SUNSHADOW the sun's shadow map; DEPTH draws nothing but depth, for that map.
constexpr const char* kFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform int uVertexColor;
uniform vec4 uColor;
uniform vec4 uColor2;
uniform float uChequer;
uniform int uEmissive;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform vec3 uFog;
uniform vec3 uSkyTop;
uniform float uFogStart;
uniform float uFogRange;
uniform int uShadowCount;
uniform vec4 uShadows[8];
uniform int uLampCount;
uniform vec4 uLamps[16];
#if SUNSHADOW
// How much of the sun reaches the pixel: four looks into the sun's depth map, each
// filtered over its neighbours, so the shadow's edge is soft.
uniform mat4 uSunMatrix;
uniform sampler2DShadow uSunShadow;
float SunLight(vec3 world) {
  vec4 p = uSunMatrix * vec4(world, 1.0);
  vec3 q = p.xyz / p.w * 0.5 + 0.5;
  if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
  vec2 texel = 1.0 / vec2(textureSize(uSunShadow, 0));
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 offset = vec2(i == 0 || i == 2 ? -0.75 : 0.75, i < 2 ? -0.75 : 0.75) * texel;
    lit += texture(uSunShadow, vec3(q.xy + offset, q.z - 0.0004));
  }
  return lit * 0.25;
}
#endif
in vec2 vUV;
// A painted part: the decal's mask channels choose between its four colours, and the
// add-on lies over them, where the model's texture coordinates put them.
uniform int uPaint;
uniform sampler2D uDecalTex;
uniform sampler2D uAddonsTex;
uniform int uHasDecal;
uniform int uHasAddon;
uniform vec4 uPrimary;
uniform vec4 uSecondary;
uniform vec4 uTertiary;
uniform float uReflection;
out vec4 fragColor;
float hash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
#if DEPTH
  fragColor = vec4(1.0);
#elif SURFACE == 5
  // Sky: the horizon's haze up to the zenith's deeper colour.
  float up = clamp(normalize(vWorld - uCamera).y, 0.0, 1.0);
  fragColor = vec4(mix(uFog, uSkyTop, pow(up, 0.6)), 1.0);
#else
  vec4 base = uVertexColor != 0 ? vColor : uColor;
  if (uChequer > 0.0) {
    vec3 c = floor(vWorld / uChequer);
    if (mod(c.x + c.y + c.z, 2.0) >= 1.0) base = uColor2;
  }
#if PAINT
  if (uPaint > 0) {
    vec2 uv = vUV;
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
#endif
#if DETAIL && !PAINT
  vec2 p = vWorld.xz;
#if SURFACE == 1  // asphalt: fine grain over broad patches
  float n = 0.55 * noise(p * 3.1) + 0.3 * noise(p * 0.35) + 0.15 * noise(p * 17.0);
  base.rgb *= 0.82 + 0.36 * n;
#elif SURFACE == 2  // grass: mown stripes and clumps
  float stripe = mod(floor((p.x + p.y) / 7.0), 2.0);
  float n = 0.6 * noise(p * 0.8) + 0.4 * noise(p * 5.0);
  base.rgb *= 0.86 + 0.12 * stripe + 0.22 * (n - 0.5);
#elif SURFACE == 3  // gravel and sand: coarse grain
  base.rgb *= 0.8 + 0.4 * noise(p * 9.0);
#elif SURFACE == 4  // tyre walls: banded stacks, every few metres a white one
  float band = step(0.5, fract(vWorld.y * 3.2));
  float section = mod(floor((vWorld.x + vWorld.z) / 2.0), 4.0);
  base.rgb = section < 0.5 ? vec3(0.85) : base.rgb;
  base.rgb *= 0.75 + 0.25 * band;
#elif SURFACE == 6  // concrete wall with a red and white top
  base.rgb *= 0.85 + 0.25 * noise(p * 4.0 + vWorld.y);
  if (fract(vWorld.y) > 0.78) base.rgb = mod(floor((vWorld.x + vWorld.z) / 3.0), 2.0) < 1.0 ? vec3(0.8, 0.1, 0.08) : vec3(0.92);
#endif
#endif
  vec3 lit = base.rgb;
  if (uEmissive == 0) {
    vec3 n = normalize(vNormal);
    float diffuse = abs(dot(n, uSun));
    float shade = 1.0;
#if SUNSHADOW
    shade *= mix(0.35, 1.0, SunLight(vWorld));
#endif
#if SHADOWS
    for (int i = 0; i < uShadowCount; ++i) {
      float d = distance(vWorld.xz, uShadows[i].xy) / uShadows[i].z;
      float h = vWorld.y - uShadows[i].w;
      if (h < 0.6 && n.y > 0.5) shade *= mix(0.45, 1.0, smoothstep(0.55, 1.0, d));
    }
#endif
    vec3 light = uAmbient * (0.55 + 0.45 * shade) + uSunColor * diffuse * shade;
#if LAMPS
    for (int i = 0; i < uLampCount; ++i) {
      vec3 to = uLamps[i].xyz - vWorld;
      float d = length(to);
      float fall = clamp(1.0 - d / uLamps[i].w, 0.0, 1.0);
      light += vec3(1.0, 0.86, 0.62) * fall * fall * (0.45 + 0.55 * max(dot(n, to / d), 0.0)) * 2.2;
    }
#endif
    lit = base.rgb * light;
  }
  // Into the sky by the far distance, so nothing far off is left as a line on the horizon.
  float fog = clamp((distance(vWorld, uCamera) - uFogStart) / uFogRange, 0.0, 1.0);
  fragColor = vec4(mix(lit, uFog, fog), base.a);
#endif
}
)";

GLuint Compile(GLenum type, const char* source, const std::string& defines = {}) {
  GLuint s = glCreateShader(type);
  const std::string header = "#version 330 core\n" + defines;
  const char* parts[] = {header.c_str(), source};
  glShaderSource(s, 2, parts, nullptr);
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

// A cube from -1 to 1 with a normal per face; boxes are this scaled by their half extents.
void UploadCube(Mesh& mesh) {
  std::vector<Vector3> p, n;
  std::vector<std::uint32_t> idx;
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float sign : {-1.0f, 1.0f}) {
      const Vector3 normal = axes[a] * sign;
      // The other two axes span the face: for a = 0 they are y and z, for a = 2 they wrap round to
      // x and y.
      const Vector3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      // Index of this face's first corner. Corners are not shared between faces, since each face
      // needs its own normal.
      const auto base = static_cast<std::uint32_t>(p.size());
      for (auto [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
        p.push_back(normal + u * su + v * sv);
        n.push_back(normal);
      }
      // Two triangles a face make 36 indices in all, the count the cube draws use. Both signs use
      // the same corner order, so opposite faces wind opposite ways; Draw turns culling off.
      for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
    }
  mesh.Upload(p, n, idx);
}

Matrix4 BoxMatrix(const Matrix4& parent, const engine::OrientedBox& box) {
  // The cube is two units wide, so half extents serve directly as scale: 2 gives a box 4 wide.
  return parent * ModelMatrix(box.center, box.rotation, box.halfExtents);
}

// A part that needs a draw of its own (a chequered crowd or board, a glowing lamp).
bool DrawnAlone(const engine::ModelMaterial* m) { return m && (m->chequer > 0 || m->emissive); }

// One model placed beside the circuit.
struct Prop {
  const engine::Model* model = nullptr;
  Matrix4 place;  // model to world
  bool detail = false;  // drawn only with the details option at high
  // Colours of its own for some of its materials, by name (each tree's green).
  std::vector<std::pair<std::string, Color>> colors;

  Color ColorOf(const engine::ModelMaterial* m) const {
    if (!m) return Color::White();
    for (const auto& [name, color] : colors)
      if (name == m->name) return color;
    return m->color;
  }
};

// A part of a prop drawn on its own, in the world.
struct LoosePart {
  const GpuPart* part = nullptr;
  Matrix4 model;
  Vector3 at;  // its middle, for how far off it is
  Color color;
  bool detail = false;
};

// The models the scenery is made of, as read from their files: the renderer draws them
// from its own copies on the GPU, the trackside description reads their boxes.
struct SceneryModels {
  const engine::Model *tree, *grandstand, *board, *floodlight;
  float treeHeight = 1;  // of the tree model, stretched to each tree's height
  Vector3 lamp;          // where a floodlight's light shines from, in its model

  // Throws engine::ModelError when a model lacks what the scenery needs of it.
  SceneryModels(const engine::Model& tree, const engine::Model& grandstand, const engine::Model& board,
                const engine::Model& floodlight)
      : tree(&tree), grandstand(&grandstand), board(&board), floodlight(&floodlight) {
    treeHeight = 0;
    for (const engine::ModelNode& n : tree.nodes) {
      const Matrix4 local = ModelMatrix(n.translation, n.rotation, n.scale);
      for (const engine::ModelPrimitive& part : n.primitives)
        for (Vector3 p : part.positions) treeHeight = std::max(treeHeight, local.Apply(p)[1]);
    }
    if (treeHeight < 0.1f) throw engine::ModelError("Invalid model " + tree.source + ": the tree has no height");
    lamp = floodlight.Node("Lamp").translation;
  }
};

// Normals through `m`: its inverse transpose, so a stretched box keeps its faces' normals.
Vector3 TransformNormal(const Matrix4& m, Vector3 n) {
  const float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2), d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2),
              g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
  // The cofactors, which are the inverse transpose times the determinant.
  const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
  const float c10 = c * h - b * i, c11 = a * i - c * g, c12 = b * g - a * h;
  const float c20 = b * f - c * e, c21 = c * d - a * f, c22 = a * e - b * d;
  const float det = a * c00 + b * c01 + c * c02;
  const Vector3 out{c00 * n.x + c01 * n.y + c02 * n.z, c10 * n.x + c11 * n.y + c12 * n.z,
                    c20 * n.x + c21 * n.y + c22 * n.z};
  return (det < 0 ? -out : out).Normalized();
}

// The middle of a part's bounds.
Vector3 Centre(const engine::ModelPrimitive& p) {
  Vector3 low = p.positions.front(), high = low;
  for (Vector3 v : p.positions) {
    low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
    high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
  }
  return (low + high) * 0.5f;
}

// A part's corners through `model`, appended to a mesh in one colour.
void AppendPart(const engine::ModelPrimitive& part, const Matrix4& model, Color color, std::vector<Vector3>& p,
                std::vector<Vector3>& n, std::vector<Color>& c, std::vector<std::uint32_t>& idx) {
  const auto base = static_cast<std::uint32_t>(p.size());
  for (std::size_t i = 0; i < part.positions.size(); ++i) {
    const auto w = model.Apply(part.positions[i]);
    p.push_back({w[0], w[1], w[2]});
    n.push_back(TransformNormal(model, part.normals[i]));
    c.push_back(color);
  }
  for (std::uint32_t i : part.indices) idx.push_back(base + i);
}

// A run of a mesh's indices whose triangles stand on one square of ground, with their
// bounds: a frame draws only the squares the camera can see.
struct CellRange {
  Vector3 low, high;
  std::uint32_t first = 0, count = 0;  // in indices
};

// Sorts each group's triangles (a group: `count` indices from `first`) square by square
// of `cell` metres, in place, and returns each group's runs in index order.
std::vector<std::vector<CellRange>> SortIntoCells(const std::vector<Vector3>& positions,
                                                 std::vector<std::uint32_t>& indices,
                                                 const std::vector<std::pair<std::uint32_t, std::uint32_t>>& groups,
                                                 float cell) {
  std::vector<std::vector<CellRange>> out;
  for (auto [first, count] : groups) {
    std::map<std::pair<int, int>, std::vector<std::uint32_t>> cells;
    for (std::uint32_t t = first; t + 3 <= first + count && t + 3 <= indices.size(); t += 3) {
      const Vector3 mid = (positions[indices[t]] + positions[indices[t + 1]] + positions[indices[t + 2]]) * (1.0f / 3);
      auto& tris = cells[{static_cast<int>(std::floor(mid.x / cell)), static_cast<int>(std::floor(mid.z / cell))}];
      tris.insert(tris.end(), {indices[t], indices[t + 1], indices[t + 2]});
    }
    std::vector<CellRange> ranges;
    std::uint32_t at = first;
    for (const auto& [key, tris] : cells) {
      CellRange r;
      r.low = r.high = positions[tris.front()];
      for (std::uint32_t i : tris) {
        const Vector3 v = positions[i];
        r.low = {std::min(r.low.x, v.x), std::min(r.low.y, v.y), std::min(r.low.z, v.z)};
        r.high = {std::max(r.high.x, v.x), std::max(r.high.y, v.y), std::max(r.high.z, v.z)};
      }
      r.first = at;
      r.count = static_cast<std::uint32_t>(tris.size());
      std::copy(tris.begin(), tris.end(), indices.begin() + at);
      at += r.count;
      ranges.push_back(r);
    }
    out.push_back(std::move(ranges));
  }
  return out;
}

// Whether any of the box from `low` to `high` can be in the picture `viewProjection` takes.
bool InView(const Matrix4& viewProjection, Vector3 low, Vector3 high) {
  // The box is out when all its corners are beyond one side of the view.
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int k = 0; k < 8; ++k) {
    const Vector3 c{(k & 1) ? high.x : low.x, (k & 2) ? high.y : low.y, (k & 4) ? high.z : low.z};
    float clip[4];
    for (int r = 0; r < 4; ++r)
      clip[r] = viewProjection.at(r, 0) * c.x + viewProjection.at(r, 1) * c.y + viewProjection.at(r, 2) * c.z +
                viewProjection.at(r, 3);
    outside[0] += clip[0] < -clip[3];
    outside[1] += clip[0] > clip[3];
    outside[2] += clip[1] < -clip[3];
    outside[3] += clip[1] > clip[3];
    outside[4] += clip[2] < -clip[3];
    outside[5] += clip[2] > clip[3];
  }
  for (int n : outside)
    if (n == 8) return false;
  return true;
}

// Draws the runs of `ranges` the camera can see and that lie within `reach` of `eye`,
// joining neighbouring runs into one draw.
void DrawInView(const std::vector<CellRange>& ranges, const Matrix4& viewProjection, Vector3 eye, float reach) {
  std::uint32_t first = 0, count = 0;
  auto flush = [&] {
    if (count > 0)
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
    count = 0;
  };
  for (const CellRange& r : ranges) {
    const float dx = std::max({r.low.x - eye.x, 0.0f, eye.x - r.high.x});
    const float dz = std::max({r.low.z - eye.z, 0.0f, eye.z - r.high.z});
    if (dx * dx + dz * dz > reach * reach || !InView(viewProjection, r.low, r.high)) {
      flush();
      continue;
    }
    if (count > 0 && first + count == r.first) {
      count += r.count;
      continue;
    }
    flush();
    first = r.first;
    count = r.count;
  }
  flush();
}

// The look the car `o` wears: the skins of its body, wheels and helmet (none without a car).
CarLook LookOf(const engine::GameObject* o) {
  using Kestrix::Customizations::Parts;
  auto material = [o](Parts part) -> const Kestrix::Customizations::SkinMaterial* {
    const auto* preview = o ? Kestrix::Customizations::FindPart(*o, part) : nullptr;
    return preview ? &preview->material : nullptr;
  };
  return {material(Parts::CarBody), material(Parts::Wheels), material(Parts::Helmet)};
}

// A small deterministic random number from an index, so a track's scenery is the same every visit.
float Random(std::uint32_t i) {
  // Mixes the bits so that neighbouring indices give unrelated results; unsigned arithmetic wraps
  // the same way everywhere.
  i = (i ^ 61u) ^ (i >> 16);
  i *= 9u;
  i ^= i >> 4;
  i *= 0x27d4eb2du;
  i ^= i >> 15;
  // Takes the low 24 bits, which a float holds exactly, and divides by 2^24: the result is at
  // least 0 and below 1.
  return static_cast<float>(i & 0xffffff) / static_cast<float>(0x1000000);
}

struct TrackSampleSides {
  float left = 10, right = 10;  // run-off from the road's edge to the barrier
};
TrackSampleSides SidesOf(const Redirar::Track& track, std::size_t i) {
  // Points beyond the sampled ones get the default run-off of 10 on both sides.
  if (i >= track.samples.size()) return {};
  return {track.samples[i].runOff[0], track.samples[i].runOff[1]};
}

// Whether a prop of `radius` at `p` stays clear of the road, its run-off and barriers.
bool ClearOfTrack(const Redirar::Track& track, Vector3 p, float radius) {
  const auto& points = track.line.Points();
  // Tests against every point of the line, not just the nearest stretch, because a circuit may
  // double back beside itself.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& q = points[i];
    const TrackSampleSides sides = SidesOf(track, i);
    const float dx = p.x - q.position.x, dz = p.z - q.position.z;
    // Uses the wider run-off for both sides. With half width 6, run-offs 10 and 4 and radius 3,
    // the prop must be 6 + 10 + 2.5 + 3 = 21.5 away from the point.
    const float reach = q.halfWidth + std::max(sides.left, sides.right) + 2.5f + radius;
    // Compares squares to avoid a root for each point; height is ignored.
    if (dx * dx + dz * dz < reach * reach) return false;
  }
  return true;
}

void BuildScenery(const Redirar::Track& track, const SceneryModels& models, std::vector<Prop>& props,
                  std::vector<Vector3>& lampHeads, std::vector<Vector3>& trunks) {
  props.clear();
  lampHeads.clear();
  trunks.clear();
  const auto& points = track.line.Points();
  if (points.size() < 2) return;
  const bool night = track.definition.night;
  auto place = [&](const engine::Model* model, Vector3 foot, Quaternion r, Vector3 scale = Vector3::One()) -> Prop& {
    Prop p;
    p.model = model;
    p.place = ModelMatrix(foot, r, scale);
    props.push_back(p);
    return props.back();
  };
  // Stands and masts are built with their backs along the model's +x: turned about on the left.
  const Quaternion aboutTurn = Quaternion::Euler(0, 180, 0);
  float nextTree = 0, nextStand = 60, nextBoard = 30, nextMast = 20;
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& q = points[i];
    const TrackSampleSides sides = SidesOf(track, i);
    const Quaternion along = Quaternion::LookRotation(q.forward);
    const float ground = track.landHeight;
    if (q.distance >= nextTree) {
      nextTree = q.distance + 14;
      for (float side : {-1.0f, 1.0f}) {
        const float r = Random(++n), r2 = Random(++n);
        const float edge = q.halfWidth + (side < 0 ? sides.left : sides.right);
        const Vector3 at = q.position + q.right * (side * (edge + 9 + r * 30)) + q.forward * (r2 * 10 - 5);
        if (!ClearOfTrack(track, at, 3)) continue;
        const float height = 5.15f + 5.15f * r2;  // to the top of its leaves
        const Vector3 foot{at.x, ground, at.z};
        Prop& tree = place(models.tree, foot, Quaternion::Euler(0, r * 90, 0), {1, height / models.treeHeight, 1});
        // Every other tree is detail: a low detail level thins the woods instead of stripping them.
        tree.detail = r > 0.5f;
        const Color leaf{0.12f + 0.08f * r, 0.32f + 0.12f * r2, 0.12f, 1};
        tree.colors = {{"Leaves", leaf}, {"LeavesTop", {leaf.r * 1.15f, leaf.g * 1.15f, leaf.b, 1}}};
        trunks.push_back(foot);
      }
    }
    if (q.distance >= nextStand) {
      // A grandstand facing the road.
      nextStand = q.distance + 280;
      const float side = Random(++n) > 0.5f ? 1.0f : -1.0f;
      const float edge = q.halfWidth + (side < 0 ? sides.left : sides.right);
      const Vector3 at = q.position + q.right * (side * (edge + 9));
      if (ClearOfTrack(track, at, 5)) place(models.grandstand, {at.x, ground, at.z}, side < 0 ? along * aboutTurn : along);
    }
    if (q.distance >= nextBoard) {
      // Promotion boards just behind the barrier.
      nextBoard = q.distance + 90;
      const float side = (n++ % 2) ? 1.0f : -1.0f;
      const float edge = q.halfWidth + (side < 0 ? sides.left : sides.right);
      const Vector3 at = q.position + q.right * (side * (edge + 3.2f));
      if (ClearOfTrack(track, at, -1.0f)) place(models.board, {at.x, ground, at.z}, along).detail = true;
    }
    if (night && q.distance >= nextMast) {
      nextMast = q.distance + 35;
      const float side = (n++ % 2) ? 1.0f : -1.0f;
      const float edge = q.halfWidth + (side < 0 ? sides.left : sides.right);
      const Vector3 at = q.position + q.right * (side * (edge + 3.5f));
      // The mast stands upright however the road climbs.
      const Quaternion facing = Quaternion::LookRotation(Vector3{q.forward.x, 0, q.forward.z}.Normalized());
      const Prop& mast = place(models.floodlight, {at.x, ground, at.z}, side < 0 ? facing * aboutTurn : facing);
      const auto head = mast.place.Apply(models.lamp);
      lampHeads.push_back({head[0], head[1], head[2]});
    }
  }
}

// What a node of a placed model is part of, by the model and the node's name.
TracksideBox::Kind KindOf(const SceneryModels& models, const engine::Model* model, const engine::ModelNode& node) {
  using Kind = TracksideBox::Kind;
  if (model == models.tree) return Kind::Tree;
  if (model == models.grandstand) return node.name == "Roof" ? Kind::Roof : Kind::Stand;
  if (model == models.board) return Kind::Board;
  return Kind::Mast;
}

// A part's bounds in its node, through `model` into the world. Each scenery part is one
// box, turned (if at all) by its node, so these are the box itself.
engine::OrientedBox PartBox(const engine::ModelPrimitive& part, const Matrix4& model) {
  Vector3 low = part.positions.front(), high = low;
  for (Vector3 v : part.positions) {
    low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
    high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
  }
  const Vector3 half = (high - low) * 0.5f;
  const auto centre = model.Apply((low + high) * 0.5f);
  // The model's axes in the world, stretched by its scale.
  Vector3 axes[3];
  for (int c = 0; c < 3; ++c) axes[c] = {model.at(0, c), model.at(1, c), model.at(2, c)};
  engine::OrientedBox box;
  box.center = {centre[0], centre[1], centre[2]};
  box.halfExtents = {half.x * axes[0].Magnitude(), half.y * axes[1].Magnitude(), half.z * axes[2].Magnitude()};
  box.rotation = Quaternion::LookRotation(axes[2], axes[1]);
  return box;
}

}  // namespace

std::vector<TracksideBox> TracksideScenery(const Redirar::Track& track) {
  const engine::Model tree = engine::LoadModel("models/tree.gltf"),
                      grandstand = engine::LoadModel("models/grandstand.gltf"),
                      board = engine::LoadModel("models/board.gltf"),
                      floodlight = engine::LoadModel("models/floodlight.gltf");
  const SceneryModels models(tree, grandstand, board, floodlight);
  std::vector<Prop> props;
  std::vector<Vector3> lampHeads, trunks;
  BuildScenery(track, models, props, lampHeads, trunks);
  std::vector<TracksideBox> boxes;
  for (const Prop& prop : props)
    for (const engine::ModelNode& node : prop.model->nodes) {
      const Matrix4 model = prop.place * ModelMatrix(node.translation, node.rotation, node.scale);
      for (const engine::ModelPrimitive& part : node.primitives)
        if (!part.positions.empty())
          boxes.push_back({KindOf(models, prop.model, node), PartBox(part, model), prop.detail});
    }
  return boxes;
}

// The numbers are those the fragment shader tests in uSurface. 5 is missing here because it means
// the sky, and 0 leaves the plain colour.
int SurfaceOf(const std::string& material) {
  if (material == "Asphalt") return 1;
  if (material == "Grass") return 2;
  if (material == "Gravel" || material == "Sand") return 3;
  if (material == "Pneu_barrier") return 4;
  if (material == "Track") return 6;
  return 0;
}

engine::Color MaterialColor(const std::string& material) {
  static const std::map<std::string, Color> colors{
      {"Asphalt", {0.24f, 0.24f, 0.26f, 1}}, {"Kerb", {0.80f, 0.10f, 0.10f, 1}},
      {"Grass", {0.27f, 0.52f, 0.20f, 1}},   {"Gravel", {0.66f, 0.60f, 0.50f, 1}},
      {"Sand", {0.86f, 0.78f, 0.55f, 1}},    {"Pneu_barrier", {0.12f, 0.12f, 0.14f, 1}},
      {"Track", {0.78f, 0.78f, 0.76f, 1}},
  };
  auto it = colors.find(material);
  // An unknown material gets a purple found nowhere else in the table, so it stands out on the
  // track.
  return it != colors.end() ? it->second : Color{0.6f, 0.3f, 0.6f, 1};
}

namespace {

// Where one program keeps each uniform.
struct Locations {
  GLint viewProjection = -1, model = -1, color = -1, color2 = -1, chequer = -1, emissive = -1, sun = -1, camera = -1,
        fog = -1, sunColor = -1, ambient = -1, skyTop = -1, fogStart = -1, fogRange = -1, shadowCount = -1,
        shadows = -1, lampCount = -1, lamps = -1;
  GLint vertexColor = -1;
  GLint paint = -1, decalTex = -1, addonsTex = -1, hasDecal = -1, hasAddon = -1, primary = -1,
        secondary = -1, tertiary = -1, reflection = -1;
  GLint sunMatrix = -1, sunShadow = -1;

  void Find(GLuint program) {
    for (auto [location, name] :
         {std::pair{&viewProjection, "uViewProjection"}, {&model, "uModel"}, {&color, "uColor"}, {&color2, "uColor2"},
          {&chequer, "uChequer"}, {&emissive, "uEmissive"}, {&sun, "uSun"}, {&camera, "uCamera"}, {&fog, "uFog"},
          {&sunColor, "uSunColor"}, {&ambient, "uAmbient"}, {&skyTop, "uSkyTop"}, {&fogStart, "uFogStart"},
          {&fogRange, "uFogRange"}, {&shadowCount, "uShadowCount"}, {&shadows, "uShadows"},
          {&lampCount, "uLampCount"}, {&lamps, "uLamps"}, {&vertexColor, "uVertexColor"},
          {&paint, "uPaint"}, {&decalTex, "uDecalTex"}, {&addonsTex, "uAddonsTex"}, {&hasDecal, "uHasDecal"},
          {&hasAddon, "uHasAddon"}, {&primary, "uPrimary"}, {&secondary, "uSecondary"}, {&tertiary, "uTertiary"},
          {&reflection, "uReflection"}, {&sunMatrix, "uSunMatrix"},
          {&sunShadow, "uSunShadow"}})
      *location = glGetUniformLocation(program, name);
  }
};

// What every draw of a frame shares: the camera, the light and fog, the contact shadows
// and the floodlights. Kept here and sent to a program when it is bound after a change.
struct FrameUniforms {
  Matrix4 viewProjection;
  Matrix4 sunMatrix;  // world to the sun's depth map
  Vector3 sun, sunColor, ambient, camera, fog, skyTop;
  float fogStart = 0, fogRange = 1;
  std::vector<float> shadows, lamps;  // four floats each
};

// One compiled mix of the fragment shader's features.
struct Variant {
  int surface = 0;
  bool paint = false, detail = false, shadows = false, lamps = false, sunShadow = false, depth = false;
  int Key() const {
    return surface | (paint ? 16 : 0) | (detail ? 32 : 0) | (shadows ? 64 : 0) | (lamps ? 128 : 0) |
           (sunShadow ? 256 : 0) | (depth ? 512 : 0);
  }
  std::string Defines() const {
    auto flag = [](const char* name, bool on) { return std::string("#define ") + name + (on ? " 1\n" : " 0\n"); };
    return "#define SURFACE " + std::to_string(surface) + "\n" + flag("PAINT", paint) + flag("DETAIL", detail) +
           flag("SHADOWS", shadows) + flag("LAMPS", lamps) + flag("SUNSHADOW", sunShadow) + flag("DEPTH", depth);
  }
};

struct Program {
  GLuint id = 0;
  Locations at;
  unsigned sent = 0;  // the generation of the frame uniforms it holds
};

}  // namespace

// The bound program's uniform locations are this object's own, so a draw sets them as
// `glUniform...(g.color, ...)` whichever variant is bound.
struct SceneRenderer::Gpu : Locations {
  GLuint vertexShader = 0;
  std::map<int, Program> programs;
  Program* current = nullptr;
  FrameUniforms frame;
  unsigned generation = 1;
  // The features the next draws need besides their surface.
  bool painted = false, textured = false, shadowed = false, lamplit = false, sunShadowed = false, depthOnly = false;

  // Binds the program for a draw of `surface` with the features above, compiling it on
  // first use, and brings it the frame's uniforms if they changed since it last had them.
  void Use(int surface) {
    // The sky takes no light, and plain surfaces (0) have no texture to turn on.
    const bool sky = surface == 5;
    const Variant v = depthOnly ? Variant{0, false, false, false, false, false, true}
                                : Variant{surface,          painted && surface == 0, textured && surface != 0 && !sky,
                                          shadowed && !sky, lamplit && !sky,        sunShadowed && !sky};
    auto [it, added] = programs.try_emplace(v.Key());
    Program& p = it->second;
    if (added) {
      const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, v.Defines());
      p.id = glCreateProgram();
      glAttachShader(p.id, vertexShader);
      glAttachShader(p.id, fs);
      glLinkProgram(p.id);
      glDeleteShader(fs);
      p.at.Find(p.id);
    }
    if (&p != current) {
      glUseProgram(p.id);
      current = &p;
      static_cast<Locations&>(*this) = p.at;
    }
    if (p.sent != generation) {
      p.sent = generation;
      const FrameUniforms& f = frame;
      glUniformMatrix4fv(viewProjection, 1, GL_FALSE, f.viewProjection.data());
      for (auto [location, v3] : {std::pair{sun, f.sun}, {sunColor, f.sunColor}, {ambient, f.ambient},
                                  {camera, f.camera}, {fog, f.fog}, {skyTop, f.skyTop}})
        glUniform3f(location, v3.x, v3.y, v3.z);
      glUniform1f(fogStart, f.fogStart);
      glUniform1f(fogRange, f.fogRange);
      glUniform1i(shadowCount, static_cast<GLint>(f.shadows.size() / 4));
      if (!f.shadows.empty()) glUniform4fv(shadows, static_cast<GLsizei>(f.shadows.size() / 4), f.shadows.data());
      glUniform1i(lampCount, static_cast<GLint>(f.lamps.size() / 4));
      if (!f.lamps.empty()) glUniform4fv(lamps, static_cast<GLsizei>(f.lamps.size() / 4), f.lamps.data());
      glUniformMatrix4fv(sunMatrix, 1, GL_FALSE, f.sunMatrix.data());
      glUniform1i(sunShadow, 2);
    }
  }
  // After a change to `frame`: every program takes the new values when next bound.
  void FrameChanged() { ++generation; }

  Mesh cube, track;
  // The car as every car is drawn, the player's cockpit and the trackside models.
  GpuModel car, steeringWheel;
  CarParts parts;
  GpuModel tree, grandstand, board, floodlight;
  std::optional<SceneryModels> sceneryModels;  // theirs, once read
  // The GPU copy of a prop's model: every prop is one of these four.
  const GpuModel& GpuOf(const engine::Model* m) const {
    for (const GpuModel* g : {&tree, &grandstand, &board})
      if (&g->model == m) return *g;
    return floodlight;
  }
  std::vector<Prop> props;  // trees, stands, boards and masts beside the circuit
  // The plain parts of the props baked into one mesh each, base and detail: one draw
  // instead of a thousand; the rest drawn one by one.
  Mesh scenery, sceneryDetail;
  // The runs of the circuit's submeshes and of the two scenery meshes, square by square.
  std::vector<std::vector<CellRange>> trackCells;
  std::vector<CellRange> sceneryCells, sceneryDetailCells;
  std::vector<LoosePart> looseParts;
  std::vector<Vector3> trunks;  // the trees' feet, for their contact shadows
  // Customization textures on the GPU, by the picture they came from; the pictures live
  // for the whole run. Binds the picture's texture to the active unit with the texture
  // limit's mipmap levels skipped (never all of them).
  struct UploadedTexture {
    GLuint id = 0;
    int levels = 1;
  };
  std::map<const Redirar::Texture*, UploadedTexture> textures;
  void BindTexture(const Redirar::Texture& t) {
    auto [it, added] = textures.try_emplace(&t);
    UploadedTexture& u = it->second;
    if (added) {
      glGenTextures(1, &u.id);
      glBindTexture(GL_TEXTURE_2D, u.id);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      for (int size = std::max(t.width, t.height); size > 1; size /= 2) ++u.levels;
    }
    glBindTexture(GL_TEXTURE_2D, u.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL,
                    std::clamp(EngineOptions::Current().textureLimit, 0, u.levels - 1));
  }

  // The multisampled target the scene is drawn into while anti-aliasing is on, resolved
  // into the caller's framebuffer at the end of the frame. Made anew when the sample count
  // or the size changes; a driver that cannot make one gets the scene drawn directly.
  struct Multisample {
    GLuint framebuffer = 0, color = 0, depth = 0;
    int samples = 0, width = 0, height = 0;
    int refused = 0;  // the sample count the driver could not make, not asked for again
    void Release() {
      if (!framebuffer) return;
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteRenderbuffers(1, &color);
      glDeleteRenderbuffers(1, &depth);
      framebuffer = color = depth = 0;
      samples = 0;
    }
    // Binds the target for `samples` at this size; false when the scene draws directly.
    bool Bind(int wanted, int w, int h) {
      GLint most = 0;
      glGetIntegerv(GL_MAX_SAMPLES, &most);
      wanted = std::min(wanted, static_cast<int>(most));
      if (wanted < 2 || wanted == refused) return false;
      if (framebuffer && (wanted != samples || w != width || h != height)) Release();
      if (!framebuffer) {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_DEPTH_COMPONENT24, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        samples = wanted;
        width = w;
        height = h;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
          spdlog::warn("No {}x anti-aliasing: the driver cannot draw into a multisampled target", wanted);
          Release();
          refused = wanted;
          return false;
        }
      }
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      return true;
    }
  };
  Multisample multisample;

  // The sun's depth map, made on first use.
  struct SunShadowMap {
    static constexpr int kSize = 2048;
    GLuint framebuffer = 0, depth = 0;
    bool failed = false;
    bool Bind() {
      if (failed) return false;
      if (!framebuffer) {
        glGenTextures(1, &depth);
        glBindTexture(GL_TEXTURE_2D, depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
          spdlog::warn("No sun shadows: the driver cannot draw into a depth map");
          Release();
          failed = true;
          return false;
        }
      }
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      return true;
    }
    void Release() {
      if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
      if (depth) glDeleteTextures(1, &depth);
      framebuffer = depth = 0;
    }
  };
  SunShadowMap sunShadowMap;
  std::vector<Vector3> lampHeads;      // the floodlights on the masts
};

SceneRenderer::SceneRenderer() : gpu_(std::make_unique<Gpu>()) {
  Gpu& g = *gpu_;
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
  g.vertexShader = Compile(GL_VERTEX_SHADER, kVertexShader);
  UploadCube(g.cube);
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
  gpu_->track.Release();
  gpu_->scenery.Release();
  gpu_->sceneryDetail.Release();
  for (auto& [picture, texture] : gpu_->textures) glDeleteTextures(1, &texture.id);
  gpu_->multisample.Release();
  gpu_->sunShadowMap.Release();
  for (auto& [key, program] : gpu_->programs) glDeleteProgram(program.id);
  glDeleteShader(gpu_->vertexShader);
}

void SceneRenderer::UploadTrack(const std::shared_ptr<const Redirar::Track>& track) {
  track_ = track;
  if (!track) return;
  Gpu& g = *gpu_;
  {
    std::vector<std::uint32_t> indices = track->mesh.indices;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> groups;
    for (const Redirar::Submesh& sub : track->mesh.submeshes) groups.emplace_back(sub.firstIndex, sub.indexCount);
    g.trackCells = SortIntoCells(track->mesh.vertices, indices, groups, kCell);
    g.track.Upload(track->mesh.vertices, track->mesh.normals, indices);
  }
  BuildScenery(*track, *g.sceneryModels, g.props, g.lampHeads, g.trunks);
  g.looseParts.clear();
  for (const Prop& prop : g.props)
    for (const GpuNode& node : g.GpuOf(prop.model).nodes)
      for (const GpuPart& part : node.parts)
        if (DrawnAlone(part.material)) {
          const Matrix4 model = prop.place * node.local;
          const auto at = model.Apply(Centre(*part.primitive));
          g.looseParts.push_back({&part, model, {at[0], at[1], at[2]},
                                  part.material->emissive ? *part.material->emissive : prop.ColorOf(part.material),
                                  prop.detail});
        }
  for (bool detail : {false, true}) {
    std::vector<Vector3> p, n;
    std::vector<Color> c;
    std::vector<std::uint32_t> idx;
    for (const Prop& prop : g.props) {
      if (prop.detail != detail) continue;
      for (const GpuNode& node : g.GpuOf(prop.model).nodes)
        for (const GpuPart& part : node.parts)
          if (!DrawnAlone(part.material))
            AppendPart(*part.primitive, prop.place * node.local, prop.ColorOf(part.material), p, n, c, idx);
    }
    (detail ? g.sceneryDetailCells : g.sceneryCells) =
        SortIntoCells(p, idx, {{0u, static_cast<std::uint32_t>(idx.size())}}, kCell).front();
    (detail ? g.sceneryDetail : g.scenery).Upload(p, n, idx, &c);
  }
}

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
  glViewport(0, 0, Gpu::SunShadowMap::kSize, Gpu::SunShadowMap::kSize);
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

void SceneRenderer::DrawBox(const Matrix4& model, Color color, bool emissive, float chequer, int surface) {
  Gpu& g = *gpu_;
  g.Use(surface);
  glUniformMatrix4fv(g.model, 1, GL_FALSE, model.data());
  glUniform4f(g.color, color.r, color.g, color.b, color.a);
  glUniform4f(g.color2, 0.95f, 0.95f, 0.95f, color.a);
  glUniform1f(g.chequer, chequer);
  glUniform1i(g.emissive, emissive ? 1 : 0);
  glBindVertexArray(g.cube.vao);
  glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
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
    g.BindTexture(*m.decalTex);
  }
  if (m.addonsTex) {
    glActiveTexture(GL_TEXTURE1);
    g.BindTexture(*m.addonsTex);
    glActiveTexture(GL_TEXTURE0);
  }
}

// The car model round its centre of mass: body, cockpit, the driver's helmet turned into
// the bend, and four wheels that turn with the road and steer at the front.
void SceneRenderer::DrawCar(const Matrix4& pose, const Color* body, float alpha, const CarLook& look, float steer, float spin,
                            bool detailed, const CockpitPose* cockpit) {
  const CarParts& p = gpu_->parts;
  auto at = [&](const GpuNode& node) { return pose * node.local; };
  DrawNode(*p.body, at(*p.body), alpha, look, body);
  DrawNode(*p.cockpit, at(*p.cockpit), alpha, look, body);
  if (!cockpit || !cockpit->driverView) {
    const engine::ModelNode& h = *p.helmet->node;
    const Quaternion turn = h.rotation * Quaternion::Euler(0, cockpit ? cockpit->lean * 1.5f : 0.0f, 0);
    DrawNode(*p.helmet, pose * ModelMatrix(h.translation, turn, h.scale), alpha, look, body);
  }
  if (detailed) DrawNode(*p.detail, at(*p.detail), alpha, look, body);
  for (int i = 0; i < 4; ++i) {
    const engine::ModelNode& w = *p.wheels[i]->node;
    const float yaw = i < 2 ? steer * 57.29578f : 0.0f;
    const Quaternion turn = Quaternion::AngleAxis(yaw, {0, 1, 0}) * w.rotation * Quaternion::AngleAxis(spin, {1, 0, 0});
    DrawNode(*p.wheels[i], pose * ModelMatrix(w.translation, turn, w.scale), alpha, look, body);
  }
  if (cockpit) DrawCockpit(pose, *cockpit, alpha);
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
  const GLsizei width = static_cast<GLsizei>(size.x), height = static_cast<GLsizei>(size.y);
  // The launch measurement's load is drawn as the high preset would draw it.
  const auto* benchmark = engine.FindComponent<BenchmarkBehaviour>();
  const BenchmarkSky* benchmarkSky = benchmark ? benchmark->SkyMaterial() : nullptr;
  const bool multisampled = g.multisample.Bind(
      benchmarkSky ? GameOptions::HighSettings().antialiasing : EngineOptions::Current().antialiasing, width, height);
  glViewport(0, 0, width, height);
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
  }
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
  g.shadowed = g.lamplit = g.painted = g.sunShadowed = g.depthOnly = false;

  // The sky round the camera, behind everything; a low detail level keeps the plain
  // haze of the clear colour and saves a pass over the whole screen.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  if (detailed) DrawBox(ModelMatrix(eye, {}, {1000, 1000, 1000}), horizon, false, 0, 5);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);

  // The launch measurement's load, behind the start-up screen: the sky, then ground as a
  // race at the high preset draws it (textured, under contact shadows), layer over layer.
  if (benchmarkSky) {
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
  }

  if (track != track_) UploadTrack(track);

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
    glBindFramebuffer(GL_FRAMEBUFFER, multisampled ? g.multisample.framebuffer : static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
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

  if (track_) {
    const Matrix4 identity;
    const float reach = fogStart + fogRange;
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
    glBindVertexArray(g.cube.vao);
    DrawBox(ModelMatrix({eye.x, track_->landHeight - 0.05f, eye.z}, {}, {Redirar::Track::kLandHalfSize, 0.05f,
                                                                          Redirar::Track::kLandHalfSize}),
            kLand, false, 0, 2);
    // Scenery within sight: the fog hides everything past its end anyway.
    const Matrix4 world;
    g.Use(0);
    glUniformMatrix4fv(g.model, 1, GL_FALSE, world.data());
    glUniform1f(g.chequer, 0);
    glUniform1i(g.emissive, 0);
    glUniform1i(g.vertexColor, 1);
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
      g.Use(0);
      glUniformMatrix4fv(g.model, 1, GL_FALSE, p.model.data());
      glUniform4f(g.color, p.color.r, p.color.g, p.color.b, p.color.a);
      glUniform4f(g.color2, m.chequerColor.r, m.chequerColor.g, m.chequerColor.b, m.chequerColor.a);
      glUniform1f(g.chequer, m.chequer);
      glUniform1i(g.emissive, m.emissive ? 1 : 0);
      glBindVertexArray(p.part->mesh.vao);
      glDrawElements(GL_TRIANGLES, p.part->mesh.count, GL_UNSIGNED_INT, nullptr);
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

  DrawBrakingBoards(engine, eye, look * Vector3::Forward(), fogStart + fogRange, night);

  // Blobs are for the ground: the cars and the rest draw without them.
  g.shadowed = false;
  const Kestrix::Car::CarSettings settings;
  wheelSpin_ = std::fmod(wheelSpin_ + (cars.empty() ? 0.0f : cars.front()->DrivenWheelSpeed()) *
                                          engine.time().deltaTime / settings.wheelRadius * 57.29578f,
                         360.0f);
  for (const auto* car : cars) {
    const engine::GameObject& o = car->gameObject();
    const std::optional<CockpitPose> cockpit = CockpitOf(o, engine);
    DrawCar(ModelMatrix(DrawnPosition(o), DrawnRotation(o), Vector3::One()), nullptr, 1, LookOf(&o), car->SteerAngle(),
            wheelSpin_, detailed, cockpit ? &*cockpit : nullptr);
  }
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
    DrawBox(at * ModelMatrix({0, floor - 0.55f, 0}, {}, {600, 0.5f, 600}), {0.16f, 0.18f, 0.22f, 1});
    for (float turn = 0; turn < 90; turn += 7.5f)  // squares turned about make a round plate
      DrawBox(at * ModelMatrix({0, floor - 0.04f, 0}, Quaternion::AngleAxis(turn, {0, 1, 0}), {2.3f, 0.04f, 2.3f}),
              {0.3f, 0.32f, 0.38f, 1});
    DrawCar(at, nullptr, 1, LookOf(&o), 0, 0, detailed);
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
  for (const ShadowCar* s : shadows) DrawCar(pose(s->gameObject().transform()), &s->color, s->color.a * s->fade, CarLook{});
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
  if (multisampled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.multisample.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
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

}  // namespace app
