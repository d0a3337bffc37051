/*
 * Pins the two encodings of a ghost, the plain one that keeps floats bit for bit and the delta one
 * that stores changes in millionths, split into byteplanes. Small ghosts with known numbers fix
 * the byte layout, hostile counts and extreme changes fix the refusals, and a full lap bounds the
 * rounding error that builds up as deltas are summed. Both encodings share a 36-byte header with
 * the start position first and the sample count at offset 32, which several tests read or
 * overwrite directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "saves/ghost_serializers.h"
#include "saves/synthetic_lap.h"
#include "saves/test_bytes.h"

namespace Kestrix::Saves {
namespace {

using testing_bytes::Hex;

// The start and the first sample share x = 1.5, so the first x delta is 0 and the second is 1 000
// 000. The rotation does not change at all, which leaves its planes zero.
CarDataCollection TwoSampleGhost() {
  CarDataCollection ghost;
  ghost.startPosition = CarData{0.0f, {1.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  ghost.AddData(CarData{1.0f, {1.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
  ghost.AddData(CarData{1.5f, {2.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
  return ghost;
}

std::string Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Hex(ByteView(bytes).subspan(from, count));
}

TEST(GhostEncodingTest, EmptyGhostIsHeaderOnlyInBothEncodings) {
  CarDataCollection ghost;
  ghost.startPosition = CarData{0.0f, {1.5f, -2.0f, 3.0f}, {0.0f, 0.5f, 0.0f, 1.0f}};
  const Bytes delta = GhostDeltaSerializer().serialize(ghost);
  ASSERT_EQ(delta.size(), 36u);
  EXPECT_EQ(Slice(delta, 0, 4), "00 00 00 00");
  // Start x as a scaled integer: 1.5 × 1 000 000 = 1 500 000 = 0x16E360, low byte first. The plain
  // encoding below holds the float's own bits instead, 0x3FC00000.
  EXPECT_EQ(Slice(delta, 4, 4), "60 E3 16 00");
  EXPECT_EQ(Slice(delta, 32, 4), "00 00 00 00");
  const CarDataCollection fromDelta = GhostDeltaSerializer().deserialize(delta, 0);
  EXPECT_EQ(fromDelta.startPosition, ghost.startPosition);
  EXPECT_EQ(fromDelta.GetLength(), 0);

  const Bytes plain = CarDataCollectionSerializer().serialize(ghost);
  ASSERT_EQ(plain.size(), 36u);
  EXPECT_EQ(Slice(plain, 4, 4), "00 00 C0 3F");
  EXPECT_EQ(CarDataCollectionSerializer().deserialize(plain, 0).startPosition, ghost.startPosition);
}

TEST(GhostEncodingTest, DeltaBodyIsByteplanesPerField) {
  CarDataCollection ghost = TwoSampleGhost();
  const Bytes delta = GhostDeltaSerializer().serialize(ghost);
  // Each sample costs 32 bytes, eight fields of four bytes, so two samples add 64 to the 36-byte
  // header.
  ASSERT_EQ(delta.size(), 36u + 64u);
  EXPECT_EQ(Slice(delta, 32, 4), "02 00 00 00");
  // Race time deltas 1 000 000 (0F4240) and 500 000 (07A120): plane 0 holds both low bytes.
  EXPECT_EQ(Slice(delta, 36, 8), "40 20 42 A1 0F 07 00 00");
  // Position x deltas 0 and 1 000 000.
  EXPECT_EQ(Slice(delta, 44, 8), "00 40 00 42 00 0F 00 00");
  // The encoder walks with the ghost's cursor, which ends past the last sample.
  EXPECT_EQ(ghost.index, 2);

  const CarDataCollection decoded = GhostDeltaSerializer().deserialize(delta, 0);
  ASSERT_EQ(decoded.GetLength(), 2);
  EXPECT_EQ(decoded.list[0], ghost.list[0]);
  EXPECT_EQ(decoded.list[1], ghost.list[1]);
}

// A block carries no length of its own beyond its sample count, so the decoder has to take every
// position relative to the given offset and ignore what follows. The filler bytes are non-zero so
// that a read from the wrong place changes the result.
TEST(GhostEncodingTest, DecodesABlockEmbeddedAtAnOffset) {
  CarDataCollection ghost = TwoSampleGhost();
  const Bytes delta = GhostDeltaSerializer().serialize(ghost);
  Bytes embedded(17, 0xEE);
  embedded.insert(embedded.end(), delta.begin(), delta.end());
  embedded.insert(embedded.end(), 9, 0x77);
  const CarDataCollection decoded = GhostDeltaSerializer().deserialize(embedded, 17);
  EXPECT_EQ(decoded.startPosition, ghost.startPosition);
  ASSERT_EQ(decoded.GetLength(), 2);
  EXPECT_EQ(decoded.list[1], ghost.list[1]);
}

TEST(GhostEncodingTest, ScalingRoundsHalvesToEvenAndRefusesOverflow) {
  // k/128 is exact in float, so ×1 000 000 lands exactly on a half.
  EXPECT_EQ(ScaleToMicros(1.0f / 128), 7812);    // 7812.5
  EXPECT_EQ(ScaleToMicros(3.0f / 128), 23438);   // 23437.5
  EXPECT_EQ(ScaleToMicros(-1.0f / 128), -7812);  // -7812.5
  EXPECT_EQ(ScaleToMicros(2147.0f), 2147000000);
  // 2147.5 scales to 2 147 500 000, just above the largest 32-bit value of 2 147 483 647. NaN has
  // no integer value and takes the same refusal.
  EXPECT_THROW(ScaleToMicros(2147.5f), OverflowError);
  EXPECT_THROW(ScaleToMicros(-2147.5f), OverflowError);
  EXPECT_THROW(ScaleToMicros(std::numeric_limits<float>::quiet_NaN()), OverflowError);

  CarDataCollection farStart;
  // The start position is scaled as a value, not as a change, so 3000 is refused although this
  // ghost has no samples.
  farStart.startPosition.position.x = 3000.0f;
  EXPECT_THROW(GhostDeltaSerializer().serialize(farStart), OverflowError);
  CarDataCollection jump = TwoSampleGhost();
  jump.list[1].position.z = 2200.0f;  // a change, not a coordinate, is out of range
  EXPECT_THROW(GhostDeltaSerializer().serialize(jump), OverflowError);
}

// The delta block scales changes field by field without ScaleToMicros; every change
// must still give ScaleToMicros's value, or the same refusal. One change per sample
// field, so each lands in another position of the vector code.
TEST(GhostEncodingTest, DeltaPlanesHoldExactlyTheScaledChanges) {
  const float inf = std::numeric_limits<float>::infinity();
  // The list gathers the cases where a vector conversion could part from the scalar one: signed
  // zeros, exact halves, changes that round to zero (1e-7 scales to 0.1), both edges of the 32-bit
  // range, products beyond float's own range (3e38), a subnormal, infinities and NaN.
  const std::vector<float> changes = {
      0.0f, -0.0f, 1.0f / 128, 3.0f / 128, -1.0f / 128, 1e-7f, -1e-7f, 2147.0f, -2147.0f, 2147.4836f, -2147.4836f,
      2147.4837f, -2147.4837f, 2147.5f, 1e10f, -1e10f, 2.3e9f, -3e9f, -7e9f, 3e38f, -3e38f, 1e-40f,
      inf, -inf, std::numeric_limits<float>::quiet_NaN()};
  for (float change : changes) {
    for (std::size_t field = 0; field < 8; ++field) {
      SCOPED_TRACE(testing::Message() << "change " << change << " in field " << field);
      CarDataCollection ghost;
      // Five samples, so the changed one has unchanged neighbours before it and one sample after
      // it. The count is also no multiple of four, which gives loops that take several samples at
      // a time a remainder.
      for (int i = 0; i < 5; ++i) ghost.AddData(CarData{});
      float* values[] = {&ghost.list[3].raceTime,   &ghost.list[3].position.x, &ghost.list[3].position.y,
                         &ghost.list[3].position.z, &ghost.list[3].rotation.x, &ghost.list[3].rotation.y,
                         &ghost.list[3].rotation.z, &ghost.list[3].rotation.w};
      *values[field] = change;
      // Stays empty when the scalar function refuses the change; the whole block must then be
      // refused too, since a single bad delta cannot be left out.
      std::optional<std::int32_t> expected;
      try {
        expected = ScaleToMicros(change);
      } catch (const OverflowError&) {
      }
      if (!expected) {
        EXPECT_THROW(GhostDeltaSerializer().serialize(ghost), OverflowError);
        continue;
      }
      const Bytes block = GhostDeltaSerializer().serialize(ghost);
      const std::size_t n = ghost.list.size();
      auto delta = [&](std::size_t sample) {
        // Byte b of a delta lies b · n bytes after its byte 0. With n = 5, field 2 and sample 3,
        // byte 0 is at 36 + 40 + 3 = 79 and the others at 84, 89 and 94. The bytes are joined as
        // unsigned, so the shift into the sign bit is well defined.
        const std::uint8_t* p = block.data() + kGhostHeaderSize + 4 * n * field + sample;
        return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[n]} << 8 | std::uint32_t{p[2 * n]} << 16 |
                                         std::uint32_t{p[3 * n]} << 24);
      };
      EXPECT_EQ(delta(3), *expected);
      // Sample 4 is back at zero, so its delta is the opposite change. This also covers the
      // negated value of each entry, in the next sample position.
      EXPECT_EQ(delta(4), ScaleToMicros(0.0f - change));
      EXPECT_EQ(delta(2), 0);
    }
  }
}

TEST(GhostEncodingTest, CountsAreCheckedAgainstTheBytesPresent) {
  CarDataCollection ghost = TwoSampleGhost();
  for (const bool plain : {false, true}) {
    Bytes bytes = plain ? CarDataCollectionSerializer().serialize(ghost) : GhostDeltaSerializer().serialize(ghost);
    auto decode = [&](const Bytes& b) {
      return plain ? CarDataCollectionSerializer().deserialize(b, 0) : GhostDeltaSerializer().deserialize(b, 0);
    };
    // One missing byte leaves the last sample incomplete, so a count of 2 no longer fits.
    Bytes shortened(bytes.begin(), bytes.end() - 1);
    EXPECT_THROW(decode(shortened), ReadError) << plain;
    // The count must be refused by comparing it with the bytes present: at 32 bytes a sample this
    // one stands for almost 64 GiB, and the product does not fit 32 bits.
    IntSerializer::write(std::numeric_limits<std::int32_t>::max(), bytes.data() + 32);
    EXPECT_THROW(decode(bytes), ReadError) << plain;
    // A negative count reads as an empty ghost, not as an error.
    IntSerializer::write(-5, bytes.data() + 32);
    EXPECT_EQ(decode(bytes).GetLength(), 0) << plain;
    EXPECT_THROW(decode(Bytes(35, 0)), ReadError) << plain;
  }
}

// The round trip on a full lap. The synthetic lap stands in for a recorded autopilot lap.
TEST(GhostEncodingTest, LapRoundTripsWithinTheAccumulatedRounding) {
  CarDataCollection lap = SyntheticLap();
  ASSERT_EQ(lap.GetLength(), 4500);
  const CarDataCollection plain = CarDataCollectionSerializer().deserialize(CarDataCollectionSerializer().serialize(lap), 0);
  // Floats are copied here, so equality is exact; only the delta encoding needs a tolerance.
  EXPECT_EQ(plain.list, lap.list);

  const CarDataCollection delta = GhostDeltaSerializer().deserialize(GhostDeltaSerializer().serialize(lap), 0);
  ASSERT_EQ(delta.GetLength(), lap.GetLength());
  // Each step adds at most half a micro-unit of quantisation plus the float rounding of the
  // division and of the running sum.
  auto fields = [](const CarData& d) {
    return std::array<float, 8>{d.raceTime,   d.position.x, d.position.y, d.position.z,
                                d.rotation.x, d.rotation.y, d.rotation.z, d.rotation.w};
  };
  // One running bound per field, never reset: the decoder adds up deltas, so an early error stays
  // in all later samples. The half micro-unit alone comes to 4500 × 0.5e-6 = 0.00225 by the end.
  std::array<double, 8> bound{};
  auto previous = fields(lap.startPosition);
  double worst = 0;
  for (std::size_t i = 0; i < lap.list.size(); ++i) {
    const auto recorded = fields(lap.list[i]);
    const auto decoded = fields(delta.list[i]);
    for (std::size_t k = 0; k < 8; ++k) {
      const float magnitude = std::max(std::fabs(recorded[k]), std::fabs(decoded[k]));
      const double change = std::fabs(static_cast<double>(recorded[k]) - previous[k]);
      // The gap to the next float is the step of the running sum. Near 100 it is about 7.6e-6,
      // well above the half micro-unit, so the size of a coordinate matters more than the
      // quantisation.
      bound[k] += 0.5e-6 + (std::nextafter(magnitude, INFINITY) - magnitude) +
                  2 * std::numeric_limits<float>::epsilon() * change;
      const double error = std::fabs(static_cast<double>(decoded[k]) - recorded[k]);
      ASSERT_LE(error, bound[k]) << "sample " << i << " field " << k;
      worst = std::max(worst, error);
    }
    // The recorded sample, not the decoded one: the encoder takes differences between recorded
    // values.
    previous = recorded;
  }
  // Quantisation only moves a ghost by a fraction of a millimetre over a whole lap.
  EXPECT_LT(worst, 0.01);
}

}  // namespace
}  // namespace Kestrix::Saves
