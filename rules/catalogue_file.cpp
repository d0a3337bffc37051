/*
 * Checks fields of a parsed catalogue and throws std::invalid_argument on a bad one, which
 * ReadCatalogueFile turns into an error naming the file.
 */
#include "rules/catalogue_file.h"

namespace Redirar::Rules {

// Returns a reference into `document`, which must outlive it.
const nlohmann::json& RowsOf(const nlohmann::json& document, const char* key) {
  if (!document.is_object() || !document.contains(key) || !document.at(key).is_array())
    throw std::invalid_argument(std::string("\"") + key + "\" must be an array");
  return document.at(key);
}

std::uint32_t UnsignedAt(const nlohmann::json& row, const char* key, std::uint32_t max) {
  if (!row.is_object() || !row.contains(key)) throw std::invalid_argument(std::string("\"") + key + "\" is missing");
  const nlohmann::json& v = row.at(key);
  // The parser keeps non-negative whole numbers as unsigned; -1 or 2.5 are something else.
  if (!v.is_number_unsigned() || v.get<std::uint64_t>() > max)
    throw std::invalid_argument(std::string("\"") + key + "\" must be a whole number from 0 to " + std::to_string(max));
  return static_cast<std::uint32_t>(v.get<std::uint64_t>());
}

// The fallback covers only an absent key; one that is present but bad, null included, still
// throws.
std::uint32_t UnsignedOr(const nlohmann::json& row, const char* key, std::uint32_t fallback, std::uint32_t max) {
  return row.is_object() && row.contains(key) ? UnsignedAt(row, key, max) : fallback;
}

}  // namespace Redirar::Rules
