#pragma once
// Where the shipped catalogues live: tracks, difficulties, nationalities, fuel sources.
#include <filesystem>

#include "engine/resources.h"

inline std::filesystem::path CatalogueDirectory() { return engine::ContentDirectory() / "catalogue"; }
