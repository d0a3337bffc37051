#pragma once
// Assets shipped with the game, read by a path relative to the content directory
// ("Shadows/track-1_gold", "StateMachines/fade.json"). A path may leave out the
// extension when one file of that name sits in its folder. Paths are checked before
// use, so a name built from outside data can never reach a file outside content/.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// $REDIRAR_CONTENT_DIR, else the content directory the game was built with.
std::filesystem::path ContentDirectory();

// The file a resource path names, or nothing (with a logged reason) when the path is
// absolute, climbs with "..", or names no file.
std::optional<std::filesystem::path> ResolveResource(const std::string& path);

std::optional<std::string> LoadResourceText(const std::string& path);
std::optional<std::vector<std::uint8_t>> LoadResourceBytes(const std::string& path);
// The resource paths of the files directly in a folder, sorted; empty when the folder
// is missing or its path is refused.
std::vector<std::string> ListResources(const std::string& folder);

}  // namespace engine
