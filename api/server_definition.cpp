/*
 * Builds the server's address as text with fmt, so the endpoint form and the display text both
 * follow the plain "Url:Port" form when it changes.
 */
#include "api/server_definition.h"

#include <fmt/format.h>

namespace Redirar {

std::string ServerDefinition::GetAddress() const { return fmt::format("{0}:{1}", Url, Port); }

std::string ServerDefinition::GetAddress(std::string_view endpoint) const {
  return fmt::format("{0}/{1}", GetAddress(), endpoint);
}

std::string ServerDefinition::ToString() const {
  return Name.empty() ? fmt::format("server {}", GetAddress()) : fmt::format("{0} server {1}", Name, GetAddress());
}

}  // namespace Redirar
