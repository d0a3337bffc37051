#pragma once
// The cloud copy of the save file. The game server is the cloud store: the end of a race
// sends the file as Base64 in the player's profile update, and the server returns the
// stored copy with the account at start-up (so nothing reads through here on that road).
// Without an authenticated server session the offline cloud keeps nothing, so the end
// of a race runs the same code either way. Which one is chosen once, by Create.
#include <memory>
#include <vector>

#include "engine/routine.h"
#include "saves/primitive_serializers.h"
#include "saves/save_file.h"

namespace Redirar {
class Api;
}

namespace Kestrix::Saves {

class ObjectStore;

class Cloud {
 public:
  virtual ~Cloud() = default;
  virtual engine::Routine LoadSaveFile() = 0;
  virtual engine::Routine StoreSaveFile(Bytes saveData) = 0;

  // The server's cloud when the session is authenticated, the offline one otherwise.
  static std::unique_ptr<Cloud> Create(Redirar::Api& api);
};

class ApiCloud : public Cloud {
 public:
  explicit ApiCloud(Redirar::Api& api) : api_(api) {}
  engine::Routine LoadSaveFile() override;
  // Finishes when the reply arrives, whatever its code: a lost upload is replaced by the
  // next new best's.
  engine::Routine StoreSaveFile(Bytes saveData) override;

 private:
  Redirar::Api& api_;
};

class OfflineCloud : public Cloud {
 public:
  engine::Routine LoadSaveFile() override;
  engine::Routine StoreSaveFile(Bytes saveData) override;
};

// The save file of the stored statistics of `tracks`, in their order: each track's
// statistic that holds at least one split time.
SaveFile FromLocalFiles(const ObjectStore& store, const std::vector<SaveTrack>& tracks);

}  // namespace Kestrix::Saves
