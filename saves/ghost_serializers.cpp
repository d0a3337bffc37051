#include "saves/ghost_serializers.h"

#include <array>
#include <bit>
#include <cmath>
#include <fmt/format.h>

#include <vector>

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

// The delta block field by field rather than sample by sample: each of the eight fields
// is a contiguous run of values whose four byte planes are written (or read) in
// sequence, which the compiler turns into vector code. The arithmetic is the scalar
// definition's, value for value, so the bytes are the same.
namespace {

// Adding 1.5 × 2^52 to a double below 2^51 in magnitude rounds it to an integer, half
// to even in the default rounding mode (as nearbyint does), and leaves that integer in
// the low bits: the sum's bits minus the constant's bits are the integer in two's
// complement. Larger values, NaN and infinities give differences far outside the 32-bit
// range, which is all the caller checks; no float-to-integer conversion is needed.
constexpr double kRoundingShift = 6755399441055744.0;
inline std::uint64_t RoundedBits(double x) {
  return std::bit_cast<std::uint64_t>(x + kRoundingShift) - std::bit_cast<std::uint64_t>(kRoundingShift);
}

// Scratch space reused between calls of one thread, so a lap costs no allocation.
template <typename T>
T* Scratch(std::vector<T>& buffer, std::size_t size) {
  if (buffer.size() < size) buffer.resize(size);
  return buffer.data();
}

// The change of field k from the previous sample (the start pose for the first) for
// every sample, field by field. The difference is of the raw recorded floats, not of
// reconstructed values, and is taken in float as the definition does; widening it to
// double is exact.
void Changes(const CarData& start, const std::vector<CarData>& samples, double* changes) {
  const std::size_t n = samples.size();
  Fields previous = ToFields(start);
  for (std::size_t i = 0; i < n; ++i) {
    const Fields current = ToFields(samples[i]);
    for (std::size_t k = 0; k < current.size(); ++k)
      changes[k * n + i] = static_cast<double>(current[k] - previous[k]);
    previous = current;
  }
}

// One field's changes, scaled, into its four byte planes, through `deltas` (n values of
// scratch). False when a change is out of the 32-bit range. Two loops, so that each
// mixes only two widths and both become vector code.
bool EncodeField(const double* changes, std::size_t n, std::int32_t* deltas, std::uint8_t* planes) {
  // 64 bits wide, as the doubles are, so the check vectorises with them.
  std::uint64_t outOfRange = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t rounded = RoundedBits(changes[i] * 1000000.0);
    outOfRange |= (rounded + 0x80000000u) >> 32;  // zero exactly for -2^31 ... 2^31 - 1
    deltas[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(rounded));
  }
  std::uint8_t* p0 = planes;
  std::uint8_t* p1 = planes + n;
  std::uint8_t* p2 = planes + 2 * n;
  std::uint8_t* p3 = planes + 3 * n;
  for (std::size_t i = 0; i < n; ++i) {
    const auto delta = static_cast<std::uint32_t>(deltas[i]);
    p0[i] = static_cast<std::uint8_t>(delta);
    p1[i] = static_cast<std::uint8_t>(delta >> 8);
    p2[i] = static_cast<std::uint8_t>(delta >> 16);
    p3[i] = static_cast<std::uint8_t>(delta >> 24);
  }
  return outOfRange == 0;
}

// The changes of one field, unscaled, from its four byte planes.
void DecodeField(const std::uint8_t* planes, std::size_t n, float* changes) {
  const std::uint8_t* p0 = planes;
  const std::uint8_t* p1 = planes + n;
  const std::uint8_t* p2 = planes + 2 * n;
  const std::uint8_t* p3 = planes + 3 * n;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t bits = std::uint32_t{p0[i]} | std::uint32_t{p1[i]} << 8 | std::uint32_t{p2[i]} << 16 |
                               std::uint32_t{p3[i]} << 24;
    changes[i] = static_cast<float>(static_cast<std::int32_t>(bits)) / 1000000.0f;
  }
}

thread_local std::vector<float> fieldScratch;
thread_local std::vector<double> changeScratch;
thread_local std::vector<std::int32_t> deltaScratch;

}  // namespace

Bytes GhostDeltaSerializer::serialize(CarDataCollection& ghost) const {
  Bytes out;
  serializeInto(ghost, out);
  out.resize(EncodedSize(ghost));
  return out;
}

ByteView GhostDeltaSerializer::serializeInto(CarDataCollection& ghost, Bytes& scratch) const {
  const std::size_t size = EncodedSize(ghost);
  if (scratch.size() < size) scratch.resize(size);
  std::uint8_t* out = scratch.data();
  const std::size_t n = ghost.list.size();
  const Fields start = ToFields(ghost.startPosition);
  for (std::size_t k = 0; k < start.size(); ++k) IntSerializer::write(ScaleToMicros(start[k]), out + 4 * k);
  IntSerializer::write(static_cast<std::int32_t>(n), out + 32);

  double* changes = Scratch(changeScratch, 8 * n);
  Changes(ghost.startPosition, ghost.list, changes);
  std::uint8_t* planes = out + kGhostHeaderSize;
  bool inRange = true;
  std::int32_t* deltas = Scratch(deltaScratch, n);
  for (std::size_t k = 0; k < start.size(); ++k)
    inRange &= EncodeField(changes + k * n, n, deltas, planes + 4 * n * k);
  if (!inRange) {
    // Name the first change that does not fit, in the order the samples were recorded.
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t k = 0; k < start.size(); ++k) ScaleToMicros(static_cast<float>(changes[k * n + i]));
  }
  // As walking the samples with the read cursor leaves it: past the last one.
  ghost.ResetIndex();
  ghost.index = static_cast<int>(n);
  return ByteView(scratch).first(size);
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

  float* changes = Scratch(fieldScratch, 8 * n);
  const std::uint8_t* planes = base + kGhostHeaderSize;
  for (std::size_t k = 0; k < running.size(); ++k) DecodeField(planes + 4 * n * k, n, changes + k * n);
  ghost.list.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < running.size(); ++k) running[k] += changes[k * n + i];
    ghost.list[i] = FromFields(running);
  }
  return ghost;
}

}  // namespace Kestrix::Saves
