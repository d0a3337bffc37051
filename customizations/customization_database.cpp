/*
 * Maps item ids to resource paths through two tables built on first use, and turns paths into
 * shared textures. The immediate getters and the deferred requests both resolve the id first and
 * then go through Load, so they share one cache. An unknown id is an exception, while a texture
 * that cannot be loaded is a null pointer.
 */
#include "customizations/customization_database.h"

#include <spdlog/spdlog.h>
#include "engine/resources.h"
#include "engine/routine.h"

namespace Kestrix::Customizations {

// Ids are handed out by the running counter: 1 to 7 for _R, 8 to 17 for _RG, 18 to 24 for _RGB, 25
// and 26 for helmets, 27 to 31 for wheels. New decals belong at the end, since a name inserted
// earlier would shift the later ids that saved skins and the server use.
const std::map<std::uint32_t, std::string>& CustomizationDatabase::DecalTable() {
  static const std::map<std::uint32_t, std::string> table = [] {
    std::map<std::uint32_t, std::string> t;
    const std::string body = "Customizations/CarDecals/redirar_decal";
    std::uint32_t id = 1;
    for (char c = 'A'; c <= 'G'; ++c) t[id++] = body + c + "_R";
    for (char c = 'A'; c <= 'J'; ++c) t[id++] = body + c + "_RG";
    for (char c = 'A'; c <= 'G'; ++c) t[id++] = body + c + "_RGB";
    t[id++] = "Customizations/HelmetDecals/driver_helmet_RG_A";
    t[id++] = "Customizations/HelmetDecals/driver_helmet_RG_B";
    for (char c = 'A'; c <= 'E'; ++c) t[id++] = std::string("Customizations/WheelsDecals/tyre") + c;
    return t;
  }();
  return table;
}

// Numbered separately from the decals by the same scheme: car 1 to 6, helmet 7 to 10, wheels 11.
const std::map<std::uint32_t, std::string>& CustomizationDatabase::AddonTable() {
  static const std::map<std::uint32_t, std::string> table = [] {
    std::map<std::uint32_t, std::string> t;
    std::uint32_t id = 1;
    for (char c = 'A'; c <= 'F'; ++c) t[id++] = std::string("Customizations/CarAddons/redirar_add-ons") + c;
    for (char c = 'A'; c <= 'D'; ++c) t[id++] = std::string("Customizations/HelmetAddons/driver_helmet_add-ons_") + c;
    t[id++] = "Customizations/WheelsAddons/tyre-add-ons";
    return t;
  }();
  return table;
}

std::string CustomizationDatabase::DecalPath(std::uint32_t id) {
  auto it = DecalTable().find(id);
  if (it == DecalTable().end()) throw UnknownCustomization("Unknown decal " + std::to_string(id));
  return it->second;
}

std::string CustomizationDatabase::AddonPath(std::uint32_t id) {
  auto it = AddonTable().find(id);
  if (it == AddonTable().end()) throw UnknownCustomization("Unknown add-on " + std::to_string(id));
  return it->second;
}

TexturePtr CustomizationDatabase::Load(const std::string& path) {
  // Textures are a few kilobytes each and there are 42 of them: kept for the run.
  static std::map<std::string, TexturePtr> loaded;
  if (auto it = loaded.find(path); it != loaded.end()) return it->second;
  TexturePtr texture;
  if (auto bytes = engine::LoadResourceBytes(path)) {
    auto t = std::make_shared<Redirar::Texture>();
    if (t->LoadImage(*bytes)) texture = std::move(t);
    else spdlog::error("The customization texture {} is not a picture", path);
  }
  // Only successes are kept, so a failed path is tried again on the next call.
  if (texture) loaded[path] = texture;
  return texture;
}

TexturePtr CustomizationDatabase::GetDecalTexture(std::uint32_t id) { return Load(DecalPath(id)); }
TexturePtr CustomizationDatabase::GetAddonTexture(std::uint32_t id) { return Load(AddonPath(id)); }

// The path is resolved before the routine starts, so an unknown id throws to the caller at once.
// It is passed as a parameter, not captured, because parameters are copied into the coroutine
// frame and survive the wait, while the temporary lambda does not. Handlers may receive nullptr.
void CustomizationDatabase::RequestDecalTexture(std::uint32_t id) {
  const std::string path = DecalPath(id);
  StartRoutine([](CustomizationDatabase* self, std::string path) -> engine::Routine {
    co_await engine::NextFrame();
    TexturePtr texture = Load(path);
    if (self->OnDecalReady.HasHandlers()) self->OnDecalReady.Invoke(texture);
  }(this, path));
}

void CustomizationDatabase::RequestAddonTexture(std::uint32_t id) {
  const std::string path = AddonPath(id);
  StartRoutine([](CustomizationDatabase* self, std::string path) -> engine::Routine {
    co_await engine::NextFrame();
    TexturePtr texture = Load(path);
    if (self->OnAddonReady.HasHandlers()) self->OnAddonReady.Invoke(texture);
  }(this, path));
}

}  // namespace Kestrix::Customizations
