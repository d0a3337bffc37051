/*
 * Checks the save format from both ends: exact bytes for small files, and statistics read back
 * through the same serializer. Write and Read wrap the serializer with a default track table that
 * a test can replace to provoke mismatches. Tests that edit a finished file renew its digest with
 * Reseal when they want to get past the checksum, and leave it stale when the header or checksum
 * error is what they expect.
 */
#include <gtest/gtest.h>

#include "saves/format_errors.h"
#include "saves/save_file.h"
#include "saves/test_bytes.h"

namespace Kestrix::Saves {
namespace {

using testing_bytes::Hex;
using testing_bytes::Reseal;

const std::vector<SaveTrack> kTracks = {{1, "track-01"}, {5, "track-05"}, {200, "track-200"}};

// The values are picked to show what the format loses: 254.5 is a half that rounds to 254, and the
// positions start at 2, so their renumbering from 1 is visible.
Statistic ThreeSplits() {
  Statistic s("track-05");
  s.TopSpeed(254.5f);
  s.StartReaction = 0.215f;
  s.SetGapTime(2, 20.5f);
  s.SetGapTime(3, 41.25f);
  s.SetGapTime(4, 83.456f);
  return s;
}

Bytes Write(std::vector<Statistic> stats, std::vector<SaveTrack> tracks = kTracks) {
  SaveFile save;
  save.body.stats = std::move(stats);
  return SaveFileSerializer::Default(std::move(tracks)).serialize(save);
}

SaveFile Read(const Bytes& bytes, std::vector<SaveTrack> tracks = kTracks) {
  return SaveFileSerializer::Default(std::move(tracks)).deserialize(bytes, 0);
}

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  // Returned when nothing was thrown, so a missing exception shows up as a text mismatch.
  return "no error";
}

TEST(SaveFileTest, EmptySaveIsHeaderTerminatorAndChecksum) {
  const Bytes file = Write({});
  // 16 header bytes, 1 terminator and 16 checksum bytes; the length field below holds the same 33
  // as 21 00 00 00.
  ASSERT_EQ(file.size(), 33u);
  EXPECT_EQ(Hex(ByteView(file).first(17)), "4B 58 54 53 41 56 21 00 00 00 01 00 10 00 00 00 00");
  EXPECT_EQ(Hex(ByteView(file).last(16)), Hex(MDFive().Compute(file, 0, 17)));
  EXPECT_TRUE(Read(file).body.stats.empty());
}

TEST(SaveFileTest, OneStatisticLayoutAndReadBack) {
  const Bytes file = Write({ThreeSplits()});
  // 16 for the header, 2 for section id and count, 30 for the record, 1 for the terminator and 16
  // for the checksum.
  ASSERT_EQ(file.size(), 65u);
  EXPECT_EQ(Hex(ByteView(file).subspan(6, 4)), "41 00 00 00");
  EXPECT_EQ(Hex(ByteView(file).subspan(16, 33)),
            "04 01 "
            "05 FE 00 D7 00 03 "             // id 5, top speed 254, reaction 215 ms, 3 splits
            "14 50 00 00 00 00 00 00 "      // 20 500 ms
            "22 A1 00 00 00 00 00 00 "      // 41 250 ms
            "00 46 01 00 00 00 00 00 "      // 83 456 ms
            "00");

  const SaveFile save = Read(file);
  ASSERT_EQ(save.body.stats.size(), 1u);
  const Statistic* read = save.GetStatistic("track-05");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(save.GetStatistic("track-01"), nullptr);
  EXPECT_EQ(read->TopSpeed(), 254.0f);
  EXPECT_EQ(read->StartReaction, 0.215f);
  // Positions are not stored: 2, 3, 4 come back as 1, 2, 3.
  EXPECT_EQ(read->GetGapTime(1), 20.5f);
  EXPECT_EQ(read->GetGapTime(2), 41.25f);
  EXPECT_EQ(read->GetGapTime(3), 83.456f);
  // Only three splits were stored, so position 4 is unset and reads as -1.
  EXPECT_EQ(read->GetGapTime(4), -1.0f);
}

TEST(SaveFileTest, LargeFileKeepsItsFullLength) {
  std::vector<Statistic> stats;
  for (const auto& track : kTracks) {
    Statistic s(track.scene);
    for (int p = 1; p <= 20; ++p) s.SetGapTime(p, 3.5f * p);
    stats.push_back(s);
  }
  const Bytes file = Write(stats);
  // 533 bytes in all, more than one byte can count, so the length check below also covers the
  // second byte of the field.
  ASSERT_EQ(file.size(), 16u + 2u + 3u * (6u + 160u) + 1u + 16u);
  EXPECT_EQ(UIntSerializer().deserialize(file, 6), file.size());
  const SaveFile save = Read(file);
  ASSERT_EQ(save.body.stats.size(), 3u);
  EXPECT_EQ(save.body.stats[2].GetRoundId(), "track-200");
  EXPECT_EQ(save.body.stats[2].GetGapTime(20), 70.0f);
}

TEST(SaveFileTest, RoundingAndOverflowOfTheSmallFields) {
  const StatisticSerializer serializer(kTracks);
  struct Case {
    float topSpeed;
    float reaction;
    std::string result;
  };
  // Halves go to even, so 0.0025 s, about 2.5 ms, is stored as 2. 65535.5 rounds up to 65536 and
  // 70 s is 70000 ms, both too large; -0.1 s is -100 ms, below zero.
  const std::vector<Case> cases = {
      {254.5f, 0.0f, "254 0"},     {255.5f, 0.0f, "256 0"},     {0.4f, 0.0025f, "0 2"},
      {65535.0f, 65.535f, "65535 65535"}, {65535.5f, 0.0f, "overflow"}, {0.0f, 70.0f, "overflow"},
      {0.0f, -0.1f, "overflow"},
  };
  for (const auto& c : cases) {
    Statistic s("track-01");
    s.TopSpeed(c.topSpeed);
    s.StartReaction = c.reaction;
    std::string result;
    try {
      const auto item = serializer.convertToItem(s);
      result = std::to_string(item.topSpeed) + " " + std::to_string(item.startReaction);
    } catch (const OverflowError&) {
      result = "overflow";
    }
    EXPECT_EQ(result, c.result) << c.topSpeed << " " << c.reaction;
  }
}

TEST(SaveFileTest, ErrorTexts) {
  const Bytes good = Write({ThreeSplits()});
  Bytes magic = good;
  // The digest is now stale too, but the header is checked first and decides the error.
  magic[5] = 'X';
  EXPECT_EQ(ErrorOf([&] { Read(magic); }), "Invalid save file stream due to a header");
  Bytes longer = good;
  longer.push_back(0);
  EXPECT_EQ(ErrorOf([&] { Read(longer); }), "Invalid save file stream due to a header");
  Bytes changed = good;
  // Byte 20 is the high byte of the record's top speed; the header stays valid, so only the digest
  // can notice the change.
  changed[20] ^= 1;
  EXPECT_EQ(ErrorOf([&] { Read(changed); }), "Invalid save file stream due to a checksum");

  EXPECT_EQ(ErrorOf([&] { Read(good, {{1, "track-01"}}); }), "Unknown track 5");
  EXPECT_EQ(ErrorOf([&] { Write({Statistic("track-99")}); }), "Unknown track track-99");

  const TracksSectionSerializer section(StatisticSerializer{kTracks});
  // Offset 17 holds the statistics count, 1, where the section id 4 is expected.
  std::size_t at = 17;
  EXPECT_EQ(ErrorOf([&] { section.deserialize(good, at); }), "Wrong ID for track statistics section");
  // Ten bytes cannot hold the 16-byte header, so reading stops before the magic is looked at.
  EXPECT_THROW(Read(Bytes(10, 0)), ReadError);
}

TEST(SaveFileTest, WritesNothingThatWouldReadBackWrong) {
  // Cut to one byte, 300 would become 44 and name a different track.
  EXPECT_THROW(Write({Statistic("track-01")}, {{300, "track-01"}}), OverflowError);
  EXPECT_THROW(Write(std::vector<Statistic>(256, Statistic("track-01"))), OverflowError);
  Statistic manySplits("track-01");
  for (int p = 1; p <= 256; ++p) manySplits.SetGapTime(p, 1.0f);
  EXPECT_THROW(Write({manySplits}), OverflowError);
  // 255 is the largest count that fits, and repeated scenes are kept as separate statistics.
  EXPECT_EQ(Read(Write(std::vector<Statistic>(255, Statistic("track-01")))).body.stats.size(), 255u);
}

TEST(SaveFileTest, BodySkipsUnknownSectionIdsAndStopsAtTheChecksum) {
  Bytes file = Write({ThreeSplits()});
  // 1, 2 and 3 are never written; a reader steps over their id byte.
  file.insert(file.begin() + 16, {1, 2, 3});
  // The length grew by three and lies under the digest, so it is corrected before the file is
  // resealed.
  UIntSerializer::write(static_cast<std::uint32_t>(file.size()), file.data() + 6);
  Reseal(file);
  EXPECT_EQ(Read(file).body.stats.size(), 1u);

  // A section whose records run into the checksum is a read error, not a parse of the MD5.
  Bytes truncated = Write({ThreeSplits()});
  // Claims a second record where only the terminator is left before the checksum: one byte instead
  // of the six a record needs.
  truncated[17] = 2;
  Reseal(truncated);
  EXPECT_THROW(Read(truncated), ReadError);

  // Without a terminator the body ends at the checksum.
  Bytes unterminated = Write({});
  // Replaces the terminator with an unknown id; stepping over it brings the reader to the end of
  // the body.
  unterminated[16] = 9;
  Reseal(unterminated);
  EXPECT_TRUE(Read(unterminated).body.stats.empty());

  // An offset beyond the body reads no sections.
  Bytes farOffset = Write({ThreeSplits()});
  UIntSerializer::write(0xFFFFFFFFu, farOffset.data() + 12);
  Reseal(farOffset);
  EXPECT_TRUE(Read(farOffset).body.stats.empty());
}

}  // namespace
}  // namespace Kestrix::Saves
