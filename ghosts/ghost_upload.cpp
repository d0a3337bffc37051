/*
 * Serializes a recorded ghost with LZ4 first and falls back to an uncompressed file when that
 * throws CompressionFailedException; any other exception passes straight through to the caller.
 */
#include "ghosts/ghost_upload.h"

#include "saves/format_errors.h"
#include "saves/ghost_file.h"

using namespace Kestrix::Saves;

Bytes UploadGhostFile(const CarDataCollection& ghost, const std::function<void()>& compressionFailed) {
  const GhostFileSerializer serializer = GhostFileSerializer::Default();
  try {
    GhostFile file(ghost, GhostFileCompression::LZ4);
    return serializer.serialize(file);
  } catch (const CompressionFailedException&) {
    if (compressionFailed) compressionFailed();
    GhostFile file(ghost, GhostFileCompression::NoCompression);
    return serializer.serialize(file);
  }
}
