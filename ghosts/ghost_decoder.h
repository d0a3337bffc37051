#pragma once
// Turns a ghost downloaded as Base64 text into a ghost. The server hands out ghost
// files, but ghosts uploaded by old game versions are the bare plain encoding, so a
// text that does not read as a ghost file is read once more that way.
#include <string>

#include "engine/base_behaviour.h"
#include "model/car_data.h"
#include "saves/primitive_serializers.h"

class GhostDecoderBehaviour : public engine::BaseBehaviour {
 public:
  // Throws ReadError for text that is not Base64, and whatever the plain reading throws
  // for bytes that are neither a ghost file nor a plain ghost.
  CarDataCollection Decode(const std::string& base64ghost);
  const Kestrix::Saves::Bytes& LastBytes() const { return bytes_; }

 private:
  Kestrix::Saves::Bytes bytes_;
};
