#pragma once
// What the ghost commands read: a ghost file, the same file as Base64 text (as the server
// keeps it), or a ghost record of the local object store (a shipped trophy ghost under
// content/Shadows/, or a player's best from the data directory). The kind is told from
// the first bytes, so no flag is needed.
#include <optional>
#include <string>

#include "model/car_data.h"
#include "saves/ghost_file.h"

namespace tools {

enum class GhostKind { File, Base64File, Record };

struct GhostInput {
  GhostKind kind = GhostKind::File;
  CarDataCollection ghost;
  std::optional<Kestrix::Saves::GhostFile> file;  // the kinds that are ghost files
  // The ghost file's bytes (Base64 already decoded), or the record's.
  Kestrix::Saves::Bytes bytes;
};

// From the first bytes; anything that is neither Base64 text of a ghost file nor a
// record is taken for a ghost file, whose reader then names the fault.
GhostKind DetectGhostKind(const Kestrix::Saves::Bytes& bytes);
// The ghost file inside what was read: the bytes themselves, or the decoded Base64
// text. Throws ReadError for text that is not Base64.
Kestrix::Saves::Bytes GhostFileBytes(Kestrix::Saves::Bytes bytes, GhostKind kind);

// Throws the format's own errors: the ghost file's, Base64's, or the object store's
// (DamagedObjectRecord, InvalidObjectType). Bytes that are none of the three get the
// ghost file's magic error.
GhostInput ReadGhostInput(const std::string& path);

// "ghost file", "ghost file (Base64 text)", "stored ghost record".
std::string KindName(GhostKind kind);

}  // namespace tools
