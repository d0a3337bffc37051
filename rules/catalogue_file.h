#pragma once
// Reading the authored catalogues under content/catalogue, which the game and the server
// both load: one reader per file, so the two never disagree on what a row says. A bad
// file is refused whole, with the file and the fault named; no field that sets a price,
// a reward or an id falls back to a default the file did not give.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace Redirar::Rules {

// Bad authored content; the text names the file and the fault.
class CatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs `read` on the file's JSON document and returns what it returns. Anything wrong,
// from a missing file to a bad field, throws CatalogueError naming the file.
template <class Read>
auto ReadCatalogueFile(const std::filesystem::path& file, Read read) -> decltype(read(nlohmann::json())) {
  std::ifstream in(file);
  if (!in) throw CatalogueError("Cannot read catalogue " + file.string());
  try {
    return read(nlohmann::json::parse(in));
  } catch (const std::exception& e) {
    throw CatalogueError("Invalid catalogue " + file.string() + ": " + e.what());
  }
}

// The array under `key`; throws std::invalid_argument when it is missing or no array.
const nlohmann::json& RowsOf(const nlohmann::json& document, const char* key);
// A whole number from 0 to `max`, required or with a fallback when absent; a negative,
// fractional or too large value throws std::invalid_argument naming the key.
std::uint32_t UnsignedAt(const nlohmann::json& row, const char* key, std::uint32_t max = UINT32_MAX);
std::uint32_t UnsignedOr(const nlohmann::json& row, const char* key, std::uint32_t fallback,
                         std::uint32_t max = UINT32_MAX);

}  // namespace Redirar::Rules
