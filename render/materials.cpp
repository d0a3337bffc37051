/*
 * Maps a material's exact, case-sensitive name to a surface number and a flat colour, with a
 * fallback for names it does not list.
 */
#include "render/materials.h"

#include <map>

namespace render {

using engine::Color;

// No material returns 5, because ScenePrograms::Use takes that number for the sky. Kerbs have a
// colour below but stay plain here.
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
  return it != colors.end() ? it->second : Color{0.6f, 0.3f, 0.6f, 1};
}

}  // namespace render
