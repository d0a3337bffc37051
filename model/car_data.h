#pragma once
// A recorded ghost: one pose sample per physics step, stamped with the race clock.
// These are plain values so that the recorder can append a sample per step without
// allocating anything else, and so that the file formats can copy them field by field.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "model/track_time.h"

struct CarPosition {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const CarPosition&, const CarPosition&) = default;
};

struct CarRotation {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const CarRotation&, const CarRotation&) = default;
};

struct CarData {
  float raceTime = 0;  // race clock at the sample, penalty seconds included
  CarPosition position;
  CarRotation rotation;

  void SetPosition(engine::Vector3 value) { position = {value.x, value.y, value.z}; }
  void SetCarPosition(CarPosition value) { position = value; }
  engine::Vector3 GetPostion() const { return {position.x, position.y, position.z}; }
  void SetRotation(engine::Quaternion value) { rotation = {value.x, value.y, value.z, value.w}; }
  void SetCarRotation(CarRotation value) { rotation = value; }
  engine::Quaternion GetRotation() const { return {rotation.x, rotation.y, rotation.z, rotation.w}; }

  friend bool operator==(const CarData&, const CarData&) = default;
};

// One ghost. `index` is a read cursor shared by every reader of the same ghost, so each
// reader resets it before walking the samples.
class CarDataCollection {
 public:
  std::vector<CarData> list;
  std::string objectId;
  int index = 0;
  CarData startPosition;

  const std::string& GetObjectId() const { return objectId; }
  void SetObjectId(std::string id) { objectId = std::move(id); }
  // "{scene}-{type}", e.g. track-05-playerBest.
  void SetCollectionId(std::string_view scene, std::string_view type);

  void AddData(const CarData& sample) { list.push_back(sample); }
  const CarData& StartPosition() const { return startPosition; }
  void StartPosition(const CarData& value) { startPosition = value; }

  void ResetIndex() { index = 0; }
  // Throws std::out_of_range when the cursor is outside the samples.
  const CarData& GetActualData() const;
  void ShiftToNext() { ++index; }
  bool NextDataExists() const { return static_cast<std::size_t>(index) + 1 < list.size(); }
  // Moves the cursor on, then returns that sample; reading past the end throws std::out_of_range.
  const CarData& GetNextData();
  int GetLength() const { return static_cast<int>(list.size()); }
  // The last sample's race time, or an empty time for a ghost without samples.
  TrackTime GetRaceTime() const;
};
