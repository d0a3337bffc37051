// The track on the GPU: its render mesh, and the props beside it with the plain parts of
// each baked into one mesh per details level, sorted square by square for culling.
#include <cstdint>
#include <utility>
#include <vector>

#include "render/scene_gpu.h"
#include "track/track.h"

namespace render {

using engine::Color;
using engine::Vector3;

namespace {

// The grandstands' spectators: the material the models name for them, and the surface
// the shader draws them as.
constexpr const char* kCrowd = "Crowd";
constexpr int kCrowdSurface = 7;

// A part that needs a draw of its own (a chequered crowd or board, a glowing lamp).
bool DrawnAlone(const engine::ModelMaterial* m) { return m && (m->chequer > 0 || m->emissive); }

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

}  // namespace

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
  for (const Redirar::SceneryProp& prop : g.props)
    for (const GpuNode& node : g.GpuOf(prop.model).nodes)
      for (const GpuPart& part : node.parts)
        if (DrawnAlone(part.material)) {
          const Matrix4 model = prop.place * node.local;
          const auto at = model.Apply(Centre(*part.primitive));
          g.looseParts.push_back({&part, model, {at[0], at[1], at[2]},
                                  part.material->emissive ? *part.material->emissive : prop.ColorOf(part.material),
                                  prop.detail, part.material->name == kCrowd ? kCrowdSurface : 0});
        }
  for (bool detail : {false, true}) {
    std::vector<Vector3> p, n;
    std::vector<Color> c;
    std::vector<std::uint32_t> idx;
    for (const Redirar::SceneryProp& prop : g.props) {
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

}  // namespace render
