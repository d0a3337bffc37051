#pragma once
// The one game server the client talks to. Its values are configuration of a build or an
// installation (see api_settings.h), never part of the code.
#include <cstdint>
#include <string>
#include <string_view>

namespace Redirar {

struct ServerDefinition {
  std::string Url;  // scheme and host, no trailing slash
  std::uint32_t Port = 0;
  std::string Name;  // for display only

  // "Url:Port"
  std::string GetAddress() const;
  // "Url:Port/endpoint"
  std::string GetAddress(std::string_view endpoint) const;
  // "Name server Url:Port"
  std::string ToString() const;
};

}  // namespace Redirar
