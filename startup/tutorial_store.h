#pragma once
// Where the player's tutorial steps live between runs, until the stored profile carries
// them: an object of their own, "tutorial", in the current profile's directory of the
// local object store. A fresh data directory has none, so a new player has every step
// still to come; a returning player's steps are read back. The race reaches the steps
// only through this, so the profile can take its place in one spot.
#include <optional>

#include "saves/object_store.h"
#include "startup/tutorial.h"

namespace Redirar {

class TutorialStore {
 public:
  // `store` must outlive this (the process's GameSettings store does).
  explicit TutorialStore(const Kestrix::Saves::ObjectStore& store) : store_(store) {}

  // Read on first use; a missing or unreadable object is a player with nothing done.
  // Later calls return the same steps, changed in place by whoever completes one.
  Tutorial& Steps();
  // Writes the steps; a failed write is logged and the steps stay in memory.
  void Save();

 private:
  const Kestrix::Saves::ObjectStore& store_;
  std::optional<Tutorial> steps_;
};

}  // namespace Redirar
