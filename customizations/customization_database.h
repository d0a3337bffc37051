#pragma once
// From item ids to the texture resources that draw them. The tables are fixed here,
// not authored: the server sends ids, and the shipped textures under "Customizations/"
// carry these names. Loaded textures are kept by path, so a race and the
// customization screen share one copy of each.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "api/texture.h"
#include "engine/base_behaviour.h"
#include "engine/event.h"

namespace Kestrix::Customizations {

using TexturePtr = std::shared_ptr<const Redirar::Texture>;

class UnknownCustomization : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class CustomizationDatabase : public engine::BaseBehaviour {
 public:
  // Resource path of an id; throws UnknownCustomization for an id outside the table.
  static std::string DecalPath(std::uint32_t id);
  static std::string AddonPath(std::uint32_t id);
  // Every id in the two tables, for tools and tests.
  static const std::map<std::uint32_t, std::string>& DecalTable();
  static const std::map<std::uint32_t, std::string>& AddonTable();

  // Loads at once; nullptr when the resource is missing or not a picture (the part is
  // then drawn without it). An id outside the table throws UnknownCustomization.
  static TexturePtr GetDecalTexture(std::uint32_t id);
  static TexturePtr GetAddonTexture(std::uint32_t id);

  // Loads on a later frame, then tells OnDecalReady / OnAddonReady (nothing is told
  // when no one listens).
  void RequestDecalTexture(std::uint32_t id);
  void RequestAddonTexture(std::uint32_t id);

  engine::Event<TexturePtr> OnDecalReady;
  engine::Event<TexturePtr> OnAddonReady;

 private:
  static TexturePtr Load(const std::string& path);
};

}  // namespace Kestrix::Customizations
