// The game identifies itself (not the player) with one HTTP Basic user and
// password. The expected Authorization value is built once; a request's value
// is compared through SHA-256 digests in constant time, so neither its length
// nor its first wrong byte shows in the time the answer takes.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Redirar::Server::Http {

class BasicAuth {
 public:
  BasicAuth(const std::string& user, const std::string& password);
  bool Check(std::string_view authorization_header) const;

 private:
  std::array<unsigned char, 32> expected_{};
};

}  // namespace Redirar::Server::Http
