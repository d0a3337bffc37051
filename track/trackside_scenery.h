#pragma once
// What stands beside the road: trees, grandstands, promotion boards and, on a night
// track, floodlight masts, each one of the models under content/models/ (written by
// `redirar-tool models`) placed from the centre line and the run-off with a fixed random
// sequence, so a track's scenery is the same on every visit. The window draws these
// placements, its race camera keeps its lens clear of their boxes and the spectators'
// flashes go off in the stands, so what they avoid and light is what is drawn.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/matrix.h"
#include "engine/model.h"
#include "engine/physics/collider.h"

namespace Redirar {

struct Track;

// The models the scenery is made of, as read from their files: the renderer draws them
// from its own copies on the GPU, the trackside description reads their boxes.
struct SceneryModels {
  const engine::Model *tree, *grandstand, *board, *floodlight;
  float treeHeight = 1;  // of the tree model, stretched to each tree's height
  engine::Vector3 lamp;  // where a floodlight's light shines from, in its model

  // Throws engine::ModelError when a model lacks what the scenery needs of it.
  SceneryModels(const engine::Model& tree, const engine::Model& grandstand, const engine::Model& board,
                const engine::Model& floodlight);
};

// One model placed beside the circuit.
struct SceneryProp {
  const engine::Model* model = nullptr;
  engine::Matrix4 place;  // model to world
  bool detail = false;  // drawn only with the details option at high
  // Colours of its own for some of its materials, by name (each tree's green).
  std::vector<std::pair<std::string, engine::Color>> colors;

  engine::Color ColorOf(const engine::ModelMaterial* m) const {
    if (!m) return engine::Color::White();
    for (const auto& [name, color] : colors)
      if (name == m->name) return color;
    return m->color;
  }
};

// Places the scenery beside `track`: every prop, the floodlights' lamps (where their light
// shines from) and the trees' feet (for their contact shadows). Replaces what the lists held.
void BuildScenery(const Track& track, const SceneryModels& models, std::vector<SceneryProp>& props,
                  std::vector<engine::Vector3>& lampHeads, std::vector<engine::Vector3>& trunks);

// One box of the solid scenery beside the circuit, and what it is part of.
struct TracksideBox {
  enum class Kind { Tree, Stand, Roof, Board, Mast };
  Kind kind = Kind::Tree;
  engine::OrientedBox box;
  bool detail = false;  // drawn only with the details option at high
};
// Every box of the trees, grandstands (their tiers of seats, where the crowd sits, and
// their roofs), promotion boards and night floodlight masts beside `track`: each part of
// each model BuildScenery places there, through that placement. Reads the models from
// the content directory; throws engine::ModelError when one is missing or broken.
std::vector<TracksideBox> TracksideScenery(const Track& track);

}  // namespace Redirar
