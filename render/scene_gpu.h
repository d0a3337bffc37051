#pragma once
// The renderer's own state on the GPU, shared by its files (the frame in scene_renderer.cpp,
// the track's upload, the sun's shadow map, the cars): meshes, models, the scenery baked
// for drawing, textures, render targets and the shader programs.
#include <chrono>
#include <optional>
#include <vector>

#include "render/cell_culling.h"
#include "render/dynamic_resolution.h"
#include "render/gpu_model.h"
#include "render/render_targets.h"
#include "render/scene_programs.h"
#include "render/scene_renderer.h"
#include "render/skin_textures.h"
#include "render/tyre_effects.h"
#include "track/trackside_scenery.h"

namespace render {

// A part of a prop drawn on its own, in the world.
struct LoosePart {
  const GpuPart* part = nullptr;
  Matrix4 model;
  engine::Vector3 at;  // its middle, for how far off it is
  engine::Color color;
  bool detail = false;
  int surface = 0;  // the shader's surface: a crowd has its own
};

// What the renderer keeps on the GPU, and the programs it draws with.
struct SceneRenderer::Gpu : ScenePrograms {
  Mesh cube, ground, track;
  // The car as every car is drawn, the player's cockpit and the trackside models.
  GpuModel car, steeringWheel;
  CarParts parts;
  GpuModel tree, grandstand, board, floodlight;
  std::optional<Redirar::SceneryModels> sceneryModels;  // theirs, once read
  // The GPU copy of a prop's model: every prop is one of these four.
  const GpuModel& GpuOf(const engine::Model* m) const {
    for (const GpuModel* g : {&tree, &grandstand, &board})
      if (&g->model == m) return *g;
    return floodlight;
  }
  std::vector<Redirar::SceneryProp> props;  // trees, stands, boards and masts beside the circuit
  // The plain parts of the props baked into one mesh each, base and detail: one draw
  // instead of a thousand; the rest drawn one by one.
  Mesh scenery, sceneryDetail;
  // The runs of the circuit's submeshes and of the two scenery meshes, square by square.
  std::vector<std::vector<CellRange>> trackCells;
  std::vector<CellRange> sceneryCells, sceneryDetailCells;
  std::vector<LoosePart> looseParts;
  std::vector<engine::Vector3> trunks;  // the trees' feet, for their contact shadows
  SkinTextures textures;
  Multisample multisample;
  // The low preset's late frames: the scene drawn smaller into `scaled`, then stretched.
  Multisample scaled;
  DynamicResolution resolution;
  std::optional<std::chrono::steady_clock::time_point> lastDraw;
  SunShadowMap sunShadowMap;
  std::vector<engine::Vector3> lampHeads;  // the floodlights on the masts
  // The tyres' marks and puffs, and their meshes (the marks' as of marksUploaded).
  TyreEffects tyres;
  Mesh marks, puffs;
  unsigned marksUploaded = 0;
};

}  // namespace render
