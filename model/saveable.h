#pragma once
// Anything the local object store keeps: it is filed under its object id.
#include <concepts>
#include <string>

class ISaveable {
 public:
  virtual ~ISaveable() = default;
  virtual std::string GetObjectId() const = 0;

 protected:
  ISaveable() = default;
  ISaveable(const ISaveable&) = default;
  ISaveable& operator=(const ISaveable&) = default;
};

// The store also takes plain records that name themselves without the interface (a ghost).
template <class T>
concept Saveable = requires(const T& object) {
  { object.GetObjectId() } -> std::convertible_to<std::string>;
};
