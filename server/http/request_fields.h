// Strict reading of request bodies, path values and query values. Every reader
// either returns a value of the right type within its range or throws a
// Refusal(400) whose text names the field and what is wrong with it. Keys a
// record does not declare are ignored, as the game's own reader ignores them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/game.h"

namespace Redirar::Server::Http {

using Domain::Json;

Json ParseObject(const std::string& body);
std::int64_t IntField(const Json& j, const char* key, std::int64_t min, std::int64_t max);
std::string TextField(const Json& j, const char* key, std::size_t max_bytes, bool allow_empty = true);
std::vector<std::int64_t> IntListField(const Json& j, const char* key, std::size_t max_count, std::int64_t min,
                                       std::int64_t max);
const Json& ObjectField(const Json& j, const char* key);
const Json& ArrayField(const Json& j, const char* key, std::size_t max_count);

// Decimal digits only, within the range.
std::int64_t IntValue(const std::string& text, const char* name, std::int64_t min, std::int64_t max);
// An identifier in a path: 1 to max_bytes printable ASCII characters, no spaces.
std::string IdValue(const std::string& text, const char* name, std::size_t max_bytes = 128);

inline constexpr std::int64_t kMaxInt32 = 2147483647;

}  // namespace Redirar::Server::Http
