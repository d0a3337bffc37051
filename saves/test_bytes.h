#pragma once
// Helpers for byte-level test fixtures.
#include <cstdint>
#include <string>
#include <vector>

#include "saves/checksum_and_compression.h"

namespace Kestrix::Saves::testing_bytes {

inline std::string Hex(ByteView bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// Rewrites the trailing MD5 so that a hand-edited file passes its checksum.
inline void Reseal(Bytes& file) {
  const Bytes digest = MDFive().Compute(file, 0, file.size() - 16);
  std::copy(digest.begin(), digest.end(), file.end() - 16);
}

}  // namespace Kestrix::Saves::testing_bytes
