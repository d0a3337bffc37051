/*
 * Decodes Base64 text and tries the ghost file format first, then the plain encoding on the same
 * bytes.
 */
#include "ghosts/ghost_decoder.h"

#include <spdlog/spdlog.h>

#include "saves/base64.h"
#include "saves/ghost_file.h"
#include "saves/ghost_serializers.h"

CarDataCollection GhostDecoderBehaviour::Decode(const std::string& base64ghost) {
  // Stands outside the try, so an error in the Base64 reaches the caller instead of starting the
  // plain reading.
  bytes_ = Kestrix::Saves::DecodeBase64(base64ghost);
  try {
    return Kestrix::Saves::GhostFileSerializer::Default().deserialize(bytes_).ghost;
  } catch (const std::exception& e) {
    spdlog::debug("Not a ghost file ({}); reading a plain ghost", e.what());
  }
  return Kestrix::Saves::CarDataCollectionSerializer().deserialize(bytes_, 0);
}
