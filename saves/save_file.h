#pragma once
// The save file, which carries the player's per-track statistics to the cloud copy:
//
//   0 "KXTSAV"  6 length (u32, whole file)  10 version (u16)  12 offsetToData (u32, 16)
//   16 sections, each opened by a one-byte id, then the terminator 0  ...  length-16 MD5
//
// Only the track statistics section (id 4) is written:
//   4, N (u8), N records of: id (u8), topSpeed (u16), startReaction ms (u16),
//   G (u8), G split times in ms (u64).
// Checkpoint positions are not stored; splits come back as positions 1, 2, 3, ...
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "saves/primitive_serializers.h"
#include "saves/save_tracks.h"
#include "model/statistic.h"

namespace Kestrix::Saves {

enum class SaveFileSectionId : std::uint8_t {
  Terminator = 0,
  GameOptions = 1,
  GameplayOptions = 2,
  Profile = 3,
  TrackStatistics = 4,
};

inline constexpr const char* kSaveFileMagic = "KXTSAV";
inline constexpr std::size_t kSaveFileHeaderSize = 16;
inline constexpr std::size_t kSaveFileChecksumSize = 16;

struct SaveFileHeader {
  std::string magic = kSaveFileMagic;
  std::uint32_t length = 0;
  std::uint16_t version = 1;
  std::uint32_t offsetToData = kSaveFileHeaderSize;
};

struct SaveFileBody {
  std::vector<Statistic> stats;
};

struct SaveFileFooter {
  Bytes checksum = Bytes(kSaveFileChecksumSize, 0);
};

struct SaveFile {
  SaveFileHeader header;
  SaveFileBody body;
  SaveFileFooter footer;

  // The first statistic of that scene, or nullptr.
  const Statistic* GetStatistic(const std::string& scene) const;
};

struct TrackStatisticsItem {
  std::uint8_t id = 0;
  std::uint16_t topSpeed = 0;
  std::uint16_t startReaction = 0;
  std::vector<std::uint64_t> gapTimes;
  std::string ToString() const { return std::to_string(id); }
};

struct TrackStatisticsSection {
  std::uint8_t sectionId = static_cast<std::uint8_t>(SaveFileSectionId::TrackStatistics);
  std::vector<TrackStatisticsItem> statistics;
  static TrackStatisticsSection Empty() { return {}; }
  std::string ToString() const;  // "Section 4: 1, 3"
};

class StatisticSerializer {
 public:
  explicit StatisticSerializer(std::vector<SaveTrack> tracks) : tracks_(std::move(tracks)) {}

  // Throws FormatError("Unknown track {scene}") and OverflowError for a top speed or a
  // reaction time outside 0 ... 65 535 or more than 255 splits.
  TrackStatisticsItem convertToItem(const Statistic& statistic) const;
  // Throws FormatError("Unknown track {id}").
  Statistic convertToStatistic(const TrackStatisticsItem& item) const;
  Bytes serialize(const TrackStatisticsItem& item) const;
  // Reads one record at `pointer` and moves `pointer` past it.
  TrackStatisticsItem deserialize(ByteView stream, std::size_t& pointer) const;
  // Throws FormatError("Unknown track {scene}"); OverflowError for an id outside 0 ... 255.
  std::uint8_t GetTrackId(const std::string& scene) const;
  const std::string& GetTrackScene(std::uint8_t id) const;

 private:
  std::vector<SaveTrack> tracks_;
};

class TracksSectionSerializer {
 public:
  explicit TracksSectionSerializer(StatisticSerializer statistics) : statistics_(std::move(statistics)) {}
  // Throws OverflowError for more than 255 statistics.
  Bytes serialize(const std::vector<Statistic>& stats) const;
  // Reads the section at `pointer` and moves `pointer` past it.
  std::vector<Statistic> deserialize(ByteView stream, std::size_t& pointer) const;
  const StatisticSerializer& statistics() const { return statistics_; }

 private:
  StatisticSerializer statistics_;
};

class SaveFileSerializer {
 public:
  explicit SaveFileSerializer(TracksSectionSerializer tracks) : tracks_(std::move(tracks)) {}
  static SaveFileSerializer Default(std::vector<SaveTrack> tracks);

  Bytes serialize(const SaveFile& save) const;
  // Throws FormatError (header, checksum, section id, unknown track) or ReadError.
  SaveFile deserialize(ByteView stream, std::size_t pointer = 0) const;
  const TracksSectionSerializer& tracks() const { return tracks_; }

 private:
  TracksSectionSerializer tracks_;
};

}  // namespace Kestrix::Saves
