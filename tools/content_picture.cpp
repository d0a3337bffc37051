/*
 * Refuses a bad path before touching the disk, then encodes the whole picture in memory and hands
 * it to one atomic write.
 */
#include "tools/content_picture.h"

#include <filesystem>

#include "commands.h"
#include "customizations/texture_painter.h"
#include "engine/atomic_file.h"

namespace tools {

void WriteContentPicture(const std::string& contentDir, const std::string& resourcePath, const Redirar::Texture& picture) {
  namespace fs = std::filesystem;
  const fs::path relative(resourcePath + ".png");
  // Joining an absolute path with operator/ would discard contentDir; the ".." test matches
  // anywhere, so a name like "a..b" is refused too.
  if (relative.is_absolute() || resourcePath.find("..") != std::string::npos)
    throw CommandError("Refused picture path " + resourcePath);
  const fs::path file = fs::path(contentDir) / relative;
  fs::create_directories(file.parent_path());
  const auto bytes = Kestrix::Customizations::EncodePng(picture);
  engine::WriteFileAtomically(file, std::string(bytes.begin(), bytes.end()));
}

}  // namespace tools
