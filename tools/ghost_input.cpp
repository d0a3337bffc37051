/*
 * Loads a ghost from disk in whichever of its three stored forms it finds and returns the lap
 * together with its bytes. ReadGhostInput reads the file once, lets DetectGhostKind choose the
 * branch, has GhostFileBytes take off the Base64 layer, and passes the result to the matching
 * reader. From there a binary ghost file and its Base64 text share one path, while a record leaves
 * GhostInput::file empty.
 */
#include "tools/ghost_input.h"

#include <string_view>

#include "saves/base64.h"
#include "saves/byte_files.h"
#include "saves/format_errors.h"
#include "saves/object_record.h"

namespace tools {

using namespace Kestrix::Saves;

namespace {

// The size test comes first because std::equal has no bound on the second range: a shorter input
// would be read past its end.
bool StartsWith(const Bytes& bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Object records are CBOR maps: major type 5 in the first byte's top three bits.
bool LooksLikeRecord(const Bytes& bytes) { return !bytes.empty() && (bytes.front() >> 5) == 5; }

}  // namespace

GhostKind DetectGhostKind(const Bytes& bytes) {
  // "KXTGHO" in Base64 begins with these eight characters whatever follows.
  if (StartsWith(bytes, "S1hUR0hP")) return GhostKind::Base64File;
  if (!StartsWith(bytes, kGhostFileMagic) && LooksLikeRecord(bytes)) return GhostKind::Record;
  return GhostKind::File;
}

Bytes GhostFileBytes(Bytes bytes, GhostKind kind) {
  if (kind != GhostKind::Base64File) return bytes;
  return DecodeBase64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

GhostInput ReadGhostInput(const std::string& path) {
  GhostInput input;
  Bytes bytes = ReadBytesFile(path);
  input.kind = DetectGhostKind(bytes);
  input.bytes = GhostFileBytes(std::move(bytes), input.kind);
  if (input.kind == GhostKind::Record) {
    input.ghost = ReadObjectRecord<CarDataCollection>(input.bytes);
  } else {
    input.file = GhostFileSerializer::Default().deserialize(input.bytes);
    input.ghost = input.file->ghost;
  }
  return input;
}

std::string KindName(GhostKind kind) {
  switch (kind) {
    case GhostKind::File: return "ghost file";
    case GhostKind::Base64File: return "ghost file (Base64 text)";
    case GhostKind::Record: return "stored ghost record";
  }
  return "ghost file";
}

}  // namespace tools
