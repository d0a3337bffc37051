#pragma once
// Fixed-width little-endian numbers, the bricks of the ghost and save files. Values are
// assembled byte by byte, so the stored order is little-endian on every device.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "saves/format_errors.h"

namespace Kestrix::Saves {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Throws ReadError unless `width` bytes are present at `offset`.
inline void RequireBytes(ByteView stream, std::size_t offset, std::size_t width) {
  if (offset > stream.size() || stream.size() - offset < width) {
    throw ReadError("Unexpected end of data: " + std::to_string(width) + " bytes needed at offset " +
                    std::to_string(offset) + " of " + std::to_string(stream.size()));
  }
}

template <typename T>
class LittleEndianSerializer {
  using Unsigned = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>, std::uint32_t, T>>;
  static_assert(sizeof(Unsigned) == sizeof(T));

 public:
  static constexpr std::size_t kWidth = sizeof(T);

  Bytes serialize(T value) const {
    Bytes out(kWidth);
    write(value, out.data());
    return out;
  }

  // Writes exactly kWidth bytes at `out`.
  static void write(T value, std::uint8_t* out) {
    const auto bits = std::bit_cast<Unsigned>(value);
    for (std::size_t j = 0; j < kWidth; ++j) out[j] = static_cast<std::uint8_t>(bits >> (8 * j));
  }

  T deserialize(ByteView stream, std::size_t offset) const {
    RequireBytes(stream, offset, kWidth);
    return read(stream.data() + offset);
  }

  static T read(const std::uint8_t* in) {
    Unsigned bits = 0;
    for (std::size_t j = 0; j < kWidth; ++j) bits = static_cast<Unsigned>(bits | (Unsigned{in[j]} << (8 * j)));
    return std::bit_cast<T>(bits);
  }
};

using ByteSerializer = LittleEndianSerializer<std::uint8_t>;
using SByteSerializer = LittleEndianSerializer<std::int8_t>;
using ShortSerializer = LittleEndianSerializer<std::int16_t>;
using UShortSerializer = LittleEndianSerializer<std::uint16_t>;
using IntSerializer = LittleEndianSerializer<std::int32_t>;
using UIntSerializer = LittleEndianSerializer<std::uint32_t>;
using LongSerializer = LittleEndianSerializer<std::int64_t>;
using ULongSerializer = LittleEndianSerializer<std::uint64_t>;
// IEEE 754 binary32; the bits travel as a little-endian 32-bit word.
using FloatSerializer = LittleEndianSerializer<float>;

}  // namespace Kestrix::Saves
