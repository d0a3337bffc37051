#include "track/trackside_scenery.h"

#include <algorithm>

#include "track/track.h"

namespace Redirar {

using engine::Color;
using engine::Matrix4;
using engine::ModelMatrix;
using engine::Quaternion;
using engine::Vector3;

SceneryModels::SceneryModels(const engine::Model& tree, const engine::Model& grandstand, const engine::Model& board,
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

namespace {

// A small deterministic random number from an index, so a track's scenery is the same every visit.
float Random(std::uint32_t i) {
  i = (i ^ 61u) ^ (i >> 16);
  i *= 9u;
  i ^= i >> 4;
  i *= 0x27d4eb2du;
  i ^= i >> 15;
  return static_cast<float>(i & 0xffffff) / static_cast<float>(0x1000000);
}

struct TrackSampleSides {
  float left = 10, right = 10;  // run-off from the road's edge to the barrier
};
TrackSampleSides SidesOf(const Track& track, std::size_t i) {
  if (i >= track.samples.size()) return {};
  return {track.samples[i].runOff[0], track.samples[i].runOff[1]};
}

// Whether a prop of `radius` at `p` stays clear of the road, its run-off and barriers.
bool ClearOfTrack(const Track& track, Vector3 p, float radius) {
  const auto& points = track.line.Points();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& q = points[i];
    const TrackSampleSides sides = SidesOf(track, i);
    const float dx = p.x - q.position.x, dz = p.z - q.position.z;
    const float reach = q.halfWidth + std::max(sides.left, sides.right) + 2.5f + radius;
    if (dx * dx + dz * dz < reach * reach) return false;
  }
  return true;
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
engine::OrientedBox PartBox(const engine::ModelPrimitive& part, const engine::Matrix4& model) {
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

void BuildScenery(const Track& track, const SceneryModels& models, std::vector<SceneryProp>& props,
                  std::vector<Vector3>& lampHeads, std::vector<Vector3>& trunks) {
  props.clear();
  lampHeads.clear();
  trunks.clear();
  const auto& points = track.line.Points();
  if (points.size() < 2) return;
  const bool night = track.definition.night;
  auto place = [&](const engine::Model* model, Vector3 foot, Quaternion r,
                   Vector3 scale = Vector3::One()) -> SceneryProp& {
    SceneryProp p;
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
        SceneryProp& tree =
            place(models.tree, foot, Quaternion::Euler(0, r * 90, 0), {1, height / models.treeHeight, 1});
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
      const SceneryProp& mast =
          place(models.floodlight, {at.x, ground, at.z}, side < 0 ? facing * aboutTurn : facing);
      const auto head = mast.place.Apply(models.lamp);
      lampHeads.push_back({head[0], head[1], head[2]});
    }
  }
}

std::vector<TracksideBox> TracksideScenery(const Track& track) {
  const engine::Model tree = engine::LoadModel("models/tree.gltf"),
                      grandstand = engine::LoadModel("models/grandstand.gltf"),
                      board = engine::LoadModel("models/board.gltf"),
                      floodlight = engine::LoadModel("models/floodlight.gltf");
  const SceneryModels models(tree, grandstand, board, floodlight);
  std::vector<SceneryProp> props;
  std::vector<Vector3> lampHeads, trunks;
  BuildScenery(track, models, props, lampHeads, trunks);
  std::vector<TracksideBox> boxes;
  for (const SceneryProp& prop : props)
    for (const engine::ModelNode& node : prop.model->nodes) {
      const engine::Matrix4 model = prop.place * engine::ModelMatrix(node.translation, node.rotation, node.scale);
      for (const engine::ModelPrimitive& part : node.primitives)
        if (!part.positions.empty())
          boxes.push_back({KindOf(models, prop.model, node), PartBox(part, model), prop.detail});
    }
  return boxes;
}

}  // namespace Redirar
