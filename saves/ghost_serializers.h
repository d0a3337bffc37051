#pragma once
// The two byte encodings of a recorded ghost.
//
// Plain: the start pose, the sample count and every sample as eight floats. Older ghosts
// are stored this way, so it is still read.
//
// Delta: every field as the scaled integer (micro-units) change from the previous sample,
// laid out in 32 byte planes (field k, byte j) of N bytes each. Car motion between two
// physics steps is small, so the high planes are almost all 0x00 or 0xFF and compress
// well. The plane order travels between devices, so it is fixed.
//
// Both decoders check the sample count against the bytes present before allocating, so
// a hostile count costs nothing.
#include <cstdint>

#include "model/car_data.h"
#include "saves/primitive_serializers.h"

namespace Kestrix::Saves {

inline constexpr std::size_t kCarDataSize = 32;
inline constexpr std::size_t kGhostHeaderSize = 36;

// round(x × 1 000 000) with x widened to double and halves to even; throws OverflowError
// outside the signed 32-bit range (also for NaN and infinities).
std::int32_t ScaleToMicros(float value);

class CarDataSerializer {
 public:
  Bytes serialize(const CarData& sample) const;
  CarData deserialize(ByteView stream, std::size_t offset) const;
  static void write(const CarData& sample, std::uint8_t* out);
  static CarData read(const std::uint8_t* in);
};

// Walks the ghost with its read cursor (reset, then moved once per sample), so the cursor
// ends past the last sample.
class CarDataCollectionSerializer {
 public:
  Bytes serialize(CarDataCollection& ghost) const;
  CarDataCollection deserialize(ByteView stream, std::size_t offset) const;
};

class GhostSerializer {
 public:
  virtual ~GhostSerializer() = default;
  virtual Bytes serialize(CarDataCollection& ghost) const = 0;
  virtual CarDataCollection deserialize(ByteView stream, std::size_t offset) const = 0;
  // The same bytes as serialize, in `scratch` (grown when too small, never shrunk, so a
  // caller that keeps it pays for no allocation); the view is valid until scratch changes.
  virtual ByteView serializeInto(CarDataCollection& ghost, Bytes& scratch) const {
    scratch = serialize(ghost);
    return scratch;
  }
};

class GhostDeltaSerializer : public GhostSerializer {
 public:
  Bytes serialize(CarDataCollection& ghost) const override;
  ByteView serializeInto(CarDataCollection& ghost, Bytes& scratch) const override;
  // Offsets inside the block are relative to `offset`, the block's first byte.
  CarDataCollection deserialize(ByteView stream, std::size_t offset) const override;
};

}  // namespace Kestrix::Saves
