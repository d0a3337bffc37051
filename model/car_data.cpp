/*
 * Checks a ghost's read cursor when a sample is read, not when the cursor moves.
 */
#include "model/car_data.h"

#include <stdexcept>

void CarDataCollection::SetCollectionId(std::string_view scene, std::string_view type) {
  objectId = std::string(scene) + "-" + std::string(type);
}

const CarData& CarDataCollection::GetActualData() const {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
    throw std::out_of_range("Ghost read cursor " + std::to_string(index) + " is outside its " +
                            std::to_string(list.size()) + " samples");
  }
  return list[static_cast<std::size_t>(index)];
}

const CarData& CarDataCollection::GetNextData() {
  // The cursor moves even if the read then throws: with two samples and index 1, it is left at 2.
  ++index;
  return GetActualData();
}

TrackTime CarDataCollection::GetRaceTime() const {
  return list.empty() ? TrackTime::createEmpty() : TrackTime(list.back().raceTime);
}
