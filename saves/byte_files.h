#pragma once
// Whole-file reads and writes for the formats' tools. A write goes to a temporary file
// beside the target and is renamed over it, so a failed write never leaves half a file
// in place of a good one.
#include <string>

#include "saves/primitive_serializers.h"

namespace Kestrix::Saves {

// Throws std::runtime_error("Cannot read {path}").
Bytes ReadBytesFile(const std::string& path);
// Throws std::runtime_error("Cannot write {path}").
void WriteBytesFileAtomically(const std::string& path, ByteView bytes);

}  // namespace Kestrix::Saves
