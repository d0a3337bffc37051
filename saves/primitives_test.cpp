/*
 * Pins the byte layouts of the fixed-width numbers and the text form of the Base64 codec. Written
 * bytes are compared with literal hex as well as read back, because a byte-order mistake made the
 * same way in both directions would still survive a round trip. The other checks cover reads at an
 * offset, reads past the end and malformed Base64, which must surface as ReadError.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "saves/base64.h"
#include "saves/primitive_serializers.h"
#include "saves/test_bytes.h"

namespace Kestrix::Saves {
namespace {

using testing_bytes::Hex;

TEST(PrimitivesTest, LittleEndianLayoutsRoundTrip) {
  struct Case {
    const char* name;
    // Type-erased callbacks let serializers of different value types share one table; the lambda
    // pair in a row fixes the type.
    std::function<Bytes()> write;
    std::function<bool(ByteView)> readsBack;
    std::string hex;
  };
  const std::vector<Case> cases = {
      {"byte", [] { return ByteSerializer().serialize(0xAB); },
       [](ByteView b) { return ByteSerializer().deserialize(b, 0) == 0xAB; }, "AB"},
      {"sbyte", [] { return SByteSerializer().serialize(-1); },
       [](ByteView b) { return SByteSerializer().deserialize(b, 0) == -1; }, "FF"},
      {"short", [] { return ShortSerializer().serialize(-2); },
       [](ByteView b) { return ShortSerializer().deserialize(b, 0) == -2; }, "FE FF"},
      {"ushort", [] { return UShortSerializer().serialize(0x1234); },
       [](ByteView b) { return UShortSerializer().deserialize(b, 0) == 0x1234; }, "34 12"},
      {"int", [] { return IntSerializer().serialize(1500000); },
       [](ByteView b) { return IntSerializer().deserialize(b, 0) == 1500000; }, "60 E3 16 00"},
      {"uint", [] { return UIntSerializer().serialize(0xDEADBEEF); },
       [](ByteView b) { return UIntSerializer().deserialize(b, 0) == 0xDEADBEEF; }, "EF BE AD DE"},
      {"long", [] { return LongSerializer().serialize(std::numeric_limits<std::int64_t>::min()); },
       [](ByteView b) { return LongSerializer().deserialize(b, 0) == std::numeric_limits<std::int64_t>::min(); },
       "00 00 00 00 00 00 00 80"},
      {"ulong", [] { return ULongSerializer().serialize(0x0102030405060708ull); },
       [](ByteView b) { return ULongSerializer().deserialize(b, 0) == 0x0102030405060708ull; },
       "08 07 06 05 04 03 02 01"},
      {"float", [] { return FloatSerializer().serialize(1.0f); },
       [](ByteView b) { return FloatSerializer().deserialize(b, 0) == 1.0f; }, "00 00 80 3F"},
  };
  for (const auto& c : cases) {
    const Bytes bytes = c.write();
    EXPECT_EQ(Hex(bytes), c.hex) << c.name;
    EXPECT_TRUE(c.readsBack(bytes)) << c.name;
  }
}

TEST(PrimitivesTest, ReadsAtAnOffsetAndRefusesToReadPastTheEnd) {
  const Bytes bytes = {0x99, 0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(FloatSerializer().deserialize(bytes, 1), 1.0f);
  // Only three bytes remain at offset 2, one short of a float.
  EXPECT_THROW(FloatSerializer().deserialize(bytes, 2), ReadError);
  // An end computed as offset + 4 would wrap round to 3 and look in range; RequireBytes compares
  // the offset with the size before it subtracts.
  EXPECT_THROW(IntSerializer().deserialize(bytes, std::numeric_limits<std::size_t>::max()), ReadError);
  // Offset 5 equals the size, which leaves 0 bytes for a width of 1.
  EXPECT_THROW(ByteSerializer().deserialize(bytes, 5), ReadError);
}

TEST(PrimitivesTest, Base64IsStandardWithPaddingAndRejectsGarbage) {
  const Bytes bytes = {'K', 'X', 'T', 0x00, 0xFF};
  // The first three bytes become "S1hU"; the remaining two become "AP8=", with one padding
  // character.
  EXPECT_EQ(EncodeBase64(bytes), "S1hUAP8=");
  EXPECT_EQ(DecodeBase64("S1hUAP8="), bytes);
  EXPECT_EQ(DecodeBase64("S1hU\nAP8=\n"), bytes);
  EXPECT_TRUE(DecodeBase64("").empty());
  EXPECT_THROW(DecodeBase64("S1h*AP8="), ReadError);
  EXPECT_THROW(DecodeBase64("S1hUAP8"), ReadError);
}

}  // namespace
}  // namespace Kestrix::Saves
