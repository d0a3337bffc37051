#pragma once
// Writes a painted picture as PNG under a content directory, at the resource path its
// description gave ("Flags/cz" becomes <content>/Flags/cz.png). The path comes from an
// authored file, so it gets the checks of any resource path: nothing absolute, nothing
// that climbs out with "..". Throws tools::CommandError when refused.
#include <string>

#include "api/texture.h"

namespace tools {

void WriteContentPicture(const std::string& contentDir, const std::string& resourcePath, const Redirar::Texture& picture);

}  // namespace tools
