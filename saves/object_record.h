#pragma once
// Binary object records: how the local object store lays out one object on disk.
//
// A record is a CBOR map of three entries: "class" (the class name), "record" (the
// object's fields, by name, as CBOR bytes) and "md5" (the 16-byte MD5 of those bytes).
// The checksum is what tells a torn or bit-flipped file from a good one: CBOR alone would
// happily read a prefix of a map as a smaller map. These files never leave the device, so
// the layout only has to read back what this game wrote.
//
// Each stored class says how its fields map by specialising ObjectRecord<T>.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/car_data.h"
#include "saves/primitive_serializers.h"
#include "model/statistic.h"

namespace Kestrix::Saves {

// The bytes are not a record this game wrote whole: cut short, changed, or fields that
// do not fit their class.
struct DamagedObjectRecord : std::runtime_error {
  explicit DamagedObjectRecord(const std::string& reason) : std::runtime_error("Damaged object record: " + reason) {}
};

// A whole record of another class than the one asked for.
struct InvalidObjectType : std::runtime_error {
  InvalidObjectType(const std::string& found, std::string_view expected)
      : std::runtime_error("Invalid object type " + found + ", expected " + std::string(expected)) {}
};

// Specialise with: static constexpr std::string_view kClass; static nlohmann::json
// Write(const T&); static T Read(const nlohmann::json& fields) (may throw any
// nlohmann::json exception on fields that do not fit).
template <class T>
struct ObjectRecord;

struct DecodedObjectRecord {
  std::string className;
  nlohmann::json fields;
};

Bytes EncodeObjectRecord(std::string_view className, const nlohmann::json& fields);
// Throws DamagedObjectRecord.
DecodedObjectRecord DecodeObjectRecord(ByteView bytes);

template <class T>
Bytes WriteObjectRecord(const T& object) {
  return EncodeObjectRecord(ObjectRecord<T>::kClass, ObjectRecord<T>::Write(object));
}

// Throws DamagedObjectRecord, or InvalidObjectType for a sound record of another class.
template <class T>
T ReadObjectRecord(ByteView bytes) {
  DecodedObjectRecord decoded = DecodeObjectRecord(bytes);
  if (decoded.className != ObjectRecord<T>::kClass) throw InvalidObjectType(decoded.className, ObjectRecord<T>::kClass);
  try {
    return ObjectRecord<T>::Read(decoded.fields);
  } catch (const nlohmann::json::exception& e) {
    throw DamagedObjectRecord(std::string(ObjectRecord<T>::kClass) + " fields: " + e.what());
  }
}

template <>
struct ObjectRecord<Statistic> {
  static constexpr std::string_view kClass = "Statistic";
  static nlohmann::json Write(const Statistic& statistic);
  static Statistic Read(const nlohmann::json& fields);
};

// A stored ghost. The samples go as one byte string of the plain encoding's 32-byte
// samples: exact floats, and a lap of 3 000 samples stays under 100 KiB.
template <>
struct ObjectRecord<CarDataCollection> {
  static constexpr std::string_view kClass = "CarDataCollection";
  static nlohmann::json Write(const CarDataCollection& ghost);
  static CarDataCollection Read(const nlohmann::json& fields);
};

}  // namespace Kestrix::Saves
