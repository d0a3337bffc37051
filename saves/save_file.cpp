/*
 * Turns per-track statistics into the bytes of a save file and back. Writing goes from a Statistic
 * to a TrackStatisticsItem, where ranges are checked and units changed, then to record bytes, a
 * section and finally the file with its header and MD5. Reading takes the same layers in reverse,
 * but only once length, magic and checksum have been accepted. The record and section readers take
 * a position and advance it past what they consumed. Scenes are stored as id bytes, so reading
 * needs a track list that gives the ids the same meaning as at writing.
 */
#include "saves/save_file.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "model/track_time.h"
#include "saves/checksum_and_compression.h"

namespace Kestrix::Saves {
namespace {

constexpr std::uint8_t kTrackStatisticsId = static_cast<std::uint8_t>(SaveFileSectionId::TrackStatistics);
constexpr std::uint8_t kTerminatorId = static_cast<std::uint8_t>(SaveFileSectionId::Terminator);

// Nearest integer with halves to even, refused outside the unsigned 16-bit range.
std::uint16_t ToUInt16(float value, const char* what) {
  const float rounded = std::nearbyint(value);
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  // The test follows the rounding: 254.5 becomes 254, and 65535.4 still fits as 65535.
  if (!(rounded >= 0.0f && rounded <= 65535.0f)) {
    throw OverflowError(fmt::format("{} {} does not fit an unsigned 16-bit field", what, value));
  }
  return static_cast<std::uint16_t>(rounded);
}

std::uint8_t CountByte(std::size_t count, const char* what) {
  if (count > 255) throw OverflowError(fmt::format("{} {} do not fit the save file's count byte", count, what));
  return static_cast<std::uint8_t>(count);
}

}  // namespace

// The result points into `body.stats`, so it is valid only until that vector changes.
const Statistic* SaveFile::GetStatistic(const std::string& scene) const {
  const auto found = std::find_if(body.stats.begin(), body.stats.end(),
                                  [&](const Statistic& s) { return s.GetRoundId() == scene; });
  return found == body.stats.end() ? nullptr : &*found;
}

std::string TrackStatisticsSection::ToString() const {
  std::string items;
  for (const auto& item : statistics) items += (items.empty() ? "" : ", ") + item.ToString();
  return fmt::format("Section {}: {}", sectionId, items);
}

std::uint8_t StatisticSerializer::GetTrackId(const std::string& scene) const {
  const auto found = std::find_if(tracks_.begin(), tracks_.end(), [&](const SaveTrack& t) { return t.scene == scene; });
  if (found == tracks_.end()) throw FormatError("Unknown track " + scene);
  // A wider id would silently name another track on the way back.
  if (found->id < 0 || found->id > 255) {
    throw OverflowError(fmt::format("Track id {} does not fit the save file's id byte", found->id));
  }
  return static_cast<std::uint8_t>(found->id);
}

// The reference points into the serializer's own track list. If two tracks have the same id, the
// first in the list wins.
const std::string& StatisticSerializer::GetTrackScene(std::uint8_t id) const {
  const auto found = std::find_if(tracks_.begin(), tracks_.end(), [&](const SaveTrack& t) { return t.id == id; });
  if (found == tracks_.end()) throw FormatError(fmt::format("Unknown track {}", id));
  return found->scene;
}

TrackStatisticsItem StatisticSerializer::convertToItem(const Statistic& statistic) const {
  TrackStatisticsItem item;
  item.id = GetTrackId(statistic.GetRoundId());
  item.topSpeed = ToUInt16(statistic.TopSpeed(), "Top speed");
  // Seconds become whole milliseconds: 0.215 s is stored as 215, and finer detail is lost.
  item.startReaction = ToUInt16(statistic.StartReaction * 1000.0f, "Reaction time in milliseconds");
  // Called only for its check, so that more than 255 splits throw before one is copied; serialize
  // writes the count itself.
  CountByte(statistic.GapTimes().size(), "split times");
  for (const std::int64_t ms : statistic.GetGapTimes()) item.gapTimes.push_back(static_cast<std::uint64_t>(ms));
  return item;
}

// Round time, ranks and records have no place in the item and keep the values a new Statistic
// starts with.
Statistic StatisticSerializer::convertToStatistic(const TrackStatisticsItem& item) const {
  Statistic statistic(GetTrackScene(item.id));
  statistic.TopSpeed(static_cast<float>(item.topSpeed));
  statistic.StartReaction = static_cast<float>(item.startReaction) / 1000.0f;
  for (std::size_t i = 0; i < item.gapTimes.size(); ++i) {
    const auto ms = static_cast<std::int64_t>(item.gapTimes[i]);
    statistic.SetGapTime(static_cast<std::int32_t>(i + 1), TrackTime::createFromMilliseconds(ms).seconds());
  }
  return statistic;
}

Bytes StatisticSerializer::serialize(const TrackStatisticsItem& item) const {
  // Six fixed bytes and eight for each split: with two splits the record is 22 bytes, and the
  // splits start at 6 and 14.
  Bytes out(6 + 8 * item.gapTimes.size());
  out[0] = item.id;
  UShortSerializer::write(item.topSpeed, out.data() + 1);
  UShortSerializer::write(item.startReaction, out.data() + 3);
  out[5] = CountByte(item.gapTimes.size(), "split times");
  for (std::size_t i = 0; i < item.gapTimes.size(); ++i) ULongSerializer::write(item.gapTimes[i], out.data() + 6 + 8 * i);
  return out;
}

TrackStatisticsItem StatisticSerializer::deserialize(ByteView stream, std::size_t& pointer) const {
  RequireBytes(stream, pointer, 6);
  TrackStatisticsItem item;
  const std::uint8_t* record = stream.data() + pointer;
  item.id = record[0];
  item.topSpeed = UShortSerializer::read(record + 1);
  item.startReaction = UShortSerializer::read(record + 3);
  const std::size_t splits = record[5];
  // The count comes from the stream, so the room for the splits is checked before they are read.
  // `pointer` moves only at the end, so a throw leaves it at the start of the record.
  RequireBytes(stream, pointer + 6, 8 * splits);
  item.gapTimes.reserve(splits);
  for (std::size_t i = 0; i < splits; ++i) item.gapTimes.push_back(ULongSerializer::read(record + 6 + 8 * i));
  pointer += 6 + 8 * splits;
  return item;
}

Bytes TracksSectionSerializer::serialize(const std::vector<Statistic>& stats) const {
  Bytes out = {kTrackStatisticsId, CountByte(stats.size(), "statistics")};
  for (const Statistic& statistic : stats) {
    const Bytes record = statistics_.serialize(statistics_.convertToItem(statistic));
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

std::vector<Statistic> TracksSectionSerializer::deserialize(ByteView stream, std::size_t& pointer) const {
  RequireBytes(stream, pointer, 2);
  if (stream[pointer] != kTrackStatisticsId) throw FormatError(kTrackSectionIdError);
  const std::size_t count = stream[pointer + 1];
  // A working copy of the position, so `pointer` stays at the section's start if a record throws.
  std::size_t at = pointer + 2;
  std::vector<Statistic> stats;
  stats.reserve(count);
  for (std::size_t i = 0; i < count; ++i) stats.push_back(statistics_.convertToStatistic(statistics_.deserialize(stream, at)));
  pointer = at;
  return stats;
}

SaveFileSerializer SaveFileSerializer::Default(std::vector<SaveTrack> tracks) {
  return SaveFileSerializer(TracksSectionSerializer(StatisticSerializer(std::move(tracks))));
}

Bytes SaveFileSerializer::serialize(const SaveFile& save) const {
  Bytes out(kSaveFileHeaderSize, 0);
  std::copy_n(save.header.magic.begin(), std::min<std::size_t>(save.header.magic.size(), 6), out.begin());
  UIntSerializer::write(save.header.length, out.data() + 6);
  UShortSerializer::write(save.header.version, out.data() + 10);
  UIntSerializer::write(save.header.offsetToData, out.data() + 12);
  // Without statistics the section is left out and the file is 33 bytes: header 16, terminator 1,
  // checksum 16.
  if (!save.body.stats.empty()) {
    const Bytes section = tracks_.serialize(save.body.stats);
    out.insert(out.end(), section.begin(), section.end());
  }
  out.push_back(kTerminatorId);
  // Always a full checksum's room, whatever the footer record holds, so the digest never
  // lands on body bytes.
  out.resize(out.size() + kSaveFileChecksumSize, 0);
  if (out.size() > UINT32_MAX) throw OverflowError("Save file is larger than 4 GiB");
  // Replaces the header's own length written above, as the true size is known only now. It has to
  // come before the digest, which covers the header as well.
  UIntSerializer::write(static_cast<std::uint32_t>(out.size()), out.data() + 6);
  const Bytes digest = MDFive().Compute(out, 0, out.size() - kSaveFileChecksumSize);
  std::copy(digest.begin(), digest.end(), out.end() - kSaveFileChecksumSize);
  return out;
}

SaveFile SaveFileSerializer::deserialize(ByteView stream, std::size_t pointer) const {
  RequireBytes(stream, pointer, kSaveFileHeaderSize);
  SaveFile save;
  save.header.magic.assign(stream.begin() + static_cast<std::ptrdiff_t>(pointer),
                           stream.begin() + static_cast<std::ptrdiff_t>(pointer) + 6);
  save.header.length = UIntSerializer::read(stream.data() + pointer + 6);
  save.header.version = UShortSerializer::read(stream.data() + pointer + 10);
  save.header.offsetToData = UIntSerializer::read(stream.data() + pointer + 12);
  // The stream must be exactly as long as the header says, so a cut or extended file is refused
  // before hashing.
  if (stream.size() != save.header.length || save.header.magic != kSaveFileMagic) throw FormatError(kSaveHeaderError);

  const ByteView stored = stream.last(kSaveFileChecksumSize);
  const Bytes digest = MDFive().Compute(stream, 0, stream.size() - kSaveFileChecksumSize);
  if (!std::equal(digest.begin(), digest.end(), stored.begin())) throw FormatError(kSaveChecksumError);
  save.footer.checksum.assign(stored.begin(), stored.end());

  // Sections end where the checksum begins.
  const ByteView body = stream.first(stream.size() - kSaveFileChecksumSize);
  // An offset at or past the end of `body` skips the loop and gives a save without statistics.
  std::size_t at = save.header.offsetToData;
  while (at < body.size()) {
    const std::uint8_t id = body[at];
    if (id == kTerminatorId) break;
    if (id != kTrackStatisticsId) {
      ++at;  // the other sections are never written and carry nothing we know how to read
      continue;
    }
    // The call moves `at` past the section. A count that overruns `body` throws ReadError instead
    // of reading into the checksum, and further sections append to the same list.
    std::vector<Statistic> stats = tracks_.deserialize(body, at);
    std::move(stats.begin(), stats.end(), std::back_inserter(save.body.stats));
  }
  return save;
}

}  // namespace Kestrix::Saves
