/*
 * Tests the ghost container from the outside: its exact bytes, the order in which the reader's
 * checks fire, the size rules of the LZ4 wrapper and the round trip of a lap. Many tests write a
 * good file, patch single bytes and read it again. A patch behind the checksum's back only proves
 * that the checksum notices; to reach the payload decoder, a test must correct the length where it
 * changed and then call Reseal. The last test fixes digests of the output, so it fails on any
 * change to the written bytes, even one that still reads back.
 */
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <cstring>
#include <string>

#include <random>

#include "saves/ghost_file.h"
#include "saves/synthetic_lap.h"
#include "saves/test_bytes.h"

namespace Kestrix::Saves {
namespace {

using testing_bytes::Hex;
using testing_bytes::Reseal;

// Takes the ghost by value because encoding moves the ghost's cursor, which would otherwise change
// the caller's lap.
Bytes Write(CarDataCollection ghost, GhostFileCompression compression) {
  GhostFile file(std::move(ghost), compression);
  return GhostFileSerializer::Default().serialize(file);
}

// Gives the error as text, because the magic, length and checksum failures share one exception
// type and differ only in their message.
std::string ErrorOf(const Bytes& data) {
  try {
    GhostFileSerializer::Default().deserialize(data);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

TEST(GhostFileTest, EmptyUncompressedFileLayout) {
  CarDataCollection ghost;
  ghost.startPosition.position.x = 1.5f;
  const Bytes file = Write(ghost, GhostFileCompression::NoCompression);
  // 17 bytes of header, 36 of block header with no samples and 16 of MD5. The length field below
  // therefore reads 45 00 00 00, and the offset 11 00 00 00 is 17.
  ASSERT_EQ(file.size(), 69u);
  EXPECT_EQ(Hex(ByteView(file).first(17)), "4B 58 54 47 48 4F 45 00 00 00 01 00 00 11 00 00 00");
  EXPECT_EQ(Hex(ByteView(file).subspan(17, 36)), Hex(GhostDeltaSerializer().serialize(ghost)));
  EXPECT_EQ(Hex(ByteView(file).last(16)), Hex(MDFive().Compute(file, 0, 53)));

  const GhostFile read = GhostFileSerializer::Default().deserialize(file);
  EXPECT_EQ(read.magic, "KXTGHO");
  EXPECT_EQ(read.length, 69u);
  EXPECT_EQ(read.version, 1);
  EXPECT_EQ(read.compression, GhostFileCompression::NoCompression);
  EXPECT_EQ(read.offsetToData, 17);
  EXPECT_EQ(read.ghost.startPosition, ghost.startPosition);
  EXPECT_EQ(read.checksum, Bytes(file.end() - 16, file.end()));
}

TEST(GhostFileTest, Md5IsTheRfc1321Digest) {
  const Bytes abc = {'a', 'b', 'c'};
  EXPECT_EQ(Hex(MDFive().Compute(abc, 0, 3)), "90 01 50 98 3C D2 4F B0 D6 96 3F 7D 28 E1 7F 72");
}

TEST(GhostFileTest, ChecksMagicThenLengthThenChecksum) {
  const Bytes good = Write(SyntheticLap(2.0f), GhostFileCompression::LZ4);
  // Each file here breaks a check together with the later ones, so the message shows which ran
  // first. The extra byte also upsets the length and the checksum.
  Bytes allWrong = good;
  allWrong[0] = 'X';
  allWrong.push_back(0);
  EXPECT_EQ(ErrorOf(allWrong), "Invalid ghost file stream due to a magic bytes");

  Bytes lengthAndChecksum = good;
  lengthAndChecksum[30] ^= 1;
  lengthAndChecksum.pop_back();
  EXPECT_EQ(ErrorOf(lengthAndChecksum), "Invalid ghost file stream due to a wrong length");

  Bytes oneShort = good;
  // Only the length field is off by one; the bytes themselves are complete. The comparison is for
  // equality, so a file longer than its bytes and one shorter are both refused.
  UIntSerializer::write(static_cast<std::uint32_t>(good.size() + 1), oneShort.data() + 6);
  EXPECT_EQ(ErrorOf(oneShort), "Invalid ghost file stream due to a wrong length");

  // Every byte after the length field is covered by the checksum, the checksum included.
  for (std::size_t at = 10; at < good.size(); ++at) {
    Bytes changed = good;
    changed[at] ^= 0x40;
    ASSERT_EQ(ErrorOf(changed), "Invalid ghost file stream due to a checksum") << at;
  }
  // Too short for the fixed fields, so there is no magic to compare and the error is a ReadError,
  // not a FormatError.
  EXPECT_THROW(GhostFileSerializer::Default().deserialize(Bytes{'K', 'X', 'T'}), ReadError);
}

TEST(GhostFileTest, BothCompressionsReadBackAndAnyVersionIsAccepted) {
  const CarDataCollection lap = SyntheticLap(5.0f);
  const Bytes none = Write(lap, GhostFileCompression::NoCompression);
  const Bytes lz4 = Write(lap, GhostFileCompression::LZ4);
  EXPECT_EQ(none[12], 0);
  EXPECT_EQ(lz4[12], 1);
  EXPECT_LT(lz4.size(), none.size());
  // The LZ4 wrapper starts the payload: U is the delta block's size.
  EXPECT_EQ(UIntSerializer().deserialize(lz4, 17), 36u + 32u * 250u);

  const auto fromNone = GhostFileSerializer::Default().deserialize(none).ghost;
  const auto fromLz4 = GhostFileSerializer::Default().deserialize(lz4).ghost;
  // Exact equality holds although the delta encoding rounds, since both files carry the same
  // block.
  EXPECT_EQ(fromNone.list, fromLz4.list);
  EXPECT_EQ(fromNone.GetLength(), 250);

  Bytes future = lz4;
  UShortSerializer::write(7, future.data() + 10);
  // Without a new checksum the patched version would be refused before it could be returned.
  Reseal(future);
  EXPECT_EQ(GhostFileSerializer::Default().deserialize(future).version, 7);
}

TEST(GhostFileTest, IncompressiblePayloadIsStoredAsIs) {
  Bytes noise(3000);
  // A fixed seed keeps the noise, and so the outcome, the same in every run.
  std::mt19937 random(5);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  const Bytes wrapped = LZFour().Compress(noise);
  // Equal sizes U = S mark the bytes as stored, so noise costs the 8 bytes of the two size fields
  // and no more.
  ASSERT_EQ(wrapped.size(), 8u + noise.size());
  EXPECT_EQ(UIntSerializer().deserialize(wrapped, 0), 3000u);
  EXPECT_EQ(UIntSerializer().deserialize(wrapped, 4), 3000u);
  EXPECT_EQ(LZFour().Decompress(wrapped), noise);
}

TEST(GhostFileTest, Lz4WrapperRefusesSizesItCannotHold) {
  EXPECT_EQ(Hex(LZFour().Compress(Bytes{})), "00 00 00 00 00 00 00 00");
  EXPECT_TRUE(LZFour().Decompress(Bytes(8, 0)).empty());

  const Bytes zeros(100000, 0);
  const Bytes wrapped = LZFour().Compress(zeros);
  ASSERT_LT(wrapped.size(), 1000u);
  EXPECT_EQ(LZFour().Decompress(wrapped), zeros);

  // Rewrites the two size fields and leaves the block alone, so each refusal below comes from the
  // sizes.
  auto withSizes = [&](std::uint32_t u, std::uint32_t s) {
    Bytes w = wrapped;
    UIntSerializer::write(u, w.data());
    UIntSerializer::write(s, w.data() + 4);
    return w;
  };
  const auto stored = static_cast<std::uint32_t>(wrapped.size() - 8);
  EXPECT_THROW(LZFour().Decompress(withSizes(0xFFFFFFFFu, stored)), ReadError);         // beyond the cap
  // The wrapper is under 1000 bytes, so S is at most 991 and can yield no more than 991 × 255 =
  // 252 705 bytes, far from the 16 777 216 claimed. This value equals the cap and passes that
  // check, which leaves the ratio to refuse it.
  EXPECT_THROW(LZFour().Decompress(withSizes(kMaxGhostPayloadSize, stored)), ReadError);  // beyond 255 : 1
  EXPECT_THROW(LZFour().Decompress(withSizes(100000, stored + 1)), ReadError);           // bytes missing
  EXPECT_THROW(LZFour().Decompress(withSizes(10, 20)), ReadError);                       // stored > size
  // Within the cap and the ratio, so only decompressing shows that the block holds one byte more
  // than U.
  EXPECT_THROW(LZFour().Decompress(withSizes(99999, stored)), ReadError);                // wrong size
  EXPECT_THROW(LZFour().Decompress(Bytes(7, 0)), ReadError);
  // Every input up to the cap fits LZ4's ratio, so the ratio check never refuses a real block.
  const Bytes mostCompressible(kMaxGhostPayloadSize, 0);
  EXPECT_EQ(LZFour().Decompress(LZFour().Compress(mostCompressible)).size(), mostCompressible.size());
  // One byte over the cap fails on the writing side, so no file is made that the reader would turn
  // down.
  EXPECT_THROW(LZFour().Compress(Bytes(kMaxGhostPayloadSize + 1, 0)), CompressionFailedException);
}

TEST(GhostFileTest, PayloadErrorsSurfaceOnlyAfterTheChecksum) {
  CarDataCollection one;
  one.AddData(CarData{0.02f, {1, 2, 3}, {0, 0, 0, 1}});
  // Claim one sample while holding only half of its planes: the checksum must not be read
  // as the other half.
  Bytes file = Write(CarDataCollection(), GhostFileCompression::NoCompression);
  // The sample count sits 32 bytes into the block, which itself starts at 17.
  IntSerializer::write(1, file.data() + 17 + 32);
  // A sample needs 32 bytes. The 16 zeros and the 16 checksum bytes behind them would add up to
  // exactly that, so a decoder not confined to the body would succeed here with the checksum as
  // data.
  file.insert(file.end() - 16, 16, 0);
  UIntSerializer::write(static_cast<std::uint32_t>(file.size()), file.data() + 6);
  Reseal(file);
  EXPECT_THROW(GhostFileSerializer::Default().deserialize(file), ReadError);

  Bytes corrupt = Write(SyntheticLap(2.0f), GhostFileCompression::LZ4);
  // U is one too high while the checksum is valid again, so the error has to come from the LZ4
  // wrapper.
  UIntSerializer::write(UIntSerializer().deserialize(corrupt, 17) + 1, corrupt.data() + 17);
  Reseal(corrupt);
  EXPECT_THROW(GhostFileSerializer::Default().deserialize(corrupt), ReadError);
}

TEST(GhostFileTest, CompressorFailureBecomesCompressionFailed) {
  // Overriding these two is enough: the inherited CompressInto, which `serialize` calls, goes
  // through Compress.
  struct Failing : CompressFunction {
    Bytes Compress(ByteView) const override { throw std::runtime_error("no"); }
    Bytes Decompress(ByteView) const override { throw std::runtime_error("no"); }
  };
  const GhostFileSerializer serializer(std::make_unique<GhostDeltaSerializer>(), std::make_unique<MDFive>(),
                                       std::make_unique<Failing>());
  GhostFile lz4(SyntheticLap(1.0f), GhostFileCompression::LZ4);
  EXPECT_THROW(serializer.serialize(lz4), CompressionFailedException);
  GhostFile none(SyntheticLap(1.0f), GhostFileCompression::NoCompression);
  // Uncompressed writing never calls the compressor, which is what lets a writer fall back to it
  // after a failure.
  EXPECT_NO_THROW(serializer.serialize(none));
}

// The synthetic lap stands in for a recorded autopilot lap until the headless race exists.
TEST(GhostFileTest, LapRoundTripsThroughTheFile) {
  const CarDataCollection lap = SyntheticLap();
  const Bytes file = Write(lap, GhostFileCompression::LZ4);
  const CarDataCollection read = GhostFileSerializer::Default().deserialize(file).ghost;
  CarDataCollection copy = lap;
  // Compared with a direct pass through the delta encoding, not with the lap itself, as that
  // encoding rounds. The container must add no loss of its own.
  const CarDataCollection direct = GhostDeltaSerializer().deserialize(GhostDeltaSerializer().serialize(copy), 0);
  EXPECT_EQ(read.list, direct.list);
  EXPECT_EQ(read.GetRaceTime().ToMilliseconds(), lap.GetRaceTime().ToMilliseconds());
}

// The bytes travel between devices, so every faster way of writing or reading them must
// give exactly what the plain sample-by-sample encoder gave: these digests were taken
// from it, for a 90 s lap.
TEST(GhostFileTest, ALapsBytesAndItsDecodedSamplesAreThoseOfThePlainEncoder) {
  auto hex = [](ByteView bytes) {
    std::string text;
    for (std::uint8_t b : bytes) text += fmt::format("{:02x}", b);
    return text;
  };
  const Bytes file = Write(SyntheticLap(), GhostFileCompression::LZ4);
  // Size and digest depend on the LZ4 compressor's choices as well, so a library that packs the
  // same block differently fails here even though its files still read back.
  EXPECT_EQ(file.size(), 44472u);
  EXPECT_EQ(hex(ByteView(file).last(16)), "6fd04d8e15358d106dd02048711666a9");  // the MD5 of all the rest
  const CarDataCollection read = GhostFileSerializer::Default().deserialize(file).ghost;
  Bytes samples(read.list.size() * sizeof(CarData));
  // Hashes the samples as they lie in memory, so a difference in the last bit of one float shows.
  // The digest therefore also depends on the field order and layout of CarData.
  std::memcpy(samples.data(), read.list.data(), samples.size());
  EXPECT_EQ(hex(MDFive().Compute(samples, 0, samples.size())), "b7ac5b927efb57ebe2cb38ba559b21da");
}

}  // namespace
}  // namespace Kestrix::Saves
