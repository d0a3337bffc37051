#pragma once
// A coin balance as the header shows it: in full below `start`, then in thousands and
// millions with the digits cut, never rounded (1 239 999 is "1,23 M").
#include <cstdint>
#include <string>

namespace Player {

class Currency {
 public:
  Currency(std::uint64_t value, std::uint64_t start) : value(value), start(start) {}
  std::string ToString() const;

  std::uint64_t value;
  std::uint64_t start;
};

}  // namespace Player
