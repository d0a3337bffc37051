// Uploaded ghosts and save files come from players' devices and are replayed on
// other players' devices, so each one is decoded in full, with the format code
// the game itself uses, before anything is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/catalogue.h"
#include "model/car_data.h"

namespace Redirar::Server::Domain {

// Base64 text above these sizes is refused before it is decoded.
inline constexpr std::size_t kMaxGhostText = 1024 * 1024;
inline constexpr std::size_t kMaxSaveText = 64 * 1024;
// A ghost samples the car every physics step; an hour of racing is far beyond any lap.
inline constexpr int kMaxGhostSamples = 200000;

class UploadChecks {
 public:
  explicit UploadChecks(const Catalogue& catalogue);
  // nullopt when the Base64 ghost file is sound, its last sample's race time is
  // `time_ms` (in whole milliseconds as the game rounds them), it is a lap that could
  // have been driven on `layout` (see lap_check.h) by the game's car (car_check.h), and
  // `splits` are its own split crossings to the recording step; else the reason. With
  // `decoded`, the lap read from the file.
  std::optional<std::string> CheckGhost(const std::string& base64, std::int64_t time_ms, const ::Redirar::Track& layout,
                                        const std::vector<std::int64_t>& splits,
                                        CarDataCollection* decoded = nullptr) const;
  // nullopt when the Base64 save file reads; else the reason. Empty text is no save.
  std::optional<std::string> CheckSave(const std::string& base64) const;

 private:
  std::vector<std::pair<std::int32_t, std::string>> tracks_;
  const Catalogue& catalogue_;
};

}  // namespace Redirar::Server::Domain
