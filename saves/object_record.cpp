/*
 * Packs objects into checksummed CBOR bytes and takes them apart again. Going out, a Write turns
 * the object into named fields and EncodeObjectRecord wraps them; coming back, DecodeObjectRecord
 * settles the envelope, the checksum and the fields, in that order, before a Read sees them. A
 * Read reports fields that do not fit by throwing, and ReadObjectRecord turns a json exception
 * into DamagedObjectRecord.
 */
#include "saves/object_record.h"

#include <cstring>

#include "saves/checksum_and_compression.h"
#include "saves/ghost_serializers.h"

namespace Kestrix::Saves {

using nlohmann::json;

Bytes EncodeObjectRecord(std::string_view className, const json& fields) {
  Bytes record = json::to_cbor(fields);
  // The hash is taken while record still holds its bytes; the move into the envelope below gives
  // them away.
  Bytes md5 = MDFive().Compute(record, 0, record.size());
  json envelope = json::object();
  envelope["class"] = std::string(className);
  envelope["record"] = json::binary(std::move(record));
  envelope["md5"] = json::binary(std::move(md5));
  return json::to_cbor(envelope);
}

DecodedObjectRecord DecodeObjectRecord(ByteView bytes) {
  json envelope;
  try {
    envelope = json::from_cbor(bytes.begin(), bytes.end());
  } catch (const json::exception& e) {
    throw DamagedObjectRecord(e.what());
  }
  if (!envelope.is_object()) throw DamagedObjectRecord("not a record");
  const auto className = envelope.find("class");
  const auto record = envelope.find("record");
  const auto md5 = envelope.find("md5");
  if (className == envelope.end() || !className->is_string() || record == envelope.end() || !record->is_binary() ||
      md5 == envelope.end() || !md5->is_binary())
    throw DamagedObjectRecord("missing class, record or checksum");
  const auto& recordBytes = record->get_binary();
  const Bytes& stored = md5->get_binary();
  // Hashes the stored bytes as they lie, before they are parsed, so a changed byte is caught here
  // even where the result would still be valid CBOR.
  if (MDFive().Compute(recordBytes, 0, recordBytes.size()) != stored) throw DamagedObjectRecord("checksum");
  DecodedObjectRecord decoded{className->get<std::string>(), {}};
  try {
    decoded.fields = json::from_cbor(recordBytes.begin(), recordBytes.end());
  } catch (const json::exception& e) {
    throw DamagedObjectRecord(e.what());
  }
  if (!decoded.fields.is_object()) throw DamagedObjectRecord("fields are not a map");
  return decoded;
}

json ObjectRecord<Statistic>::Write(const Statistic& s) {
  json gaps = json::array();
  // Pairs rather than a map, since JSON object keys are strings: 12.345 at position 2 becomes [2,
  // 12.345] and the position stays an integer.
  for (const auto& [position, seconds] : s.gapTimes) gaps.push_back(json::array({position, seconds}));
  return {{"roundId", s.roundId},          {"topSpeed", s.topSpeed},
          {"gapTimes", std::move(gaps)},   {"RoundTime", s.RoundTime},
          {"StartReaction", s.StartReaction}, {"WorldRank", s.WorldRank},
          {"NationalRank", s.NationalRank}, {"WorldRecord", s.WorldRecord},
          {"NationalRecord", s.NationalRecord}};
}

// at throws on a missing field and get on one of the wrong type, so a record with gaps never
// yields a half-filled Statistic.
Statistic ObjectRecord<Statistic>::Read(const json& f) {
  Statistic s(f.at("roundId").get<std::string>());
  s.topSpeed = f.at("topSpeed").get<float>();
  for (const json& gap : f.at("gapTimes")) s.SetGapTime(gap.at(0).get<std::int32_t>(), gap.at(1).get<float>());
  s.RoundTime = f.at("RoundTime").get<float>();
  s.StartReaction = f.at("StartReaction").get<float>();
  s.WorldRank = f.at("WorldRank").get<std::uint32_t>();
  s.NationalRank = f.at("NationalRank").get<std::uint32_t>();
  s.WorldRecord = f.at("WorldRecord").get<float>();
  s.NationalRecord = f.at("NationalRecord").get<float>();
  return s;
}

// Sample i starts at byte 32 * i of one string. No count is stored; Read derives it from the
// length.
json ObjectRecord<CarDataCollection>::Write(const CarDataCollection& ghost) {
  Bytes samples(ghost.list.size() * kCarDataSize);
  for (std::size_t i = 0; i < ghost.list.size(); ++i) CarDataSerializer::write(ghost.list[i], samples.data() + i * kCarDataSize);
  Bytes start(kCarDataSize);
  CarDataSerializer::write(ghost.startPosition, start.data());
  return {{"objectId", ghost.objectId},
          {"index", ghost.index},
          {"startPosition", json::binary(std::move(start))},
          {"list", json::binary(std::move(samples))}};
}

CarDataCollection ObjectRecord<CarDataCollection>::Read(const json& f) {
  CarDataCollection ghost;
  ghost.objectId = f.at("objectId").get<std::string>();
  ghost.index = f.at("index").get<int>();
  const auto& start = f.at("startPosition").get_binary();
  const auto& samples = f.at("list").get_binary();
  // CarDataSerializer::read takes a bare pointer and checks no length, so the sizes must be
  // settled first. 70 bytes of samples leave 70 % 32 = 6 over and are refused; 0 bytes pass as a
  // ghost without samples.
  if (start.size() != kCarDataSize || samples.size() % kCarDataSize != 0)
    throw DamagedObjectRecord("ghost samples are not whole");
  ghost.startPosition = CarDataSerializer::read(start.data());
  ghost.list.reserve(samples.size() / kCarDataSize);
  for (std::size_t at = 0; at < samples.size(); at += kCarDataSize) ghost.list.push_back(CarDataSerializer::read(samples.data() + at));
  return ghost;
}

}  // namespace Kestrix::Saves
