#include "saves/ghost_serializers.h"

#include <array>
#include <cmath>
#include <fmt/format.h>

namespace Kestrix::Saves {
namespace {

using Fields = std::array<float, 8>;

Fields ToFields(const CarData& d) {
  return {d.raceTime,   d.position.x, d.position.y, d.position.z,
          d.rotation.x, d.rotation.y, d.rotation.z, d.rotation.w};
}

CarData FromFields(const Fields& f) {
  return CarData{f[0], {f[1], f[2], f[3]}, {f[4], f[5], f[6], f[7]}};
}

// Number of samples a count field announces, checked against the bytes that follow the
// header. A negative count means no samples.
std::size_t CheckedSampleCount(ByteView stream, std::size_t offset, std::int32_t count) {
  RequireBytes(stream, offset, kGhostHeaderSize);
  if (count <= 0) return 0;
  const std::size_t available = stream.size() - offset - kGhostHeaderSize;
  const auto samples = static_cast<std::size_t>(count);
  if (available / kCarDataSize < samples) {
    throw ReadError(fmt::format("Ghost of {} samples needs {} bytes, {} present", samples,
                                kGhostHeaderSize + samples * kCarDataSize, stream.size() - offset));
  }
  return samples;
}

std::size_t EncodedSize(const CarDataCollection& ghost) {
  if (ghost.list.size() > static_cast<std::size_t>(INT32_MAX) / kCarDataSize) {
    throw OverflowError(fmt::format("Ghost of {} samples is too long to encode", ghost.list.size()));
  }
  return kGhostHeaderSize + ghost.list.size() * kCarDataSize;
}

}  // namespace

std::int32_t ScaleToMicros(float value) {
  const double scaled = std::nearbyint(static_cast<double>(value) * 1000000.0);
  if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) {
    throw OverflowError(fmt::format("Value {} is out of range for a scaled 32-bit integer", value));
  }
  return static_cast<std::int32_t>(scaled);
}

void CarDataSerializer::write(const CarData& sample, std::uint8_t* out) {
  const Fields f = ToFields(sample);
  for (std::size_t k = 0; k < f.size(); ++k) FloatSerializer::write(f[k], out + 4 * k);
}

CarData CarDataSerializer::read(const std::uint8_t* in) {
  Fields f{};
  for (std::size_t k = 0; k < f.size(); ++k) f[k] = FloatSerializer::read(in + 4 * k);
  return FromFields(f);
}

Bytes CarDataSerializer::serialize(const CarData& sample) const {
  Bytes out(kCarDataSize);
  write(sample, out.data());
  return out;
}

CarData CarDataSerializer::deserialize(ByteView stream, std::size_t offset) const {
  RequireBytes(stream, offset, kCarDataSize);
  return read(stream.data() + offset);
}

Bytes CarDataCollectionSerializer::serialize(CarDataCollection& ghost) const {
  Bytes out(EncodedSize(ghost));
  const auto count = static_cast<std::int32_t>(ghost.list.size());
  CarDataSerializer::write(ghost.startPosition, out.data());
  IntSerializer::write(count, out.data() + 32);
  ghost.ResetIndex();
  for (std::int32_t i = 0; i < count; ++i, ghost.ShiftToNext()) {
    CarDataSerializer::write(ghost.GetActualData(), out.data() + kGhostHeaderSize + kCarDataSize * i);
  }
  return out;
}

CarDataCollection CarDataCollectionSerializer::deserialize(ByteView stream, std::size_t offset) const {
  RequireBytes(stream, offset, kGhostHeaderSize);
  const std::uint8_t* base = stream.data() + offset;
  const std::size_t count = CheckedSampleCount(stream, offset, IntSerializer::read(base + 32));
  CarDataCollection ghost;
  ghost.startPosition = CarDataSerializer::read(base);
  ghost.list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    ghost.AddData(CarDataSerializer::read(base + kGhostHeaderSize + kCarDataSize * i));
  }
  return ghost;
}

Bytes GhostDeltaSerializer::serialize(CarDataCollection& ghost) const {
  Bytes out(EncodedSize(ghost));
  const std::size_t n = ghost.list.size();
  Fields previous = ToFields(ghost.startPosition);
  for (std::size_t k = 0; k < previous.size(); ++k) IntSerializer::write(ScaleToMicros(previous[k]), out.data() + 4 * k);
  IntSerializer::write(static_cast<std::int32_t>(n), out.data() + 32);

  std::uint8_t* planes = out.data() + kGhostHeaderSize;
  ghost.ResetIndex();
  for (std::size_t i = 0; i < n; ++i, ghost.ShiftToNext()) {
    const Fields current = ToFields(ghost.GetActualData());
    for (std::size_t k = 0; k < current.size(); ++k) {
      // The difference of the raw recorded floats, not of reconstructed values.
      const float change = current[k] - previous[k];
      const auto delta = static_cast<std::uint32_t>(ScaleToMicros(change));
      std::uint8_t* field = planes + 4 * n * k + i;
      for (std::size_t j = 0; j < 4; ++j) field[n * j] = static_cast<std::uint8_t>(delta >> (8 * j));
    }
    previous = current;
  }
  return out;
}

CarDataCollection GhostDeltaSerializer::deserialize(ByteView stream, std::size_t offset) const {
  RequireBytes(stream, offset, kGhostHeaderSize);
  const std::uint8_t* base = stream.data() + offset;
  const std::size_t n = CheckedSampleCount(stream, offset, IntSerializer::read(base + 32));

  Fields running{};
  for (std::size_t k = 0; k < running.size(); ++k) {
    running[k] = static_cast<float>(IntSerializer::read(base + 4 * k)) / 1000000.0f;
  }
  CarDataCollection ghost;
  ghost.startPosition = FromFields(running);
  ghost.list.reserve(n);
  const std::uint8_t* planes = base + kGhostHeaderSize;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < running.size(); ++k) {
      const std::uint8_t* field = planes + 4 * n * k + i;
      const std::uint32_t bits = std::uint32_t{field[0]} | std::uint32_t{field[n]} << 8 |
                                 std::uint32_t{field[2 * n]} << 16 | std::uint32_t{field[3 * n]} << 24;
      const float change = static_cast<float>(static_cast<std::int32_t>(bits)) / 1000000.0f;
      running[k] += change;
    }
    ghost.AddData(FromFields(running));
  }
  return ghost;
}

}  // namespace Kestrix::Saves
